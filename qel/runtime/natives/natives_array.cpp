// Natives of ARRAY that read, write, cut and join rows of Values.
//
// An ARRAY's data is a row of Values; its element count is its size less the header,
// divided by 8. New arrays are allocated before self or an argument is read, because the
// allocation may collect and move them; their addresses are then read again from the
// call slots.

#include <algorithm>
#include <cstring>

#include "memory/allocation_inline.h"
#include "natives/natives_sequence.h"

using namespace qel;
using namespace qel::natives;

namespace {

// The header of the row of Values in call slot k.
HeapHeader* arrayAt(Machine* machine, int k) {
    return valueObject(machine, slot(machine, k));
}

// The header of the ARRAY argument i.
HeapHeader* arrayArgument(Machine* machine, int i) {
    requireArguments(machine, i);
    return arrayAt(machine, kSlotFirstArgument + i - 1);
}

// The element count of the row in call slot k.
int32_t countAt(Machine* machine, int k) {
    return static_cast<int32_t>(slotCountOf(arrayAt(machine, k)));
}

// A new ARRAY of n elements, answered in slot 0; its first element. The caller writes
// the first filled elements at once; the others are NONE.
Value* answerNewArray(Machine* machine, int64_t n, int64_t filled) {
    if (n < 0 || n > INT32_MAX) fail(machine);
    if (static_cast<uint64_t>(n) * sizeof(Value) > kLargestObject) fqJump(machine, kOutOfMemory);
    char* data = newBasicObject(machine, kClassArray, static_cast<uint32_t>(n * sizeof(Value)),
                                static_cast<uint32_t>(filled * sizeof(Value)));
    answer(machine, machine->accumulator);
    return reinterpret_cast<Value*>(data);
}

// Elements of self.
Value* selfElements(Machine* machine) {
    return slotsOf(arrayAt(machine, kSlotSelf));
}

} // namespace

// The element count.
void ArrayCount(Machine* machine) {
    answer(machine, makeInteger(countAt(machine, kSlotSelf)));
}

// The element at a position. Indexing is the commonest send to an array, so the checks
// read the call slots once.
void ArrayGetAt(Machine* machine) {
    int32_t position = integerArgument(machine, 1);
    HeapHeader* self = arrayAt(machine, kSlotSelf);
    if (static_cast<uint32_t>(position) - 1u >= slotCountOf(self)) fail(machine);
    answer(machine, slotsOf(self)[position - 1]);
}

// In place: the element at a position := a value. A permanent array takes a permanent
// copy of the value, so the kernel heap never refers into a machine heap.
void ArrayPutAt(Machine* machine) {
    int32_t position = integerArgument(machine, 2);
    HeapHeader* self = arrayAt(machine, kSlotSelf);
    if (static_cast<uint32_t>(position) - 1u >= slotCountOf(self)) fail(machine);
    if (self->permanent != 0) {
        requireChangeable(machine);
        fqSwapHeap(machine, &slot(machine, kSlotFirstArgument));
        self = arrayAt(machine, kSlotSelf);
    }
    slotsOf(self)[position - 1] = argument(machine, 1);
    answer(machine, gqVoid);
}

// A new ARRAY: self's elements, then another array's.
void ArrayMerge(Machine* machine) {
    int64_t selfCount = countAt(machine, kSlotSelf);
    int64_t otherCount = slotCountOf(arrayArgument(machine, 1));
    Value* row = answerNewArray(machine, selfCount + otherCount, selfCount + otherCount);
    std::memcpy(row, selfElements(machine), static_cast<size_t>(selfCount) * sizeof(Value));
    std::memcpy(row + selfCount, slotsOf(arrayArgument(machine, 1)),
                static_cast<size_t>(otherCount) * sizeof(Value));
}

// A new ARRAY of the count elements from start.
void ArrayTake(Machine* machine) {
    int32_t start = integerArgument(machine, 1);
    int32_t count = integerArgument(machine, 2);
    requireRange(machine, start, count, countAt(machine, kSlotSelf));
    Value* row = answerNewArray(machine, count, count);
    std::memcpy(row, selfElements(machine) + start - 1, static_cast<size_t>(count) * sizeof(Value));
}

// A new ARRAY of n elements: self's first ones, then NONE.
void ArrayResize(Machine* machine) {
    int32_t n = integerArgument(machine, 1);
    int32_t kept = std::min(n, countAt(machine, kSlotSelf));
    if (n < 0) fail(machine);
    Value* row = answerNewArray(machine, n, kept);
    std::memcpy(row, selfElements(machine), static_cast<size_t>(kept) * sizeof(Value));
}

// In place: the elements in reverse order.
void ArrayReverse(Machine* machine) {
    int32_t count = countAt(machine, kSlotSelf);
    requireChangeable(machine);
    Value* row = selfElements(machine);
    std::reverse(row, row + count);
    answer(machine, gqVoid);
}

// In place: moves count elements from position from to position to (ranges may overlap).
void ArrayMunger(Machine* machine) {
    int32_t from = integerArgument(machine, 1);
    int32_t to = integerArgument(machine, 2);
    int32_t count = integerArgument(machine, 3);
    int32_t length = countAt(machine, kSlotSelf);
    requireRange(machine, from, count, length);
    requireRange(machine, to, count, length);
    requireChangeable(machine);
    Value* row = selfElements(machine);
    std::memmove(row + to - 1, row + from - 1, static_cast<size_t>(count) * sizeof(Value));
    answer(machine, gqVoid);
}
