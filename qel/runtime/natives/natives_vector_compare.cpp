// Natives of the vector classes that send messages to their elements: the in-place map
// and the comparisons and searches through the kernel message "Compare".
//
// Every send may run qel code that allocates, and a collection then moves the vectors,
// so elements are read from the call slots again for every send, never through a data
// address kept across one. A comparison passes "Compare" the compared element and then
// the extra arguments the caller gave after the native's fixed ones.

#include <algorithm>

#include "natives/natives_sequence.h"
#include "natives/natives_vector.h"

using namespace qel;
using namespace qel::natives;

namespace {

// Element position of the vector in call slot k as a Value carrying tag.
Value elementValue(Machine* machine, int k, int32_t position, int32_t tag) {
    return makeValue(tag, elementsOf(vectorAt(machine, k))[position - 1]);
}

// Element position of the vector in call slot k as a Value of its class's element tag.
Value elementValue(Machine* machine, int k, int32_t position) {
    return elementValue(machine, k, position, elementTagOf(vectorAt(machine, k)));
}

// The INTEGER answer of sending "Compare" with compared (and the native's arguments from
// extrasFrom on) to receiver; any other answer raises.
int32_t compare(Machine* machine, Value receiver, Value compared, int extrasFrom) {
    int extras = std::max(0, argumentCount(machine) - extrasFrom + 1);
    sendToElement(machine, kernelMessage(machine, kCompareMessage), receiver, true, compared, extrasFrom,
                  extras);
    if (machine->accumulator.tag != kTagInteger) fail(machine);
    return integerOf(machine->accumulator);
}

// Only the plain data tags (NONE to REAL) may be put on a vector element: any other tag
// would make a reference out of whatever number the element holds.
void requirePlainTag(Machine* machine, int32_t tag) {
    if (tag < kTagNone || tag > kTagReal) fail(machine);
}

// Checks a search start: a position of self or one past its end.
void requireStart(Machine* machine, int32_t start, int32_t count) {
    requireRange(machine, start, 0, count);
}

} // namespace

// In place: every element becomes the payload of its answer to the message; an answer
// without the element tag raises, leaving the elements before it replaced.
void VectorMap(Machine* machine) {
    MessageRecord* message = messageArgument(machine, 1);
    int32_t count = vectorCountAt(machine, kSlotSelf);
    requireChangeable(machine);
    int extras = argumentCount(machine) - 1;
    for (int32_t position = 1; position <= count; ++position) {
        sendToElement(machine, message, elementValue(machine, kSlotSelf, position), false, gqVoid, 2, extras);
        HeapHeader* self = vectorAt(machine, kSlotSelf);
        if (machine->accumulator.tag != elementTagOf(self)) fail(machine);
        elementsOf(self)[position - 1] = machine->accumulator.payload;
    }
    answer(machine, gqVoid);
}

// Compares self with another vector element by element; the first non-zero answer, else
// the order of the counts (-1 self shorter, 1 other shorter, 0 equal).
void VectorCompare(Machine* machine) {
    int32_t selfCount = vectorCountAt(machine, kSlotSelf);
    int32_t otherCount = vectorCountAt(machine, kSlotFirstArgument);
    int32_t common = std::min(selfCount, otherCount);
    for (int32_t position = 1; position <= common; ++position) {
        int32_t order = compare(machine, elementValue(machine, kSlotSelf, position),
                                elementValue(machine, kSlotFirstArgument, position), 2);
        if (order != 0) {
            answer(machine, makeInteger(order));
            return;
        }
    }
    answer(machine, makeInteger(selfCount == otherCount ? 0 : selfCount < otherCount ? -1 : 1));
}

// The first position at or after start where all of a pattern vector's elements match
// the elements of self (each "Compare" answers 0), or 0. The empty pattern matches at
// start.
void VectorFind(Machine* machine) {
    int32_t start = integerArgument(machine, 2);
    int32_t count = vectorCountAt(machine, kSlotSelf);
    int32_t patternCount = vectorCountAt(machine, kSlotFirstArgument);
    requireStart(machine, start, count);
    for (int64_t position = start; position - 1 + patternCount <= count; ++position) {
        int32_t matched = 0;
        while (matched < patternCount &&
               compare(machine, elementValue(machine, kSlotSelf, static_cast<int32_t>(position) + matched),
                       elementValue(machine, kSlotFirstArgument, matched + 1), 3) == 0)
            ++matched;
        if (matched == patternCount) {
            answer(machine, makeInteger(static_cast<int32_t>(position)));
            return;
        }
    }
    answer(machine, makeInteger(0));
}

// The first position at or after start whose element, taken with the value's tag,
// answers 0 to "Compare" with the value; 0 when none.
void VectorFindAt(Machine* machine) {
    int32_t start = integerArgument(machine, 2);
    int32_t count = vectorCountAt(machine, kSlotSelf);
    requireStart(machine, start, count);
    requirePlainTag(machine, argument(machine, 1).tag);
    for (int32_t position = start; position <= count; ++position) {
        Value value = argument(machine, 1);
        if (compare(machine, elementValue(machine, kSlotSelf, position, value.tag), value, 3) == 0) {
            answer(machine, makeInteger(position));
            return;
        }
    }
    answer(machine, makeInteger(0));
}
