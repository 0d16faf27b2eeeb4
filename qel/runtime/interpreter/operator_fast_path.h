// Operator sends on two INTEGERs without a call.
//
// Every qel operator is a message send, so `i + 1` would push a result slot, enter a new
// activation and reach Integer_ADD through the KERNEL dispatcher. When the receiver and
// the argument are INTEGERs and INTEGER's method for the operator is still the KERNEL's
// own native (checked on every send: the method entry found by the ordinary column
// look-up must be one that was proved to be that native), the interpreter computes the
// answer inline instead. The arithmetic is the natives' own: two's complement wrapping,
// division truncating toward zero, INT_MIN / -1 = INT_MIN, INT_MIN % -1 = 0, and a zero
// divisor raises kRuntimeFailure (from the instruction at pc of the running activation,
// for the failure notes: see failure_sites.h). Anything else (another class, a redefined
// method, a missing argument) takes the ordinary send, which raises or runs exactly as
// before.
#pragma once

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>

#include "interpreter/failure_sites.h"
#include "interpreter/interpreter_epoch.h"
#include "interpreter/opcodes.h"
#include "qel/records.h"

namespace qel {

// What an operator computes on INTEGERs; None when INTEGER has no native for it.
enum class IntegerOperation : uint8_t {
    None,
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    BitAnd,
    BitOr,
    BitXor,
    Less,
    LessEqual,
    More,
    MoreEqual,
    Negate,
    BitNot,
    Identity,
};

struct IntegerNative {
    IntegerOperation operation;
    uint16_t selector; // the native's place in the KERNEL's natives table
};

// By operator message index, in the order of the operator opcodes from OP_BINARY_PLUS.
inline constexpr std::array<IntegerNative, 23> kIntegerNatives = {{
    {IntegerOperation::Add, 106},       // binary +   Integer_ADD
    {IntegerOperation::None, 0},        // binary and
    {IntegerOperation::None, 0},        // binary @
    {IntegerOperation::BitAnd, 112},    // binary &   Integer_BIT_AND
    {IntegerOperation::BitOr, 113},     // binary |   Integer_BIT_OR
    {IntegerOperation::BitXor, 114},    // binary ^   Integer_BIT_XOR
    {IntegerOperation::Divide, 104},    // binary /   Integer_DIVIDE
    {IntegerOperation::None, 0},        // binary =   (ANY's qel method)
    {IntegerOperation::Less, 108},      // binary <   Integer_LESS
    {IntegerOperation::LessEqual, 110}, // binary <=  Integer_LESS_EQUAL
    {IntegerOperation::Modulo, 105},    // binary %   Integer_MODULO
    {IntegerOperation::More, 109},      // binary >   Integer_MORE
    {IntegerOperation::MoreEqual, 111}, // binary >=  Integer_MORE_EQUAL
    {IntegerOperation::Multiply, 103},  // binary *   Integer_MULTIPLY
    {IntegerOperation::None, 0},        // binary <>  (ANY's qel method)
    {IntegerOperation::None, 0},        // binary or
    {IntegerOperation::Subtract, 107},  // binary -   Integer_SUBTRACT
    {IntegerOperation::None, 0},        // binary xor
    {IntegerOperation::BitNot, 102},    // unary ~    Integer_BIT_NOT
    {IntegerOperation::None, 0},        // unary #
    {IntegerOperation::Negate, 101},    // unary -    Integer_MINUS
    {IntegerOperation::None, 0},        // unary not
    {IntegerOperation::Identity, 100},  // unary +    Integer_PLUS
}};

// True for the operators that answer a BOOLEAN comparing two INTEGERs.
constexpr bool isComparison(unsigned index) {
    IntegerOperation operation =
        index < kIntegerNatives.size() ? kIntegerNatives[index].operation : IntegerOperation::None;
    return operation >= IntegerOperation::Less && operation <= IntegerOperation::MoreEqual;
}

// The operation of operator message index (opcode - OP_BINARY_PLUS).
inline IntegerOperation integerOperationOf(unsigned index) {
    return index < kIntegerNatives.size() ? kIntegerNatives[index].operation : IntegerOperation::None;
}

// The selector of a routine that only checks its argument count and calls one native,
// or -1 for any other routine.
int nativeSelectorOf(const CodeBlock* code);

// True when method, found for INTEGER and the operator message index, is the KERNEL's
// own native for it; remembers the answer so later sends compare one pointer pair.
bool isKernelIntegerOperator(const MethodEntry* method, unsigned index);
// The proved method entry and code of each operator (null until proved). Machines on
// several threads read and prove at once; each word is written only with a proved value.
struct ProvedOperator {
    std::atomic<const MethodEntry*> method;
    std::atomic<const CodeBlock*> code;
};
extern ProvedOperator gqProvedIntegerOperators[kKernelMessageCount];

// The look-up of INTEGER's method for operator index and its proof, for a class epoch or
// INTEGER class the last proof was not made for; remembers a success.
bool proveIntegerOperator(unsigned index);

// True when INTEGER's method for operator index is the KERNEL's own native. The INTEGER
// class changes only with the epoch (a new kernel or a binding of its basic classes),
// which clears the mask of the operators proved.
[[gnu::always_inline]] inline bool integerOperatorProved(unsigned index) {
    return (gqProvedIntegerMask.load(std::memory_order_relaxed) >> index & 1u) != 0 ||
           proveIntegerOperator(index);
}

// True when operator index was proved in this epoch already. The quickened sends test only
// this: one that finds it unproved runs its plain instructions, whose send proves it, so
// the quick path never calls out and keeps nothing live around a call.
[[gnu::always_inline]] inline bool integerOperatorNoted(unsigned index) {
    return (gqProvedIntegerMask.load(std::memory_order_relaxed) >> index & 1u) != 0;
}

// INTEGER's method entry for message, or null; the same test as every send's look-up.
inline const MethodEntry* integerMethod(MessageRecord* message) {
    const ClassRecord* integer = gqKernel->basicClasses[kTagInteger];
    if (integer == nullptr) return nullptr;
    int column = message->methodColumn;
    if (column < 0 || column > integer->topMethodColumn) return nullptr;
    const MethodEntry* method = integer->methodTable[column];
    return method != nullptr && method->message == message ? method : nullptr;
}

// The stack check of a send that would push room slots from the current stack pointer,
// and its low-water mark; false where the send would overflow. The mark never lies below
// the limit, so a bound at or above the mark needs no other test.
[[gnu::always_inline]] inline bool reserveRoom(Machine* machine, int room) {
    Value* bound = machine->stack - room;
    if (bound < machine->stackLowest) {
        if (bound < machine->stackLimit) return false;
        machine->stackLowest = bound;
    }
    return true;
}

// The answer of binary operator index sent to the INTEGER a with the INTEGER b as its
// first argument (the count checked by the caller to be at least 1), when the fast path
// applies; false when the ordinary send must run. room as for answerIntegerOperator.
// The same answers as answerIntegerOperator, with the checks its callers have made left out,
// for an operator proved already (see integerOperatorNoted).
// Always inlined: out of line, its call and saved registers cost as much as the answer.
[[gnu::always_inline]] inline bool answerIntegerBinary(Machine* machine, unsigned index, int32_t a, int32_t b,
                                                       int room, Value& answer, const void* activation,
                                                       const uint8_t* pc) {
    IntegerOperation operation = integerOperationOf(index);
    if (operation == IntegerOperation::None || operation >= IntegerOperation::Negate) return false;
    if (!integerOperatorNoted(index)) return false;
    if (!reserveRoom(machine, room)) return false;
    auto ua = static_cast<uint32_t>(a);
    auto ub = static_cast<uint32_t>(b);
    switch (operation) {
    case IntegerOperation::Add:
        answer = makeInteger(static_cast<int32_t>(ua + ub));
        return true;
    case IntegerOperation::Subtract:
        answer = makeInteger(static_cast<int32_t>(ua - ub));
        return true;
    case IntegerOperation::Multiply:
        answer = makeInteger(static_cast<int32_t>(ua * ub));
        return true;
    case IntegerOperation::Divide:
        if (b == 0) raiseFrom(machine, activation, pc, kRuntimeFailure);
        answer = makeInteger((a == INT_MIN && b == -1) ? INT_MIN : a / b);
        return true;
    case IntegerOperation::Modulo:
        if (b == 0) raiseFrom(machine, activation, pc, kRuntimeFailure);
        answer = makeInteger(b == -1 ? 0 : a % b);
        return true;
    case IntegerOperation::BitAnd:
        answer = makeInteger(static_cast<int32_t>(ua & ub));
        return true;
    case IntegerOperation::BitOr:
        answer = makeInteger(static_cast<int32_t>(ua | ub));
        return true;
    case IntegerOperation::BitXor:
        answer = makeInteger(static_cast<int32_t>(ua ^ ub));
        return true;
    case IntegerOperation::Less:
        answer = makeBoolean(a < b);
        return true;
    case IntegerOperation::LessEqual:
        answer = makeBoolean(a <= b);
        return true;
    case IntegerOperation::More:
        answer = makeBoolean(a > b);
        return true;
    case IntegerOperation::MoreEqual:
        answer = makeBoolean(a >= b);
        return true;
    default:
        return false;
    }
}

// The answer of operator index sent to self with count and argument (null for a unary
// operator) when the fast path applies; false when the ordinary send must run. room is
// the number of slots the ordinary send would push from the current stack pointer, its
// result slot included: the same stack check and the same low-water mark as that send.
// activation and pc name the instruction for a raise (see raiseFrom).
inline bool answerIntegerOperator(Machine* machine, unsigned index, Value self, Value count,
                                  const Value* argument, int room, Value& answer, const void* activation,
                                  const uint8_t* pc) {
    if (self.tag != kTagInteger || count.tag != kTagInteger) return false;
    IntegerOperation operation = integerOperationOf(index);
    if (operation == IntegerOperation::None) return false;
    bool binary = operation < IntegerOperation::Negate;
    if (binary && (argument == nullptr || integerOf(count) < 1 || argument->tag != kTagInteger)) return false;
    if (!integerOperatorProved(index)) return false;
    if (!reserveRoom(machine, room)) return false;
    int32_t a = integerOf(self);
    int32_t b = binary ? integerOf(*argument) : 0;
    auto ua = static_cast<uint32_t>(a);
    auto ub = static_cast<uint32_t>(b);
    switch (operation) {
    case IntegerOperation::Add:
        answer = makeInteger(static_cast<int32_t>(ua + ub));
        break;
    case IntegerOperation::Subtract:
        answer = makeInteger(static_cast<int32_t>(ua - ub));
        break;
    case IntegerOperation::Multiply:
        answer = makeInteger(static_cast<int32_t>(ua * ub));
        break;
    case IntegerOperation::Divide:
        if (b == 0) raiseFrom(machine, activation, pc, kRuntimeFailure);
        answer = makeInteger((a == INT_MIN && b == -1) ? INT_MIN : a / b);
        break;
    case IntegerOperation::Modulo:
        if (b == 0) raiseFrom(machine, activation, pc, kRuntimeFailure);
        answer = makeInteger(b == -1 ? 0 : a % b);
        break;
    case IntegerOperation::BitAnd:
        answer = makeInteger(static_cast<int32_t>(ua & ub));
        break;
    case IntegerOperation::BitOr:
        answer = makeInteger(static_cast<int32_t>(ua | ub));
        break;
    case IntegerOperation::BitXor:
        answer = makeInteger(static_cast<int32_t>(ua ^ ub));
        break;
    case IntegerOperation::Less:
        answer = makeBoolean(a < b);
        break;
    case IntegerOperation::LessEqual:
        answer = makeBoolean(a <= b);
        break;
    case IntegerOperation::More:
        answer = makeBoolean(a > b);
        break;
    case IntegerOperation::MoreEqual:
        answer = makeBoolean(a >= b);
        break;
    case IntegerOperation::Negate:
        answer = makeInteger(static_cast<int32_t>(0u - ua));
        break;
    case IntegerOperation::BitNot:
        answer = makeInteger(static_cast<int32_t>(~ua));
        break;
    case IntegerOperation::Identity:
        answer = self;
        break;
    default:
        return false;
    }
    return true;
}

} // namespace qel
