// Operator sends answered inside the dispatch loop: the INTEGER operators and `=`/`<>`
// (see operator_fast_path.h and equality_fast_path.h), recognised from the instruction
// shapes the code generator emits for an operator send.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "equality_fast_path.h"
#include "opcodes.h"
#include "operator_fast_path.h"

namespace qel {
namespace interpreter {

static_assert(std::endian::native == std::endian::little, "a Value's tag is its low word");

// Writes value with one 8-byte store: the push that usually follows reads the slot with
// one 8-byte load, which the processor forwards from a single store but not from two
// 4-byte halves (a stall of a dozen cycles on every push of a new accumulator).
inline void storeValue(Value& slot, Value value) {
    uint64_t bits =
        static_cast<uint64_t>(static_cast<uint32_t>(value.tag)) | static_cast<uint64_t>(value.payload) << 32;
    std::memcpy(&slot, &bits, sizeof bits);
}

// The four code bytes from p as one word, the first byte lowest.
inline uint32_t codeWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The word codeWord reads from the bytes b0, b1, b2, b3.
constexpr uint32_t codeWord(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return b0 | static_cast<uint32_t>(b1) << 8 | static_cast<uint32_t>(b2) << 16 |
           static_cast<uint32_t>(b3) << 24;
}

// The length of each instruction receiverLoad knows, by opcode; 0 for the others.
inline constexpr auto kReceiverLoadLength = [] {
    std::array<uint8_t, 256> lengths{};
    lengths[OP_LOAD_SLOT] = 2;
    lengths[OP_SELF] = 1;
    lengths[OP_SMALL_INTEGER] = 2;
    lengths[OP_INTEGER] = 5;
    return lengths;
}();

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
[[gnu::noinline, gnu::cold]] inline bool answerEquality(Machine* machine, unsigned index, Value self,
                                                        Value count, const Value* argument, int room,
                                                        Value& answer) {
    return answerEqualityOperator(machine, index, self, count, argument, room, answer);
}

// False when the code from a just-read OP_PUSH at pc cannot be an operator send that
// fusedOperatorSend answers: most pushes of "small.integer 1; push" begin an ordinary
// send, which is told apart here by the opcode where the operator would stand, without
// the call. A true answer still leaves every check to fusedOperatorSend.
inline bool mayFuseOperatorSend(const uint8_t* pc, const uint8_t* end) {
    if (pc[0] != OP_SMALL_INTEGER) return true;
    // small.integer 1; push; load (length n); push; operator: the operator is at pc + 4 + n
    if (end - pc < 10) return true;
    const uint8_t* send = pc + 3 + kReceiverLoadLength[pc[3]];
    return static_cast<unsigned>(send[1] - OP_BINARY_PLUS) < 23;
}

// Answers, on INTEGERs, the operator send that the code from a just-read OP_PUSH at pc
// begins, and returns the pc after its OP_DROP; null when the code is no such send or
// the fast path does not apply. Two shapes, both ending in operator, OP_CALL, OP_DROP:
// - the receiver in the accumulator, count and argument already pushed:
//       push; operator; call; drop n
// - the argument in the accumulator, then count 1 and a simple receiver:
//       push; small.integer 1; push; load; push; operator; call; drop 3
// The stack ends as the send would leave it, and the accumulator holds the answer.
// Always inlined into the push handler: the call and its saved registers cost about as
// much as the answer itself.
[[gnu::always_inline]] inline const uint8_t* fusedOperatorSend(Machine* machine, Value* slots,
                                                               const uint8_t* pc, const uint8_t* end) {
    // Every byte read lies inside the block (a routine ends in OP_RETURN, so pc[0] does).
    // The caller has seen an INTEGER in the accumulator.
    unsigned index = static_cast<unsigned>(pc[0] - OP_BINARY_PLUS);
    Value answer;
    if (index < 23) {
        if (end - pc < 4 || (codeWord(pc) & 0x00FFFF00) != codeWord(0, OP_CALL, OP_DROP, 0)) return nullptr;
        int drop = static_cast<int8_t>(pc[3]);
        if (drop < 2 || machine->stackTop - machine->stack < drop - 1) return nullptr;
        Value count = machine->stack[0];
        if (drop >= 3 && count.tag == kTagInteger && integerOf(count) >= 1) {
            // receiver in the accumulator, count and argument on the stack
            Value argument = machine->stack[1];
            if (argument.tag != kTagInteger ||
                !answerIntegerBinary(machine, index, integerOf(machine->accumulator), integerOf(argument), 2,
                                     answer))
                return nullptr;
        } else {
            const Value* argument = drop >= 3 ? &machine->stack[1] : nullptr;
            if (!answerIntegerOperator(machine, index, machine->accumulator, count, argument, 2, answer))
                return nullptr;
        }
        storeValue(machine->accumulator, answer);
        machine->stack += drop - 1;
        return pc + 4;
    }
    if (end - pc < 8 || (codeWord(pc) & 0x00FFFFFF) != codeWord(OP_SMALL_INTEGER, 1, OP_PUSH, 0))
        return nullptr;
    // Most sends with one argument are no operator: their receiver is seldom one of the
    // four simple loads, and the operator's place is looked at next.
    uint8_t load = pc[3];
    int length = kReceiverLoadLength[load];
    if (length == 0) return nullptr;
    const uint8_t* send = pc + 3 + length;
    if (end - send < 5 || (codeWord(send) & 0xFFFF00FF) != codeWord(OP_PUSH, 0, OP_CALL, OP_DROP) ||
        send[4] != 3)
        return nullptr;
    index = static_cast<unsigned>(send[1] - OP_BINARY_PLUS);
    if (index >= 23) return nullptr;
    Value receiver;
    if (load == OP_LOAD_SLOT) {
        // a slot that is not in the frame's part of the stack would see the skipped pushes
        const Value* slot = slots + static_cast<int8_t>(pc[4]);
        if (slot < machine->stack) return nullptr;
        receiver = *slot;
    } else if (!receiverLoad(machine, slots, pc + 3, receiver, length)) {
        return nullptr;
    }
    if (receiver.tag != kTagInteger ||
        !answerIntegerBinary(machine, index, integerOf(receiver), integerOf(machine->accumulator), 4, answer))
        return nullptr;
    storeValue(machine->accumulator, answer);
    return send + 5;
}

// The send of operator index to the call slots already on the stack (receiver on top,
// then the count, then the argument): answers into the accumulator, or false.
inline bool sendOperator(Machine* machine, unsigned index) {
    const Value* top = machine->stack;
    intptr_t depth = machine->stackTop - top;
    if (depth < 2) return false;
    const Value* argument = depth >= 3 ? &top[2] : nullptr;
    Value answer;
    bool answered = index == kEqualIndex || index == kNotEqualIndex
                        ? answerEquality(machine, index, top[0], top[1], argument, 1, answer)
                        : answerIntegerOperator(machine, index, top[0], top[1], argument, 1, answer);
    if (answered) storeValue(machine->accumulator, answer);
    return answered;
}

} // namespace interpreter
} // namespace qel
