// Natives of the DEBUGGER object. There is no debugger behind them: breaks and prints go
// nowhere, and breaks are never enabled, so qel code that asks can skip its debug work.

#include "natives/natives_kernel.h"
#include "natives/natives_kernel_support.h"

using namespace qel;
using namespace qel::natives;

void DebuggerBreak(Machine*) {}

void DebuggerEnableBreak(Machine*) {}

void DebuggerIsBreakEnabled(Machine* machine) {
    natives::answer(machine, gqFalse);
}

void DebuggerPrint(Machine*) {}
