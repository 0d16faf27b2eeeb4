// Natives of STRING that measure, search, cut and join text.
//
// A STRING's data is UTF-8 text followed by a NUL; its length is dataSize - 1 and its
// positions are 1-based byte positions. Text may hold NUL bytes of its own (a literal can
// carry "\$00"), so every operation works on the length, never up to the first NUL.
// New strings are allocated before self or an argument is read, because the allocation
// may collect and move them; their addresses are then read again from the call slots.

#include <algorithm>
#include <cstring>
#include <span>

#include "memory/allocation_inline.h"
#include "natives/natives_sequence.h"
#include "qel/text.h"
#include "text/unicode.h"

using namespace qel;
using namespace qel::natives;

namespace {

// The header of the STRING in call slot k.
HeapHeader* stringAt(Machine* machine, int k) {
    return byteObject(machine, slot(machine, k));
}

// The STRING argument i.
HeapHeader* stringArgument(Machine* machine, int i) {
    requireArguments(machine, i);
    return stringAt(machine, kSlotFirstArgument + i - 1);
}

// The bytes of a STRING's text.
std::span<const uint8_t> textOf(Machine* machine, HeapHeader* header) {
    return {reinterpret_cast<const uint8_t*>(dataOf(header)),
            static_cast<size_t>(stringLength(machine, header))};
}

// A new STRING of length bytes, answered in slot 0; its data address. The caller writes
// the first filled bytes at once; the rest are zero.
char* answerNewString(Machine* machine, int64_t length, int64_t filled) {
    if (length < 0 || length >= INT32_MAX) fail(machine);
    char* data = newBasicObject(machine, kClassString, static_cast<uint32_t>(length) + 1,
                                static_cast<uint32_t>(filled));
    answer(machine, machine->accumulator);
    return data;
}

// Order of two byte strings: bytes compared as unsigned, a prefix before the longer.
int32_t compareBytes(std::span<const uint8_t> left, std::span<const uint8_t> right) {
    size_t common = std::min(left.size(), right.size());
    int order = common == 0 ? 0 : std::memcmp(left.data(), right.data(), common);
    if (order != 0) return order < 0 ? -1 : 1;
    if (left.size() == right.size()) return 0;
    return left.size() < right.size() ? -1 : 1;
}

} // namespace

// Orders self against another STRING (an empty string first).
void StringCompare(Machine* machine) {
    HeapHeader* other = stringArgument(machine, 1);
    HeapHeader* self = stringAt(machine, kSlotSelf);
    answer(machine, makeInteger(compareBytes(textOf(machine, self), textOf(machine, other))));
}

// The length in bytes.
void StringCount(Machine* machine) {
    answer(machine, makeInteger(stringLength(machine, stringAt(machine, kSlotSelf))));
}

// The number of characters; text that is not well-formed UTF-8 has no such number.
void StringCountCharacters(Machine* machine) {
    std::span<const uint8_t> text = textOf(machine, stringAt(machine, kSlotSelf));
    if (!text::isValidUtf8(text)) fail(machine);
    answer(machine, makeInteger(static_cast<int32_t>(text::countUtf8AsUcs4(text))));
}

// The position of the first occurrence of a pattern at or after start, or 0. Start may be
// one past the end, where only the empty pattern is found.
void StringFind(Machine* machine) {
    int32_t start = integerArgument(machine, 2);
    std::span<const uint8_t> pattern = textOf(machine, stringArgument(machine, 1));
    std::span<const uint8_t> text = textOf(machine, stringAt(machine, kSlotSelf));
    requireRange(machine, start, 0, static_cast<int64_t>(text.size()));
    auto from = text.begin() + (start - 1);
    auto found = std::search(from, text.end(), pattern.begin(), pattern.end());
    int32_t position =
        found == text.end() && !pattern.empty() ? 0 : static_cast<int32_t>(found - text.begin()) + 1;
    answer(machine, makeInteger(position));
}

// h := 2h + b over the bytes read as signed, keeping 31 bits; answered modulo a positive
// modulus.
void StringHash(Machine* machine) {
    int32_t modulus = integerArgument(machine, 1);
    if (modulus <= 0) fail(machine);
    uint32_t hash = 0;
    for (uint8_t byte : textOf(machine, stringAt(machine, kSlotSelf)))
        hash = (hash * 2u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)))) &
               0x7FFFFFFFu;
    answer(machine, makeInteger(static_cast<int32_t>(hash % static_cast<uint32_t>(modulus))));
}

// A new STRING: self followed by another.
void StringMerge(Machine* machine) {
    int64_t selfLength = stringLength(machine, stringAt(machine, kSlotSelf));
    int64_t otherLength = stringLength(machine, stringArgument(machine, 1));
    char* data = answerNewString(machine, selfLength + otherLength, selfLength + otherLength);
    // Both were checked above; the allocation may only have moved them.
    std::memcpy(data, dataOf(headerOf(slot(machine, kSlotSelf))), static_cast<size_t>(selfLength));
    std::memcpy(data + selfLength, dataOf(headerOf(argument(machine, 1))), static_cast<size_t>(otherLength));
}

// In place: moves count bytes from position from to position to (the ranges may overlap).
void StringMunger(Machine* machine) {
    int32_t from = integerArgument(machine, 1);
    int32_t to = integerArgument(machine, 2);
    int32_t count = integerArgument(machine, 3);
    HeapHeader* self = stringAt(machine, kSlotSelf);
    int32_t length = stringLength(machine, self);
    requireRange(machine, from, count, length);
    requireRange(machine, to, count, length);
    requireChangeable(machine);
    std::memmove(dataOf(self) + to - 1, dataOf(self) + from - 1, static_cast<size_t>(count));
    answer(machine, gqVoid);
}

// In place: overwrites self from position with another STRING's text; the length stays.
void StringReplace(Machine* machine) {
    int32_t position = integerArgument(machine, 2);
    HeapHeader* other = stringArgument(machine, 1);
    HeapHeader* self = stringAt(machine, kSlotSelf);
    int32_t otherLength = stringLength(machine, other);
    requireRange(machine, position, otherLength, stringLength(machine, self));
    requireChangeable(machine);
    std::memmove(dataOf(self) + position - 1, dataOf(other), static_cast<size_t>(otherLength));
    answer(machine, gqVoid);
}

// A new STRING of n bytes: self's first bytes, then zero bytes.
void StringResize(Machine* machine) {
    int32_t n = integerArgument(machine, 1);
    int32_t kept = std::min(n, stringLength(machine, stringAt(machine, kSlotSelf)));
    if (n < 0) fail(machine);
    char* data = answerNewString(machine, n, kept);
    std::memcpy(data, dataOf(stringAt(machine, kSlotSelf)), static_cast<size_t>(kept));
}

// A new STRING of the count bytes from start.
void StringTake(Machine* machine) {
    int32_t start = integerArgument(machine, 1);
    int32_t count = integerArgument(machine, 2);
    requireRange(machine, start, count, stringLength(machine, stringAt(machine, kSlotSelf)));
    char* data = answerNewString(machine, count, count);
    std::memcpy(data, dataOf(stringAt(machine, kSlotSelf)) + start - 1, static_cast<size_t>(count));
}
