// Reading the element's fields and the native's arguments, each checked for its type.
#pragma once

#include <cstdint>

#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/sends.h"

namespace chime {

// Field id of self, which must carry tag (else kRuntimeFailure).
inline qel::Value SelfField(qel::Machine* machine, uint16_t id, int32_t tag) {
    qel::fqGetField(machine, machine->frame->slots[qel::kSlotSelf], id);
    fqVerify(machine, tag);
    return machine->accumulator;
}

inline int32_t IntegerField(qel::Machine* machine, uint16_t id) {
    return qel::integerOf(SelfField(machine, id, qel::kTagInteger));
}

inline uint32_t BooleanField(qel::Machine* machine, uint16_t id) {
    return SelfField(machine, id, qel::kTagBoolean).payload;
}

inline int32_t IntegerArgument(qel::Machine* machine, int n) {
    return qel::integerOf(qel::fqArgument(machine, n, qel::kTagInteger));
}

inline uint32_t BooleanArgument(qel::Machine* machine, int n) {
    return qel::fqArgument(machine, n, qel::kTagBoolean).payload;
}

// Argument n of any type (kRuntimeFailure when the native has fewer).
inline qel::Value AnyArgument(qel::Machine* machine, int n) {
    qel::Value* slots = machine->frame->slots;
    if (n < 1 || qel::integerOf(slots[qel::kSlotCount]) < n) fqJump(machine, qel::kRuntimeFailure);
    return slots[qel::kSlotFirstArgument + n - 1];
}

} // namespace chime
