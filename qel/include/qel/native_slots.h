// What a native reads of its call frame, and the stack slots it pushes for heap objects
// held across sends: the collector scans and updates stack slots when it moves objects,
// while a heap Value kept in a C++ variable across a send may go stale.
#pragma once

#include <cstdint>

#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/value.h"

namespace qel {

// self's call slot.
inline Value* selfSlot(Machine* machine) {
    return machine->frame->slots + kSlotSelf;
}

// The call slot of argument n (from 1); kRuntimeFailure when the call has fewer arguments.
inline Value* argumentSlot(Machine* machine, int n) {
    if (n < 1 || integerOf(machine->frame->slots[kSlotCount]) < n) fqJump(machine, kRuntimeFailure);
    return machine->frame->slots + kSlotFirstArgument + n - 1;
}

// count slots pushed on the machine's stack, NONE at first.
class NativeSlots {
  public:
    NativeSlots(Machine* machine, int count) : machine_(machine), count_(count) {
        fqOverflow(machine, -count);
        slots_ = fqUse(machine, count);
    }
    NativeSlots(const NativeSlots&) = delete;
    NativeSlots& operator=(const NativeSlots&) = delete;
    // Pops them; on a raise the handler that catches it restores the stack instead.
    void pop() { fqUse(machine_, -count_); }
    Value* operator[](int index) const { return slots_ + index; }

  private:
    Machine* machine_;
    int count_;
    Value* slots_ = nullptr;
};

} // namespace qel
