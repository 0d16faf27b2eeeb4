// The natives of the Echoer plug-in: TWICE(x) answers self.ADD(x, x), sent back into qel;
// the RAISE_ natives hold a guard whose destructor must run while a raise passes their
// frame, and RELEASED answers how many guards were released. The raises are C++
// exceptions thrown inside libqel, which may carry a C++ runtime of its own: they must
// unwind these frames and be caught here (RAISE_CAUGHT) as in any other library.

#include "EchoerStub.h"
#include "qel/errors.h"
#include "qel/interpreter.h"

namespace {

int32_t releasedGuards = 0;

// Counts its release, however its frame is left.
class Guard {
  public:
    Guard() = default;
    ~Guard() { ++releasedGuards; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

// The native's first argument, which must be an integer.
int32_t integerArgument(qel::Machine* machine) {
    qel::Value argument = machine->frame->slots[qel::kSlotFirstArgument];
    if (argument.tag != qel::kTagInteger) fqJump(machine, qel::kRuntimeFailure);
    return qel::integerOf(argument);
}

// Sends self.message(argument...) back into qel; answers the accumulator.
template <size_t N>
void sendToSelf(qel::Machine* machine, uint16_t message, const qel::Value (&arguments)[N]) {
    qel::Value self = machine->frame->slots[qel::kSlotSelf];
    fqOverflow(machine, -static_cast<int32_t>(N + 2));
    for (qel::Value argument : arguments)
        *--machine->stack = argument;
    *--machine->stack = qel::makeInteger(static_cast<int32_t>(N));
    *--machine->stack = self;
    fqCallID(machine, message);
    fqOverflow(machine, static_cast<int32_t>(N + 2));
    machine->stack += N + 2;
}

} // namespace

// Answers self.ADD(x, x) for the argument x.
void cEchoerTwice(qel::Machine* machine) {
    qel::Value x = machine->frame->slots[qel::kSlotFirstArgument];
    sendToSelf(machine, Q_ADD, {x, x});
    fqVerify(machine, qel::kTagInteger);
    machine->frame->slots[qel::kSlotResult] = machine->accumulator;
}

// Sends self.RAISE(code): the raise comes from the interpreter, through this frame.
void cEchoerRaiseThrough(qel::Machine* machine) {
    int32_t code = integerArgument(machine);
    Guard guard;
    sendToSelf(machine, Q_RAISE, {qel::makeInteger(code)});
}

// Raises code from the native itself.
void cEchoerRaiseHere(qel::Machine* machine) {
    int32_t code = integerArgument(machine);
    Guard guard;
    fqJump(machine, code);
}

// Catches the raise of code in a handler of the plug-in's own and raises code + 1 instead.
void cEchoerRaiseCaught(qel::Machine* machine) {
    int32_t code = integerArgument(machine);
    qel::fqProtect(
        machine,
        [&] {
            Guard guard;
            fqJump(machine, code);
        },
        [&](int32_t caught) { fqJump(machine, caught + 1); });
}

// Answers the number of guards released so far.
void cEchoerReleased(qel::Machine* machine) {
    machine->frame->slots[qel::kSlotResult] = qel::makeInteger(releasedGuards);
}
