// Natives of VECTOR and its packed forms (BOOLEANS, CHARACTERS, INTEGERS, RATIONALS,
// REALS) that read, write, cut and join rows of 4-byte elements.
//
// A vector's data is a row of 32-bit elements in the machine's byte order; its element
// count is dataSize / 4. Seen as a Value, an element carries the tag of its class's
// elementKind (0 for VECTOR) and the element as payload. New vectors have self's class
// and are allocated before self or an argument is read, because the allocation may
// collect and move them; their addresses are then read again from the call slots.

#include <algorithm>
#include <cstring>
#include <span>

#include "natives/natives_sequence.h"
#include "natives/natives_vector.h"
#include "text/unicode.h"

using namespace qel;
using namespace qel::natives;

namespace {

// A new vector of self's class with n zero elements, answered in slot 0; its elements.
uint32_t* answerNewVector(Machine* machine, int64_t n) {
    if (n < 0 || n > INT32_MAX / 4) fail(machine);
    ClassRecord* vectorClass = vectorAt(machine, kSlotSelf)->objectClass;
    fqCreateVector(machine, vectorClass, static_cast<int32_t>(n * 4), nullptr);
    answer(machine, machine->accumulator);
    return elementsOf(headerOf(machine->accumulator));
}

} // namespace

// The element count.
void VectorCount(Machine* machine) {
    answer(machine, makeInteger(vectorCountAt(machine, kSlotSelf)));
}

// The element at a position, tagged with the class's element tag.
void VectorGetAt(Machine* machine) {
    int32_t position = integerArgument(machine, 1);
    HeapHeader* self = vectorAt(machine, kSlotSelf);
    requirePosition(machine, position, elementCountOf(self));
    answer(machine, makeValue(elementTagOf(self), elementsOf(self)[position - 1]));
}

// In place: the element at a position := a value's payload (its tag is not examined).
void VectorPutAt(Machine* machine) {
    int32_t position = integerArgument(machine, 2);
    HeapHeader* self = vectorAt(machine, kSlotSelf);
    requirePosition(machine, position, elementCountOf(self));
    requireChangeable(machine);
    elementsOf(self)[position - 1] = argument(machine, 1).payload;
    answer(machine, gqVoid);
}

// A new vector of self's class: self's elements, then another vector's.
void VectorMerge(Machine* machine) {
    int64_t selfCount = vectorCountAt(machine, kSlotSelf);
    requireArguments(machine, 1);
    int64_t otherCount = vectorCountAt(machine, kSlotFirstArgument);
    uint32_t* row = answerNewVector(machine, selfCount + otherCount);
    std::memcpy(row, elementsOf(vectorAt(machine, kSlotSelf)), static_cast<size_t>(selfCount) * 4);
    std::memcpy(row + selfCount, elementsOf(vectorAt(machine, kSlotFirstArgument)),
                static_cast<size_t>(otherCount) * 4);
}

// A new vector of the count elements from start.
void VectorTake(Machine* machine) {
    int32_t start = integerArgument(machine, 1);
    int32_t count = integerArgument(machine, 2);
    requireRange(machine, start, count, vectorCountAt(machine, kSlotSelf));
    uint32_t* row = answerNewVector(machine, count);
    std::memcpy(row, elementsOf(vectorAt(machine, kSlotSelf)) + start - 1, static_cast<size_t>(count) * 4);
}

// A new vector of n elements: self's first ones, then zeros.
void VectorResize(Machine* machine) {
    int32_t n = integerArgument(machine, 1);
    vectorAt(machine, kSlotSelf);
    if (n < 0) fail(machine);
    uint32_t* row = answerNewVector(machine, n);
    int32_t kept = std::min(n, vectorCountAt(machine, kSlotSelf));
    std::memcpy(row, elementsOf(vectorAt(machine, kSlotSelf)), static_cast<size_t>(kept) * 4);
}

// In place: the elements in reverse order.
void VectorReverse(Machine* machine) {
    HeapHeader* self = vectorAt(machine, kSlotSelf);
    requireChangeable(machine);
    std::reverse(elementsOf(self), elementsOf(self) + elementCountOf(self));
    answer(machine, gqVoid);
}

// In place: moves count elements from position from to position to (ranges may overlap).
void VectorMunger(Machine* machine) {
    int32_t from = integerArgument(machine, 1);
    int32_t to = integerArgument(machine, 2);
    int32_t count = integerArgument(machine, 3);
    HeapHeader* self = vectorAt(machine, kSlotSelf);
    requireRange(machine, from, count, elementCountOf(self));
    requireRange(machine, to, count, elementCountOf(self));
    requireChangeable(machine);
    std::memmove(elementsOf(self) + to - 1, elementsOf(self) + from - 1, static_cast<size_t>(count) * 4);
    answer(machine, gqVoid);
}

// In place: overwrites self's elements from a position with all of another vector's.
void VectorReplace(Machine* machine) {
    int32_t position = integerArgument(machine, 2);
    HeapHeader* other = vectorAt(machine, kSlotFirstArgument);
    HeapHeader* self = vectorAt(machine, kSlotSelf);
    requireRange(machine, position, elementCountOf(other), elementCountOf(self));
    requireChangeable(machine);
    std::memmove(elementsOf(self) + position - 1, elementsOf(other),
                 static_cast<size_t>(elementCountOf(other)) * 4);
    answer(machine, gqVoid);
}

// h := 2h + e over the elements in 32-bit arithmetic, keeping 31 bits; answered modulo a
// positive modulus.
void VectorHash(Machine* machine) {
    int32_t modulus = integerArgument(machine, 1);
    if (modulus <= 0) fail(machine);
    HeapHeader* self = vectorAt(machine, kSlotSelf);
    uint32_t hash = 0;
    for (uint32_t element : std::span<const uint32_t>(elementsOf(self), elementCountOf(self)))
        hash = (hash * 2u + element) & 0x7FFFFFFFu;
    answer(machine, makeInteger(static_cast<int32_t>(hash % static_cast<uint32_t>(modulus))));
}

// A new STRING of the UTF-8 form of the code points; a value that is not a Unicode scalar
// value cannot be written as text and raises.
void CharactersToString(Machine* machine) {
    auto codePoints = [&] {
        HeapHeader* self = vectorAt(machine, kSlotSelf);
        return std::span<const char32_t>(reinterpret_cast<const char32_t*>(elementsOf(self)),
                                         elementCountOf(self));
    };
    text::CountResult needed = text::countUcs4AsUtf8(codePoints());
    if (needed.status != text::ConversionStatus::complete || needed.units >= INT32_MAX) fail(machine);
    fqCreateString(machine, static_cast<int32_t>(needed.units), nullptr);
    answer(machine, machine->accumulator);
    auto* bytes = reinterpret_cast<uint8_t*>(dataOf(headerOf(machine->accumulator)));
    text::ucs4ToUtf8(codePoints(), std::span<uint8_t>(bytes, needed.units));
}
