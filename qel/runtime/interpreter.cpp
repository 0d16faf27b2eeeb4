// The byte-code interpreter.
//
// One activation of fqDecode runs one routine. Dispatch is threaded (computed goto):
// every opcode handler ends by jumping straight to the next opcode's handler through a
// table of 256 labels, so invalid numbers land on a handler that raises. Operands are
// decoded inline, big-endian. Code was checked when it was loaded (bytecode_verifier),
// so operand slots, selectors, targets and constant lengths are trusted here; the types
// of values are checked as the opcodes use them.
//
// The activation's frame and its do/undo handler live on the C++ stack. A raise aimed
// at that handler (a RaiseSignal exception) is caught around the dispatch loop, which
// then restores stack and frame and resumes at the undo code.

#include "qel/interpreter.h"

#include <cstring>

#include "equality_fast_path.h"
#include "opcodes.h"
#include "operator_fast_path.h"
#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/futures.h"
#include "qel/objects.h"

namespace qel {
namespace {

// State of one activation shared between the dispatch loop and its catcher.
struct Activation {
    Machine* machine;
    ModuleRecord* module;
    const uint8_t* block;
    CallFrame frame;
    ErrorHandler handler;          // filled by OP_DO when it links it
    const uint8_t* undo = nullptr; // undo target of the linked handler
    bool linked = false;           // the handler is in the machine's chain
};

[[noreturn]] void fail(Machine* machine) {
    fqJump(machine, kRuntimeFailure);
}

// The checks of fqOverflow, inline on the interpreter's hot path: room to push one slot.
inline void reserveOne(Machine* machine) {
    if (machine->stack <= machine->stackLimit) fail(machine);
    if (machine->stack - 1 < machine->stackLowest) machine->stackLowest = machine->stack - 1;
}

// Room to pop n slots (n > 0), or to push -n slots (n < 0).
inline void checkDrop(Machine* machine, int32_t n) {
    if (n > 0) {
        if (n > machine->stackTop - machine->stack) fail(machine);
    } else if (n < 0) {
        fqOverflow(machine, n);
    }
}

template <typename Record> Record* recordOf(Machine* machine, Value value, int32_t tag) {
    if (value.tag != tag || value.payload == 0) fail(machine);
    return kernelPointer<Record>(value.payload);
}

// Swaps a vector constant's big-endian elements into the machine's order, in place.
void nativeOrder(Machine* machine) {
    HeapHeader* header = kernelPointer<HeapHeader>(machine->accumulator.payload - sizeof(HeapHeader));
    auto* data = reinterpret_cast<uint8_t*>(header + 1);
    for (uint32_t i = 0; i + 4 <= header->dataSize; i += 4) {
        uint32_t element = readU32(data + i);
        std::memcpy(data + i, &element, 4);
    }
}

// The receiver that a one-byte-or-immediate load at pc would put in the accumulator, and
// its length; false for any other instruction or a slot that is not in the frame's part
// of the stack (the pushes skipped by the fused send must not be visible to it).
inline bool receiverLoad(const Machine* machine, Value* slots, const uint8_t* pc, Value& receiver,
                         int& length) {
    switch (pc[0]) {
    case OP_LOAD_SLOT:
        if (slots + static_cast<int8_t>(pc[1]) < machine->stack) return false;
        receiver = slots[static_cast<int8_t>(pc[1])];
        length = 2;
        return true;
    case OP_SELF:
        receiver = slots[kSlotSelf];
        length = 1;
        return true;
    case OP_SMALL_INTEGER:
        receiver = makeInteger(static_cast<int8_t>(pc[1]));
        length = 2;
        return true;
    case OP_INTEGER:
        receiver = makeValue(kTagInteger, readU32(pc + 1));
        length = 5;
        return true;
    default:
        return false;
    }
}

// The answer of `=` or `<>` (see answerEqualityOperator), kept out of line so that the
// dispatch loop stays as small as it was for the INTEGER operators inlined into it.
[[gnu::noinline, gnu::cold]] bool answerEquality(Machine* machine, unsigned index, Value self, Value count,
                                                 const Value* argument, int room, Value& answer) {
    return answerEqualityOperator(machine, index, self, count, argument, room, answer);
}

// Answers, on INTEGERs, the operator send that the code from a just-read OP_PUSH at pc
// begins, and returns the pc after its OP_DROP; null when the code is no such send or
// the fast path does not apply. Two shapes, both ending in operator, OP_CALL, OP_DROP:
// - the receiver in the accumulator, count and argument already pushed:
//       push; operator; call; drop n
// - the argument in the accumulator, then count 1 and a simple receiver:
//       push; small.integer 1; push; load; push; operator; call; drop 3
// The stack ends as the send would leave it, and the accumulator holds the answer.
inline const uint8_t* fusedOperatorSend(Machine* machine, Value* slots, const uint8_t* pc,
                                        const uint8_t* end) {
    // Every byte read lies inside the block (a routine ends in OP_RETURN, so pc[0] does).
    unsigned index = static_cast<unsigned>(pc[0] - OP_BINARY_PLUS);
    if (index < 23) {
        if (end - pc < 4 || pc[1] != OP_CALL || pc[2] != OP_DROP) return nullptr;
        int drop = static_cast<int8_t>(pc[3]);
        if (drop < 2 || machine->stackTop - machine->stack < drop - 1) return nullptr;
        const Value* argument = drop >= 3 ? &machine->stack[1] : nullptr;
        Value answer;
        if (!answerIntegerOperator(machine, index, machine->accumulator, machine->stack[0], argument, 2,
                                   answer))
            return nullptr;
        machine->accumulator = answer;
        machine->stack += drop - 1;
        return pc + 4;
    }
    if (end - pc < 8 || pc[0] != OP_SMALL_INTEGER || pc[1] != 1 || pc[2] != OP_PUSH) return nullptr;
    Value receiver;
    int length = 0;
    if (!receiverLoad(machine, slots, pc + 3, receiver, length)) return nullptr;
    const uint8_t* send = pc + 3 + length;
    if (end - send < 5) return nullptr;
    index = static_cast<unsigned>(send[1] - OP_BINARY_PLUS);
    if (send[0] != OP_PUSH || index >= 23 || send[2] != OP_CALL || send[3] != OP_DROP || send[4] != 3)
        return nullptr;
    Value argument = machine->accumulator;
    Value answer;
    if (!answerIntegerOperator(machine, index, receiver, makeInteger(1), &argument, 4, answer))
        return nullptr;
    machine->accumulator = answer;
    return send + 5;
}

// The send of operator index to the call slots already on the stack (receiver on top,
// then the count, then the argument): answers into the accumulator, or false.
inline bool sendOperator(Machine* machine, unsigned index) {
    const Value* top = machine->stack;
    intptr_t depth = machine->stackTop - top;
    if (depth < 2) return false;
    const Value* argument = depth >= 3 ? &top[2] : nullptr;
    if (index == kEqualIndex || index == kNotEqualIndex)
        return answerEquality(machine, index, top[0], top[1], argument, 1, machine->accumulator);
    return answerIntegerOperator(machine, index, top[0], top[1], argument, 1, machine->accumulator);
}

void runMethod(Machine* machine, MethodEntry* method, MessageRecord* message);

// Runs the activation from pc until OP_RETURN; raises leave by exception.
void run(Activation& a, const uint8_t* pc) {
    static void* const dispatch[256] = {
#define QEL_OPCODE_LABELS
#include "interpreter_labels.inc"
#undef QEL_OPCODE_LABELS
    };
    Machine* const m = a.machine;
    const uint8_t* const block = a.block;
    const uint8_t* const end = block + readU16(block);
    Value* const slots = a.frame.slots;

#define NEXT goto* dispatch[*pc++]
#define U8 (pc[0])
#define U16 (readU16(pc))
#define S8 (static_cast<int8_t>(pc[0]))

    NEXT;

op_invalid:
    fail(m);
op_nop:
    NEXT;
op_skip_long:
op_jump_long:
    pc = block + U16;
    NEXT;
op_skip:
op_jump:
    pc = block + U8;
    NEXT;
op_debug_long:
    pc += 2;
    NEXT;
op_debug:
    pc += 1;
    NEXT;
op_arguments:
    if (slots[kSlotCount].tag != kTagInteger || integerOf(slots[kSlotCount]) < S8) fail(m);
    pc += 1;
    NEXT;
op_fetch_long:
    fqFetch(m, U16);
    pc += 2;
    NEXT;
op_fetch:
    fqFetch(m, U8);
    pc += 1;
    NEXT;
op_share_long:
    fqShare(m, U16);
    pc += 2;
    NEXT;
op_share:
    fqShare(m, U8);
    pc += 1;
    NEXT;
op_store_long:
    fqStore(m, U16);
    pc += 2;
    NEXT;
op_store:
    fqStore(m, U8);
    pc += 1;
    NEXT;
op_array:
    if (m->accumulator.tag != kTagInteger) fail(m);
    fqCreateArray(m, integerOf(m->accumulator), m->stack);
    NEXT;
op_call : {
    // The look-up of fqCall, inline; anything it would refuse takes fqCall, which raises.
    auto* message = recordOf<MessageRecord>(m, m->accumulator, kTagMessage);
    const ClassRecord* owner = m->stackTop - m->stack > 0 ? receiverClass(m->stack[0]) : nullptr;
    const MethodEntry* method = owner != nullptr ? methodFor(owner, message) : nullptr;
    if (method != nullptr)
        runMethod(m, const_cast<MethodEntry*>(method), message);
    else
        fqCall(m, message);
    NEXT;
}
op_conform:
    fqConform(m, recordOf<ClassRecord>(m, m->accumulator, kTagType));
    NEXT;
op_create:
    fqCreateRecord(m, recordOf<ClassRecord>(m, m->accumulator, kTagType));
    NEXT;
op_evaluate:
    if (m->accumulator.tag == kTagFuture) fqEvaluateFuture(m, m->accumulator);
    NEXT;
op_get:
    fqGet(m, recordOf<MessageRecord>(m, m->accumulator, kTagMessage));
    NEXT;
op_put:
    fqPut(m, recordOf<MessageRecord>(m, m->accumulator, kTagMessage));
    NEXT;
op_recall : {
    auto* ancestor = recordOf<ClassRecord>(m, m->scratch, kTagType);
    fqRecall(m, ancestor, recordOf<MessageRecord>(m, m->accumulator, kTagMessage));
    NEXT;
}
op_supply:
    fqSupply(m, recordOf<MessageRecord>(m, m->accumulator, kTagMessage));
    NEXT;
op_run:
    fqThread(m, recordOf<ProgramRecord>(m, m->accumulator, kTagMachine));
    NEXT;
op_load_slot:
    m->accumulator = slots[S8];
    pc += 1;
    NEXT;
op_count:
    m->accumulator = slots[kSlotCount];
    NEXT;
op_argument : {
    Value index = m->accumulator;
    if (index.tag != kTagInteger || integerOf(index) < 1 || integerOf(index) > integerOf(slots[kSlotCount]))
        fail(m);
    m->accumulator = slots[integerOf(index) + 2];
    NEXT;
}
op_load_program:
    m->accumulator = m->programRegister;
    NEXT;
op_self:
    m->accumulator = slots[kSlotSelf];
    NEXT;
op_save_slot:
    slots[S8] = m->accumulator;
    pc += 1;
    NEXT;
op_save_program:
    m->programRegister = m->accumulator;
    NEXT;
op_small_integer:
    m->accumulator = makeInteger(S8);
    pc += 1;
    NEXT;
op_count_plus:
    m->accumulator = makeInteger(integerOf(slots[kSlotCount]) + S8);
    pc += 1;
    NEXT;
op_drop:
    checkDrop(m, S8);
    m->stack += S8;
    pc += 1;
    NEXT;
op_drop_count : {
    auto k = static_cast<int16_t>((slots[kSlotCount].payload & 0xFFFF) + S8);
    checkDrop(m, k);
    m->stack += k;
    pc += 1;
    NEXT;
}
op_push:
    // The code generator's operator sends start with a push: answer the whole send on two
    // INTEGERs without pushing, calling or dropping (see fusedOperatorSend).
    if (pc[0] >= OP_BINARY_PLUS || pc[0] == OP_SMALL_INTEGER) {
        const uint8_t* next = fusedOperatorSend(m, slots, pc, end);
        if (next != nullptr) {
            pc = next;
            NEXT;
        }
    }
    reserveOne(m);
    *--m->stack = m->accumulator;
    NEXT;
op_push_extra : {
    auto k = static_cast<int16_t>((slots[kSlotCount].payload & 0xFFFF) + S8);
    if (k < 0) fail(m);
    fqOverflow(m, -k);
    m->stack -= k;
    std::memmove(m->stack, slots + (3 - S8), static_cast<size_t>(k) * sizeof(Value));
    pc += 1;
    NEXT;
}
op_pop_scratch:
    m->scratch = *m->stack++;
    NEXT;
op_do_long:
    a.undo = block + U16;
    pc += 2;
    goto link_handler;
op_do:
    a.undo = block + U8;
    pc += 1;
link_handler:
    // A redo inside the body reaches here with the handler still linked: never link it twice.
    if (!a.linked) {
        fqLinkHandler(m, &a.handler);
        a.linked = true;
    }
    NEXT;
op_raise:
    fqJump(m, m->error);
op_done:
    if (!a.linked) fail(m);
    fqUnlinkHandler(m, &a.handler);
    a.linked = false;
    NEXT;
op_fail:
    fail(m);
op_clear:
    m->error = 0;
    NEXT;
op_jump_true_long:
    if (m->accumulator.tag != kTagBoolean) fail(m);
    pc = m->accumulator.payload != 0 ? block + U16 : pc + 2;
    NEXT;
op_jump_true:
    if (m->accumulator.tag != kTagBoolean) fail(m);
    pc = m->accumulator.payload != 0 ? block + U8 : pc + 1;
    NEXT;
op_jump_false_long:
    if (m->accumulator.tag != kTagBoolean) fail(m);
    pc = m->accumulator.payload == 0 ? block + U16 : pc + 2;
    NEXT;
op_jump_false:
    if (m->accumulator.tag != kTagBoolean) fail(m);
    pc = m->accumulator.payload == 0 ? block + U8 : pc + 1;
    NEXT;
op_return:
    if (a.linked) {
        // Leaving with the handler linked would leave a dangling handler in the chain.
        fqUnlinkHandler(m, &a.handler);
        a.linked = false;
        fail(m);
    }
    if (m->stack != slots || m->frame != &a.frame) fail(m);
    m->frame = a.frame.previous;
    return;
op_native_long:
    if (a.module->dispatcher == nullptr) fail(m);
    a.module->dispatcher(U16, m);
    pc += 2;
    goto native_balance;
op_native:
    if (a.module->dispatcher == nullptr) fail(m);
    a.module->dispatcher(U8, m);
    pc += 1;
native_balance:
    if (m->stack != slots || m->frame != &a.frame) fail(m);
    NEXT;
op_none:
    m->accumulator = gqVoid;
    NEXT;
op_false:
    m->accumulator = gqFalse;
    NEXT;
op_true:
    m->accumulator = gqTrue;
    NEXT;
op_character:
op_integer:
op_rational:
op_real:
    m->accumulator = makeValue(pc[-1] - OP_CHARACTER + kTagCharacter, readU32(pc));
    pc += 4;
    NEXT;
op_string_long : {
    uint16_t length = U16;
    fqCreateString(m, length - 1, reinterpret_cast<const char*>(pc + 2));
    pc += 2 + length;
    NEXT;
}
op_string : {
    uint8_t length = U8;
    fqCreateString(m, length - 1, reinterpret_cast<const char*>(pc + 1));
    pc += 1 + length;
    NEXT;
}
op_vector_long : {
    int basic = kClassVector + (pc[-1] - OP_VECTOR_LONG) / 2;
    uint16_t size = U16;
    fqCreateVector(m, gqKernel->basicClasses[basic], size, pc + 2);
    nativeOrder(m);
    pc += 2 + size;
    NEXT;
}
op_vector : {
    int basic = kClassVector + (pc[-1] - OP_VECTOR) / 2;
    uint8_t size = U8;
    fqCreateVector(m, gqKernel->basicClasses[basic], size, pc + 1);
    nativeOrder(m);
    pc += 1 + size;
    NEXT;
}
op_operator : {
    unsigned index = pc[-1] - OP_BINARY_PLUS;
    MessageRecord* message = gqKernel->kernelMessages[index];
    if (message == nullptr) fail(m);
    m->accumulator = makeValue(kTagMessage, kernelOffset(message));
    // An operator is almost always sent at once: answer INTEGER operators inline.
    if (*pc == OP_CALL && sendOperator(m, index)) ++pc;
    NEXT;
}

#undef NEXT
#undef U8
#undef U16
#undef S8
}

// Pushes the result slot, runs the method's routine in its owner's module and pops the
// result into the accumulator.
void runMethod(Machine* machine, MethodEntry* method, MessageRecord* message) {
    if (method->code == nullptr) fail(machine);
    reserveOne(machine);
    *--machine->stack = gqVoid;
    fqDecode(machine, method->owner->module, method->owner, message, method->code);
    checkDrop(machine, 1);
    machine->accumulator = *machine->stack++;
}

} // namespace
} // namespace qel

