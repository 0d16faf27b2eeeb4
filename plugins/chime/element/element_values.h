// The BOOLEAN field and argument readers the sound natives keep for themselves. Integers
// and arguments of any tag come from vessa/native_support.h, which this header brings in.
//
// vessa::booleanArgument collapses a BOOLEAN to true or false; the engine takes a Boolean
// as the low 16 bits of its payload (BooleanBits), so these hand the payload through as it
// is. Both raise kRuntimeFailure for a value of another tag or a missing argument.
#pragma once

#include <cstdint>

#include "native_support.h"
#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/sends.h"

namespace chime {

// The payload of self's BOOLEAN field `id`.
inline uint32_t BooleanField(qel::Machine* machine, uint16_t id) {
    qel::fqGetField(machine, vessa::selfOf(machine), id);
    fqVerify(machine, qel::kTagBoolean);
    return machine->accumulator.payload;
}

// The payload of BOOLEAN argument n.
inline uint32_t BooleanArgument(qel::Machine* machine, int n) {
    return qel::fqArgument(machine, n, qel::kTagBoolean).payload;
}

} // namespace chime
