// Natives of DUMMY: equality by identity, for objects that must not compare by value.

#include "natives/natives_sequence.h"

using namespace qel;
using namespace qel::natives;

namespace {

// Self and argument 1 are the same Value.
bool identical(Machine* machine) {
    requireArguments(machine, 1);
    return slot(machine, kSlotSelf) == argument(machine, 1);
}

} // namespace

// BOOLEAN: self is the argument.
void Dummy_EQUAL(Machine* machine) {
    answer(machine, makeBoolean(identical(machine)));
}

// BOOLEAN: self is not the argument.
void Dummy_NOT_EQUAL(Machine* machine) {
    answer(machine, makeBoolean(!identical(machine)));
}
