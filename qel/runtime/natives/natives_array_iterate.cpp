// Natives of ARRAY that send a message to its elements: the walks, the in-place map and
// the searches.
//
// Each send pushes the element as receiver with the native's extra arguments, and
// anything the method does may collect and move self, so self's elements are read again
// from call slot 1 after every send. A method may not change an array's size, so a
// position checked once stays inside it.

#include "natives/natives_sequence.h"

using namespace qel;
using namespace qel::natives;

namespace {

// The element count of self.
int32_t selfCount(Machine* machine) {
    return static_cast<int32_t>(slotCountOf(valueObject(machine, slot(machine, kSlotSelf))));
}

// Element position of self (1-based), read fresh.
Value elementAt(Machine* machine, int32_t position) {
    return slotsOf(valueObject(machine, slot(machine, kSlotSelf)))[position - 1];
}

// Sends the message of argument messageArgument, with the arguments after it, to the
// element at position; the answer is in the accumulator.
void sendTo(Machine* machine, int messageIndex, int32_t position) {
    MessageRecord* message = messageArgument(machine, messageIndex);
    int extras = argumentCount(machine) - messageIndex;
    sendToElement(machine, message, elementAt(machine, position), false, gqVoid, messageIndex + 1, extras);
}

// Whether the element at position answers true; any answer but a BOOLEAN raises.
bool satisfies(Machine* machine, int messageIndex, int32_t position) {
    sendTo(machine, messageIndex, position);
    if (machine->accumulator.tag != kTagBoolean) fail(machine);
    return machine->accumulator.payload != 0;
}

// The first position from first towards last (by step) whose element answers true, or 0.
int32_t search(Machine* machine, int messageIndex, int32_t first, int32_t last, int32_t step) {
    messageArgument(machine, messageIndex);
    for (int32_t position = first; step > 0 ? position <= last : position >= last; position += step)
        if (satisfies(machine, messageIndex, position)) return position;
    return 0;
}

} // namespace

// Sends the message with the extras to every element, first to last.
void ArrayEachUp(Machine* machine) {
    messageArgument(machine, 1);
    int32_t count = selfCount(machine);
    for (int32_t position = 1; position <= count; ++position)
        sendTo(machine, 1, position);
    answer(machine, gqVoid);
}

// Sends the message with the extras to every element, last to first.
void ArrayEachDown(Machine* machine) {
    messageArgument(machine, 1);
    for (int32_t position = selfCount(machine); position >= 1; --position)
        sendTo(machine, 1, position);
    answer(machine, gqVoid);
}

// In place: every element, first to last, becomes its answer to the message. Answers
// stored into a permanent array are moved into the kernel heap first.
void ArrayMap(Machine* machine) {
    messageArgument(machine, 1);
    int32_t count = selfCount(machine);
    requireChangeable(machine);
    for (int32_t position = 1; position <= count; ++position) {
        sendTo(machine, 1, position);
        fqOverflow(machine, -1);
        *--machine->stack = machine->accumulator;
        if (requireChangeable(machine)) fqSwapHeap(machine, machine->stack);
        Value answered = *machine->stack++;
        slotsOf(valueObject(machine, slot(machine, kSlotSelf)))[position - 1] = answered;
    }
    answer(machine, gqVoid);
}

// The position of the first element that answers true, or 0.
void ArrayFirstThat(Machine* machine) {
    answer(machine, makeInteger(search(machine, 1, 1, selfCount(machine), 1)));
}

// The position of the last element that answers true, or 0.
void ArrayLastThat(Machine* machine) {
    answer(machine, makeInteger(search(machine, 1, selfCount(machine), 1, -1)));
}

// The first position after start whose element answers true, or 0.
void ArrayNextThat(Machine* machine) {
    int32_t start = integerArgument(machine, 1);
    int32_t count = selfCount(machine);
    int32_t first = start < 0 ? 1 : start + 1;
    answer(machine, makeInteger(start >= count ? 0 : search(machine, 2, first, count, 1)));
}

// The last position before start whose element answers true, or 0.
void ArrayPreviousThat(Machine* machine) {
    int32_t start = integerArgument(machine, 1);
    int32_t count = selfCount(machine);
    int32_t first = start > count + 1 ? count : start - 1;
    answer(machine, makeInteger(start <= 1 ? 0 : search(machine, 2, first, 1, -1)));
}
