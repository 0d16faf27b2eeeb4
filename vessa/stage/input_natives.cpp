// cRuntime's input natives: discarding queued key or mouse events, showing and hiding the
// cursor.

#include <toolbox/cursors.h>
#include <toolbox/events.h>

#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace vessa;

// FLUSHKEYBOARD: discards queued key downs, key ups and auto-keys.
QEL_NATIVE(cRuntimeFlushKeyboard) {
    FlushEvents(keyDownMask | keyUpMask | autoKeyMask, 0);
}

// FLUSHMOUSE: discards queued mouse downs and ups, unless MOUSELAYOUT holds a value (a
// layout is tracking the mouse and still wants them).
QEL_NATIVE(cRuntimeFlushMouse) {
    if (qel::fqGetField(machine, selfOf(machine), Q_MOUSELAYOUT).tag == qel::kTagNone)
        FlushEvents(mDownMask | mUpMask, 0);
}

// SHOWCURSOR(show): ShowCursor for true, HideCursor for false; the toolbox counts them.
QEL_NATIVE(cRuntimeShowCursor) {
    if (booleanArgument(machine, 1))
        ShowCursor();
    else
        HideCursor();
}
