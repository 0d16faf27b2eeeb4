// What the plug-in's natives read of their call frame, and the stack slots they push for
// heap objects held across sends (the collector scans and updates them when it moves
// the objects; a heap Value kept in a C++ variable across a send may go stale).
#pragma once

#include <cstdint>

#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/value.h"

namespace scribl {

// self's call slot.
inline const qel::Value* selfSlot(qel::Machine* machine) {
    return machine->frame->slots + qel::kSlotSelf;
}

// The call slot of argument n (from 1); kRuntimeFailure when the call has fewer arguments.
inline const qel::Value* argumentSlot(qel::Machine* machine, int n) {
    if (n < 1 || qel::integerOf(machine->frame->slots[qel::kSlotCount]) < n)
        fqJump(machine, qel::kRuntimeFailure);
    return machine->frame->slots + qel::kSlotFirstArgument + n - 1;
}

// INTEGER argument n (from 1); kRuntimeFailure for any other tag.
inline int32_t integerArgument(qel::Machine* machine, int n) {
    qel::Value argument = *argumentSlot(machine, n);
    if (argument.tag != qel::kTagInteger) fqJump(machine, qel::kRuntimeFailure);
    return qel::integerOf(argument);
}

// count slots pushed on the machine's stack, NONE at first.
class NativeSlots {
  public:
    NativeSlots(qel::Machine* machine, int count) : machine_(machine), count_(count) {
        fqOverflow(machine, -count);
        slots_ = fqUse(machine, count);
    }
    // Pops them; on a raise the handler that catches it restores the stack instead.
    void pop() { fqUse(machine_, -count_); }
    qel::Value* operator[](int index) const { return slots_ + index; }

  private:
    qel::Machine* machine_;
    int count_;
    qel::Value* slots_ = nullptr;
};

} // namespace scribl
