// What the plug-in's natives read of their call frame (qel/native_slots.h) and their
// INTEGER arguments.
#pragma once

#include <cstdint>

#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/native_slots.h"
#include "qel/value.h"

namespace scribl {

using qel::argumentSlot;
using qel::NativeSlots;
using qel::selfSlot;

// INTEGER argument n (from 1); kRuntimeFailure for any other tag.
inline int32_t integerArgument(qel::Machine* machine, int n) {
    qel::Value argument = *argumentSlot(machine, n);
    if (argument.tag != qel::kTagInteger) fqJump(machine, qel::kRuntimeFailure);
    return qel::integerOf(argument);
}

} // namespace scribl
