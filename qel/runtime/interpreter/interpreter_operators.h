// Operator sends answered inside the dispatch loop: the INTEGER operators and `=`/`<>`
// (see operator_fast_path.h and equality_fast_path.h), for an operator opcode about to be
// called; quickened sequences (routine_quickening.h) reach the same answers directly.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "interpreter/equality_fast_path.h"
#include "interpreter/opcodes.h"
#include "interpreter/operator_fast_path.h"

namespace qel {
namespace interpreter {

static_assert(std::endian::native == std::endian::little, "a Value's tag is its low word");

// Writes value with one 8-byte store: a reader that loads the slot whole right after is
// forwarded the value from a single store, but not from two 4-byte halves (a stall of a
// dozen cycles).
inline void storeValue(Value& slot, Value value) {
    uint64_t bits =
        static_cast<uint64_t>(static_cast<uint32_t>(value.tag)) | static_cast<uint64_t>(value.payload) << 32;
    std::memcpy(&slot, &bits, sizeof bits);
}

// The two words of value read as one, the tag in the low half.
[[gnu::always_inline]] inline uint64_t valueWord(const Value& value) {
    uint64_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// True when count is the INTEGER 1, the argument count of a binary operator's send, read
// as one word. A send with more arguments takes the plain path.
inline bool isCountOfOne(const Value& count) {
    return valueWord(count) == (static_cast<uint64_t>(1) << 32 | static_cast<uint32_t>(kTagInteger));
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

// The answer of `=` or `<>` (see answerEqualityOperator), kept out of line so that the
// dispatch loop stays small; not cold, since quickened `=` and `<>` call it on their main path.
// It never raises: said so, the dispatch loop (whose catcher notes where raises leave it)
// keeps the frame it has without one.
[[gnu::noinline]] inline bool answerEquality(Machine* machine, unsigned index, Value self, Value count,
                                             const Value* argument, int room, Value& answer) noexcept {
    return answerEqualityOperator(machine, index, self, count, argument, room, answer);
}

// The send of operator index to the call slots already on the stack (receiver on top,
// then the count, then the argument): its answer, or false. activation and pc name the
// instruction for a raise (see raiseFrom).
inline bool sendOperator(Machine* machine, unsigned index, Value& answer, const void* activation,
                         const uint8_t* pc) {
    const Value* top = machine->stack;
    intptr_t depth = machine->stackTop - top;
    if (depth < 2) return false;
    const Value* argument = depth >= 3 ? &top[2] : nullptr;
    return index == kEqualIndex || index == kNotEqualIndex
               ? answerEquality(machine, index, top[0], top[1], argument, 1, answer)
               : answerIntegerOperator(machine, index, top[0], top[1], argument, 1, answer, activation, pc);
}

} // namespace interpreter
} // namespace qel