using namespace qel;

extern "C" {

void fqDecode(Machine* machine, ModuleRecord* module, ClassRecord*, MessageRecord*, const CodeBlock* code) {
    Activation a;
    a.machine = machine;
    a.module = module;
    a.block = reinterpret_cast<const uint8_t*>(code);
    a.frame = CallFrame{machine->stack, machine->frame, module};
    machine->frame = &a.frame;
    const uint8_t* pc = a.block + 2;
    for (;;) {
        try {
            run(a, pc);
            return;
        } catch (const RaiseSignal& signal) {
            if (signal.handler != &a.handler) throw;
            // fqJump already unlinked the handler; resume at the undo code.
            a.linked = false;
            fqRestoreHandler(machine, &a.handler);
            pc = a.undo;
        }
    }
}

void fqCall(Machine* machine, MessageRecord* message) {
    runMethod(machine, fqLookupMethod(machine, message), message);
}

void fqRecall(Machine* machine, ClassRecord* ancestor, MessageRecord* message) {
    runMethod(machine, fqLookupInheritedMethod(machine, ancestor, message), message);
}

void fqCallID(Machine* machine, uint16_t messageId) {
    fqFromMessage(machine, messageId);
    fqCall(machine, kernelPointer<MessageRecord>(machine->accumulator.payload));
}

void fqRecallID(Machine* machine, uint16_t classId, uint16_t messageId) {
    fqFromType(machine, classId);
    machine->scratch = machine->accumulator;
    fqFromMessage(machine, messageId);
    auto* ancestor = kernelPointer<ClassRecord>(machine->scratch.payload);
    machine->scratch = gqVoid;
    fqRecall(machine, ancestor, kernelPointer<MessageRecord>(machine->accumulator.payload));
}

} // extern "C"
