// Code generation of instructions and expressions: one case per node kind, in the
// accumulator style of the interpreter (every expression leaves its value in the
// accumulator; arguments and operands go on the value stack, the last one first).

#include <cstring>
#include <vector>

#include "codegen_internal.h"
#include "emitter_internal.h"
#include "interpreter/opcodes.h"
#include "qel/compiler.h"

using namespace qel;

namespace {

// The largest parameter counts whose count and stack adjustment fit a signed byte: a
// send drops its arguments, the count and the receiver; a run the arguments and count.
constexpr int32_t kLargestSend = 125;
constexpr int32_t kLargestRun = 126;
constexpr int32_t kLargestArray = 127;
constexpr uint32_t kLargestOperand = 65535;

bool forwarding(const ParseNode* list) {
    return list != nullptr && list->kind == NodeKind::ForwardingParameterList;
}

int32_t parameterCount(const ParseNode* list) {
    return list != nullptr ? list->count : 0;
}

// Refuses a parameter list whose count has no encoding.
bool parametersFit(const ParseNode* list, int32_t largest, const char* format) {
    int32_t count = parameterCount(list);
    if (count <= largest) return true;
    failCompilation(format, count);
    return false;
}

// The argument count pushed after a parameter list.
void emitCount(const ParseNode* list) {
    int32_t n = parameterCount(list);
    if (forwarding(list))
        fqAppendIndex(OP_COUNT_PLUS, n - routineState().declaredArguments);
    else
        fqAppendIndex(OP_SMALL_INTEGER, n);
}

// Pops a parameter list and k more slots after the instruction that used them.
void emitDrop(const ParseNode* list, int32_t k) {
    int32_t n = parameterCount(list);
    if (forwarding(list))
        fqAppendIndex(OP_DROP_COUNT, n - routineState().declaredArguments + k);
    else
        fqAppendIndex(OP_DROP, n + k);
}

// An instruction with a reference-slot operand (fetch, store, share).
void emitReference(uint8_t shortOpcode, const ParseNode* node) {
    uint32_t slot = symbolSlot(node);
    if (slot > kLargestOperand) {
        failCompilation("too many classes, messages and objects");
        return;
    }
    fqAppendOffset(shortOpcode, slot);
}

void emitString(const ParseNode* node) {
    uint32_t size = stringConstantSize(node);
    if (size > kLargestOperand) {
        failCompilation("too long STRING (%ld)", static_cast<long>(size - 1));
        return;
    }
    fqAppendOffset(OP_STRING, size);
    fqAppendData(nodeString(node), size);
}

void emitVector(const ParseNode* node) {
    uint32_t count = node->count;
    if (count * 4ull > kLargestOperand) {
        failCompilation("too long VECTOR (%ld)", static_cast<long>(count));
        return;
    }
    fqAppendOffset(static_cast<uint8_t>(2 * static_cast<int>(node->kind) + 1), count * 4);
    for (ParseNode* element = firstChild(node); element != nullptr; element = nextSibling(element))
        fqAppendValue(vectorElementValue(element));
}

// value, push, operand, op, drop 1: the shape of field reads and the two tests.
void emitPairTest(const ParseNode* node, uint8_t op) {
    fqCompileNode(childAt(node, 0));
    fqAppendCode(OP_PUSH);
    fqCompileNode(childAt(node, 1));
    fqAppendCode(op);
    fqAppendIndex(OP_DROP, 1);
}

// The parameters, pushed last first, and their count in the accumulator; false (after
// a report) when there are more than limit of them.
bool emitParameters(ParseNode* parameters, int32_t limit, const char* report) {
    if (!parametersFit(parameters, limit, report)) return false;
    fqCompileNode(parameters);
    emitCount(parameters);
    return true;
}

void emitSend(const ParseNode* node) {
    ParseNode* parameters = childAt(node, 2);
    if (!emitParameters(parameters, kLargestSend, "too many parameters (%d)")) return;
    fqAppendCode(OP_PUSH);
    fqCompileNode(childAt(node, 0));
    fqAppendCode(OP_PUSH);
    fqCompileNode(childAt(node, 1));
    fqAppendCode(OP_CALL);
    emitDrop(parameters, 2);
}

void emitInheritedCall(const ParseNode* node) {
    ParseNode* parameters = childAt(node, 3);
    if (!emitParameters(parameters, kLargestSend, "too many parameters (%d)")) return;
    fqAppendCode(OP_PUSH);
    fqCompileNode(childAt(node, 0));
    fqAppendCode(OP_PUSH);
    fqCompileNode(childAt(node, 1));
    fqAppendCode(OP_PUSH);
    fqCompileNode(childAt(node, 2));
    fqAppendCode(OP_POP_SCRATCH);
    fqAppendCode(OP_RECALL);
    emitDrop(parameters, 2);
}

void emitProgramRun(const ParseNode* node) {
    ParseNode* parameters = childAt(node, 1);
    if (!emitParameters(parameters, kLargestRun, "too many parameters (%d)")) return;
    fqAppendCode(OP_PUSH);
    fqCompileNode(childAt(node, 0));
    fqAppendCode(OP_RUN);
    emitDrop(parameters, 1);
}

void emitArrayLiteral(const ParseNode* node) {
    ParseNode* parameters = childAt(node, 0);
    if (!emitParameters(parameters, kLargestArray, "too many elements (%d)")) return;
    fqAppendCode(OP_ARRAY);
    emitDrop(parameters, 0);
}

void emitFieldStore(const ParseNode* node) {
    fqCompileNode(childAt(node, 2));
    fqAppendCode(OP_PUSH);
    fqCompileNode(childAt(node, 0));
    fqAppendCode(OP_PUSH);
    fqCompileNode(childAt(node, 1));
    fqAppendCode(OP_PUT);
    fqAppendIndex(OP_DROP, 2);
}

void emitCheck(const ParseNode* node) {
    uint32_t passed = fqGetLabel();
    fqCompileNode(firstChild(node));
    fqAppendLabel(OP_JUMP_TRUE, passed);
    fqAppendCode(OP_FAIL);
    fqSetLabel(passed);
}

// `redo` clears the error and runs the do part again; it has a meaning only inside the
// undo part, whose handler is no longer linked.
void emitRedo() {
    if (!routineState().insideUndo) {
        failCompilation("`redo` outside an undo part");
        return;
    }
    fqAppendCode(OP_CLEAR);
    fqAppendLabel(OP_JUMP, 0);
}

void emitLine(ParseNode* node) {
    if (!gqKernel->debug) return;
    setErrorPosition(node);
    fqAppendOffset(OP_LINE, lineNumber(node));
}

// Names of an argument or local list, each ended by a NUL (the routine's name table).
void emitNames(const ParseNode* list) {
    for (ParseNode* name = firstChild(list); name != nullptr; name = nextSibling(name)) {
        const SymbolRecord* symbol = nodeSymbol(name);
        const char* text = symbol != nullptr ? symbolName(symbol) : "";
        fqAppendData(text, static_cast<uint32_t>(std::strlen(text)) + 1);
    }
}

bool isOperator(NodeKind kind) {
    return kind >= NodeKind::FirstOperator && kind <= NodeKind::LastOperator;
}

} // namespace

