// Where the failure of a main program happened: the notes the interpreter and the object
// model make on the error path while a failure listener is installed, and the report
// at the end of the main program (see failure_sites.h).

#include "interpreter/failure_sites.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "interpreter/opcodes.h"
#include "interpreter/routine_quickening.h"
#include "qel/reports.h"

namespace qel {
namespace {

std::atomic<QelFailureListener> listener{nullptr};

// The failure the calling thread's last raise belongs to.
struct Failure {
    Machine* machine = nullptr;           // null when nothing is noted
    const RaiseSignal* signal = nullptr;  // the throw last seen, until it is caught
    const ErrorHandler* target = nullptr; // the handler it aims at
    const ErrorHandler* outer = nullptr;  // the innermost handler once it is caught: what a
                                          // passing-on throw aims at
    const void* catcher = nullptr;        // the catcher that saw it last
    int32_t code = 0;
    const ModuleRecord* module = nullptr; // the module of the position
    std::string file;
    int32_t line = 0; // 0 while the failure has no position
    std::string callerFile;
    int32_t callerLine = 0; // 0 while no send from outside module is found
    std::string message;
    std::string receiverClass;
};

// A look-up that found nothing, waiting for the raise it is about to make.
struct Lookup {
    Machine* machine = nullptr; // null when none waits
    const ErrorHandler* target = nullptr;
    const Value* stack = nullptr;
    std::string message;
    std::string receiverClass;
};

thread_local Failure failure;
thread_local Lookup lookup;
thread_local InlineRaise inlineRaise;

// Operand bytes after the opcode at pc (the instruction is plain or a quick opcode's).
size_t operandBytes(const uint8_t* pc) {
    switch (opcodeTable()[plainOpcode(*pc)].kind) {
    case OperandKind::Unsigned8:
    case OperandKind::Signed8:
        return 1;
    case OperandKind::Unsigned16:
        return 2;
    case OperandKind::Word:
        return 4;
    case OperandKind::Data8:
        return 1 + size_t{pc[1]};
    case OperandKind::Data16:
        return 2 + size_t{readU16(pc + 1)};
    default:
        return 0;
    }
}

// The kernel's names of its own codes.
const char* codeName(int32_t code) {
    switch (code) {
    case kRuntimeFailure:
        return "runtime failure";
    case kReportedErrors:
        return "reported errors";
    case kOutOfMemory:
        return "out of memory";
    default:
        return nullptr;
    }
}

// True while the failure lacks its position or the send into the position's module.
bool unplaced() {
    return failure.line == 0 || failure.callerLine == 0;
}

// Takes at (in a routine of module) as the failure's position when it has none, else as
// the send into the position's module when at is the first one outside it.
void position(const ModuleRecord* module, const CodePosition& at) {
    if (!unplaced() || at.line == 0 || module == nullptr) return;
    const char* file = at.file >= 0 && at.file < module->fileCount && module->files != nullptr
                           ? module->files[at.file]
                           : nullptr;
    if (file == nullptr) return;
    if (failure.line == 0) {
        failure.module = module;
        failure.file = file;
        failure.line = at.line;
    } else if (module != failure.module) {
        failure.callerFile = file;
        failure.callerLine = at.line;
    }
}

} // namespace

bool failureSitesWanted() {
    return listener.load(std::memory_order_relaxed) != nullptr;
}

CodePosition codePositionAt(const uint8_t* block, const uint8_t* pc) {
    CodePosition at;
    size_t length = readU16(block);
    size_t stop = static_cast<size_t>(pc - block);
    for (size_t offset = 2; offset < length && offset < stop;) {
        const uint8_t* instruction = block + offset;
        uint8_t op = plainOpcode(*instruction);
        at.opcode = op;
        if (op == OP_FILE || op == OP_LINE) {
            (op == OP_FILE ? at.file : at.line) = instruction[1];
        } else if (op == OP_FILE_LONG || op == OP_LINE_LONG) {
            (op == OP_FILE_LONG ? at.file : at.line) = readU16(instruction + 1);
        } else if (op == OP_SKIP || op == OP_SKIP_LONG) {
            // A skip jumps over data (the name table), which holds no instructions.
            offset = op == OP_SKIP ? instruction[1] : readU16(instruction + 1);
            continue;
        }
        offset += 1 + operandBytes(instruction);
    }
    return at;
}

bool noteRaiseLeaving(Machine* machine, const RaiseSignal& signal, const void* catcher,
                      const ModuleRecord* module, const uint8_t* block, const uint8_t* pc) {
    CodePosition at = block != nullptr && pc != nullptr ? codePositionAt(block, pc) : CodePosition{};
    // The same throw reaches its catchers at rising stack addresses; any other throw is a
    // new raise.
    bool sameThrow = failure.machine == machine && failure.signal == &signal &&
                     failure.target == signal.handler &&
                     reinterpret_cast<uintptr_t>(catcher) > reinterpret_cast<uintptr_t>(failure.catcher);
    if (!sameThrow) {
        // An undo part's closing `raise` passes the failure it caught on to the handler
        // that was next when it was caught.
        bool passedOn = at.opcode == OP_RAISE && failure.machine == machine &&
                        failure.code == machine->error && failure.outer == signal.handler;
        if (!passedOn) {
            failure = Failure{};
            failure.machine = machine;
            failure.code = machine->error;
            if (lookup.machine == machine && lookup.target == signal.handler &&
                lookup.stack == machine->stack) {
                failure.message = lookup.message;
                failure.receiverClass = lookup.receiverClass;
            }
        }
        lookup.machine = nullptr;
        failure.signal = &signal;
        failure.target = signal.handler;
        failure.outer = machine->handler;
    }
    failure.catcher = catcher;
    position(module, at);
    return unplaced();
}

bool positionRaise(const ModuleRecord* module, const uint8_t* block, const uint8_t* pc) {
    if (unplaced()) position(module, codePositionAt(block, pc));
    return unplaced();
}

void raiseFrom(Machine* machine, const void* activation, const uint8_t* pc, int32_t code) {
    if (failureSitesWanted()) inlineRaise = InlineRaise{machine, machine->handler, activation, pc};
    fqJump(machine, code);
}

InlineRaise takeInlineRaise(Machine* machine, const RaiseSignal& signal) {
    InlineRaise raised = inlineRaise;
    inlineRaise = InlineRaise{};
    return raised.machine == machine && raised.target == signal.handler ? raised : InlineRaise{};
}

void forgetCaughtRaise() {
    failure.signal = nullptr;
}

void noteNotUnderstood(Machine* machine, const MessageRecord* message, const ClassRecord* owner) {
    if (!failureSitesWanted() || message == nullptr || owner == nullptr) return;
    lookup.machine = machine;
    lookup.target = machine->handler;
    lookup.stack = machine->stack;
    lookup.message = message->name != nullptr ? message->name : "?";
    lookup.receiverClass = owner->name != nullptr ? owner->name : "?";
}

void forgetFailureSites() {
    failure = Failure{};
    lookup = Lookup{};
    inlineRaise = InlineRaise{};
}

void reportMainFailure(Machine* machine, int32_t code) {
    QelFailureListener current = listener.load();
    if (current == nullptr) return;
    // The raise that ended the run was caught by the outermost handler, after which the
    // machine has the handler that was innermost before it.
    bool noted = machine != nullptr && failure.machine == machine && failure.code == code &&
                 failure.outer == machine->handler;
    QelFailure report{code, codeName(code), nullptr, 0, nullptr, 0, nullptr, nullptr};
    if (noted && failure.line != 0) {
        report.file = failure.file.c_str();
        report.line = failure.line;
    }
    if (noted && failure.callerLine != 0) {
        report.callerFile = failure.callerFile.c_str();
        report.callerLine = failure.callerLine;
    }
    if (noted && !failure.message.empty()) {
        report.message = failure.message.c_str();
        report.receiverClass = failure.receiverClass.c_str();
    }
    current(&report);
}

} // namespace qel

extern "C" void fqSetFailureListener(QelFailureListener newListener) {
    qel::listener.store(newListener);
}
