// cRunApplication's TRACKCURSOR: tells window objects that the cursor entered, left, moved
// over or rests on their window, in the window's project coordinates.

#include <toolbox/cursors.h>
#include <toolbox/events.h>
#include <toolbox/windows.h>

#include <cstdint>

#include "../window/window_objects.h"
#include "host_stub.h"
#include "player_state.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace {

// The window the cursor was last tracked in (null: none), and the last point reported.
WindowRef gCursorWindow = nullptr;
Point gCursorPoint{0, 0};

// The window under the cursor; a window that is not highlighted counts as none while the
// cursor is over its content.
WindowRef windowUnder(Point where) {
    WindowRef window = nullptr;
    const WindowPartCode part = FindWindow(where, &window);
    if (window != nullptr && part == inContent && !IsWindowHilited(window)) return nullptr;
    return window;
}

// Sends the window object of window the message with the point. The object waits in the
// native's result slot, where the collector sees it.
void sendToWindowObject(qel::Machine* machine, WindowRef window, uint16_t message, Point point) {
    qel::fqAnswer(machine, player::windowObjectOf(machine, window));
    qel::fqSend(machine, message, machine->frame->slots[qel::kSlotResult],
                {qel::makeInteger(point.h), qel::makeInteger(point.v)});
}

} // namespace

QEL_NATIVE(cRunApplicationTrackCursor) {
    Point global{};
    GetGlobalMouse(&global);
    WindowRef window = windowUnder(global);
    if (window != gCursorWindow) {
        if (gCursorWindow != nullptr)
            sendToWindowObject(machine, gCursorWindow, Q_CURSORLEAVE,
                               player::contentPoint(gCursorWindow, global));
        gCursorWindow = window;
        if (window != nullptr)
            sendToWindowObject(machine, window, Q_CURSORENTER, player::contentPoint(window, global));
    }
    if (gCursorWindow == nullptr) {
        SetThemeCursor(kThemeArrowCursor);
        qel::fqAnswer(machine, gqVoid);
        return;
    }
    const Point point = player::contentPoint(gCursorWindow, global);
    const bool resting = point.h == gCursorPoint.h && point.v == gCursorPoint.v;
    sendToWindowObject(machine, gCursorWindow, resting ? Q_CURSORIDLE : Q_CURSORMOVED, point);
    if (!resting) gCursorPoint = point;
    qel::fqAnswer(machine, gqVoid);
}