namespace qel {

uint32_t stringConstantSize(const ParseNode* node) {
    uint32_t counted = node->count;
    const char* text = nodeString(node);
    uint64_t least = text != nullptr ? std::strlen(text) + 1 : 1;
    uint64_t size = counted;
    if (size < least) size += ((least - size + 65535) / 65536) * 65536;
    return static_cast<uint32_t>(size);
}

uint32_t vectorElementValue(const ParseNode* element) {
    if (element->kind == NodeKind::TrueConstant) return 1;
    if (element->kind == NodeKind::FalseConstant) return 0;
    return element->payload;
}

} // namespace qel

extern "C" {

void fqCompileParameter(ParseNode* node) {
    // Iterative, so that a list of any length costs no native stack. Nested lists stack
    // their elements above the outer ones in one vector that keeps its room between calls.
    static std::vector<ParseNode*> elements;
    struct Restore {
        size_t base;
        ~Restore() { elements.resize(base); }
    } restore{elements.size()};
    for (ParseNode* element = node; element != nullptr; element = nextSibling(element))
        elements.push_back(element);
    for (size_t i = elements.size(); i > restore.base; --i) {
        fqCompileNode(elements[i - 1]);
        fqAppendCode(OP_PUSH);
    }
}

void fqCompileNode(ParseNode* node) {
    if (node == nullptr) return;
    switch (node->kind) {
    case NodeKind::InstructionBlock:
        for (ParseNode* child = firstChild(node); child != nullptr; child = nextSibling(child))
            fqCompileNode(child);
        break;
    case NodeKind::Line:
        emitLine(node);
        break;
    case NodeKind::Evaluate:
        fqCompileNode(firstChild(node));
        break;
    case NodeKind::SlotStore:
        fqAppendIndex(OP_SAVE_SLOT, static_cast<int32_t>(node->payload));
        break;
    case NodeKind::ProgramStore:
        fqAppendCode(OP_SAVE_PROGRAM);
        break;
    case NodeKind::GlobalStore:
        emitReference(OP_STORE, node);
        break;
    case NodeKind::Share:
        emitReference(OP_SHARE, node);
        break;
    case NodeKind::FieldStore:
        emitFieldStore(node);
        break;
    case NodeKind::Check:
        emitCheck(node);
        break;
    case NodeKind::Redo:
        emitRedo();
        break;
    case NodeKind::Condition:
        compileCondition(node);
        break;
    case NodeKind::Routine:
        fqCompileRoutine(node);
        break;
    case NodeKind::LoopUntil:
    case NodeKind::LoopWhile:
    case NodeKind::UntilLoop:
    case NodeKind::WhileLoop:
        fqCompileRepetitions(node);
        break;
    case NodeKind::ExternalCall:
        if (node->payload > kLargestOperand) {
            failCompilation("too many externals");
            break;
        }
        fqAppendOffset(OP_NATIVE, node->payload);
        break;
    case NodeKind::SlotRead:
        fqAppendIndex(OP_LOAD_SLOT, static_cast<int32_t>(node->payload));
        break;
    case NodeKind::Program:
        fqAppendCode(OP_LOAD_PROGRAM);
        break;
    case NodeKind::Argument:
        fqCompileNode(firstChild(node));
        fqAppendCode(OP_ARGUMENT);
        break;
    case NodeKind::Count:
        fqAppendCode(OP_COUNT);
        break;
    case NodeKind::Self:
        fqAppendCode(OP_SELF);
        break;
    case NodeKind::GlobalRead:
        emitReference(OP_FETCH, node);
        break;
    case NodeKind::Send:
        emitSend(node);
        break;
    case NodeKind::InheritedCall:
        emitInheritedCall(node);
        break;
    case NodeKind::ProgramRun:
        emitProgramRun(node);
        break;
    case NodeKind::FieldRead:
        emitPairTest(node, OP_GET);
        break;
    case NodeKind::ConformTest:
        emitPairTest(node, OP_CONFORM);
        break;
    case NodeKind::SupplyTest:
        emitPairTest(node, OP_SUPPLY);
        break;
    case NodeKind::Create:
        fqCompileNode(firstChild(node));
        fqAppendCode(OP_CREATE);
        break;
    case NodeKind::ArrayLiteral:
        emitArrayLiteral(node);
        break;
    case NodeKind::ForwardingParameterList:
        fqAppendIndex(OP_PUSH_EXTRA, -routineState().declaredArguments);
        fqCompileParameter(firstChild(node));
        break;
    case NodeKind::ParameterList:
        fqCompileParameter(firstChild(node));
        break;
    case NodeKind::NoneConstant:
        fqAppendCode(OP_NONE);
        break;
    case NodeKind::FalseConstant:
        fqAppendCode(OP_FALSE);
        break;
    case NodeKind::TrueConstant:
        fqAppendCode(OP_TRUE);
        break;
    case NodeKind::CharacterConstant:
    case NodeKind::IntegerConstant:
    case NodeKind::RationalConstant:
    case NodeKind::RealConstant:
        fqAppendCode(static_cast<uint8_t>(
            OP_CHARACTER + (static_cast<int>(node->kind) - static_cast<int>(NodeKind::CharacterConstant))));
        fqAppendValue(node->payload);
        break;
    case NodeKind::StringConstant:
        emitString(node);
        break;
    case NodeKind::EmptyVector:
    case NodeKind::Booleans:
    case NodeKind::Characters:
    case NodeKind::Integers:
    case NodeKind::Rationals:
    case NodeKind::Reals:
        emitVector(node);
        break;
    case NodeKind::ArgumentList:
    case NodeKind::OpenArgumentList:
    case NodeKind::LocalList:
        emitNames(node);
        break;
    default:
        if (isOperator(node->kind)) fqAppendCode(static_cast<uint8_t>(static_cast<int>(node->kind) - 16));
        break;
    }
}

} // extern "C"
