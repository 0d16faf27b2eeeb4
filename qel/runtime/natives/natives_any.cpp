// Natives of ANY, the root class: equality by value and the shallow copy.
//
// Two heap objects are equal when they have the same class, the same data size and the
// same data bytes; Values inside them compare as raw tag and payload, so records are
// equal when their fields refer to the same objects, not to equal ones.

#include <cstring>

#include "interpreter/equality_fast_path.h"
#include "memory/allocation_inline.h"
#include "natives/natives_sequence.h"

using namespace qel;
using namespace qel::natives;

namespace {

// Equality of ANY between self and argument 1.
bool equalValues(Machine* machine) {
    requireArguments(machine, 1);
    return sameValue(slot(machine, kSlotSelf), argument(machine, 1));
}

} // namespace

// BOOLEAN: self equals the argument by value.
void AnyEqual(Machine* machine) {
    answer(machine, makeBoolean(equalValues(machine)));
}

// BOOLEAN: self differs from the argument by value.
void AnyNotEqual(Machine* machine) {
    answer(machine, makeBoolean(!equalValues(machine)));
}

// Self for an immediate value; for a heap object a shallow copy in the machine heap that
// is never permanent, so it can be changed by any machine.
void AnyClone(Machine* machine) {
    Value self = slot(machine, kSlotSelf);
    if (!isHeapObject(self) || self.payload == 0) {
        answer(machine, self);
        return;
    }
    HeapHeader* original = headerOf(self);
    // Every data byte is copied below, so the allocation clears none of them.
    char* data = allocateObject(machine, original->dataSize, original->objectClass, original->dataSize);
    Value copy = makeValue(kTagObject, kernelOffset(data));
    // The allocation may have moved self.
    original = headerOf(slot(machine, kSlotSelf));
    HeapHeader* header = reinterpret_cast<HeapHeader*>(data) - 1;
    header->holdsValues = original->holdsValues;
    std::memcpy(data, dataOf(original), original->dataSize);
    answer(machine, copy);
}
