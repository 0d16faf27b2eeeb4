// The application tool: the system tick clock for qel code, and the thread priorities
// it may ask for.

#include <toolbox/clock.h>

#include "host_stub.h"
#include "qel/native.h"
#include "qel/sends.h"

// GETTICKTIME: INTEGER, the tick count (sixtieths of a second since the clock started).
QEL_NATIVE(cApplicationToolGetTicksTime) {
    qel::fqAnswer(machine, qel::makeInteger(static_cast<int32_t>(TickCount())));
}

// The priority requests change nothing: every host thread keeps the system's scheduling,
// so a lowered worker can never starve the machine it waits for.
QEL_NATIVE(cApplicationToolSetThreadLowPriority) {}
QEL_NATIVE(cApplicationToolSetThreadLowestPriority) {}
QEL_NATIVE(cApplicationToolSetThreadNormalPriority) {}
