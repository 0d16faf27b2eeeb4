// The natives of the Echoer plug-in: TWICE(x) answers self.ADD(x, x), sent back into qel.

#include "EchoerStub.h"
#include "qel/errors.h"
#include "qel/interpreter.h"

// Answers self.ADD(x, x) for the argument x.
void cEchoerTwice(qel::Machine* machine) {
    qel::Value* slots = machine->frame->slots;
    qel::Value self = slots[qel::kSlotSelf];
    qel::Value x = slots[qel::kSlotFirstArgument];
    fqOverflow(machine, -4);
    *--machine->stack = x;
    *--machine->stack = x;
    *--machine->stack = qel::makeInteger(2);
    *--machine->stack = self;
    fqCallID(machine, Q_ADD);
    fqVerify(machine, qel::kTagInteger);
    fqOverflow(machine, 4);
    machine->stack += 4;
    machine->frame->slots[qel::kSlotResult] = machine->accumulator;
}
