// The application tool: the system tick clock for qel code.

#include <toolbox/clock.h>

#include "host_stub.h"
#include "qel/native.h"
#include "qel/sends.h"

// GETTICKTIME: INTEGER, the tick count (sixtieths of a second since the clock started).
QEL_NATIVE(cApplicationToolGetTicksTime) {
    qel::fqAnswer(machine, qel::makeInteger(static_cast<int32_t>(TickCount())));
}
