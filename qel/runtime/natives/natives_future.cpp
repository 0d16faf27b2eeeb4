// Natives of FUTURE. Self (call slot 1) is the future; answers go to slot 0.

#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/futures.h"

using namespace qel;

// Waits for the run and answers its result; every reference to the future now holds it.
void FutureEvaluate(Machine* machine) {
    Value* slots = machine->frame->slots;
    // The resolution replaces slot 1 along with every other reference.
    if (slots[kSlotSelf].tag == kTagFuture) fqEvaluateFuture(machine, slots[kSlotSelf]);
    slots = machine->frame->slots;
    slots[kSlotResult] = slots[kSlotSelf];
    machine->accumulator = slots[kSlotSelf];
}

// Answers whether the run has finished, without waiting.
void FutureReady(Machine* machine) {
    Value* slots = machine->frame->slots;
    Value self = slots[kSlotSelf];
    bool ready = true;
    if (self.tag == kTagFuture) {
        FutureRecord* future = machine->futures;
        while (future != nullptr && kernelOffset(future) != self.payload)
            future = future->next;
        // Only the machine that started a run holds its future.
        if (future == nullptr) fqJump(machine, kRuntimeFailure);
        ready = fqAvailableFuture(machine, future) != 0;
    }
    slots[kSlotResult] = makeBoolean(ready);
    machine->accumulator = slots[kSlotResult];
}
