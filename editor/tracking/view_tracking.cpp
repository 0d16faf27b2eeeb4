// cUIView's TRACK: the mouse's course after a press in a view, as messages to the view.
// Drag mode follows one press until the button goes up; click-by-click mode goes on across
// releases, each further press a step, until a press near the start or a double press.

#include <toolbox/carbon_events.h>
#include <toolbox/clock.h>
#include <toolbox/controls.h>
#include <toolbox/events.h>
#include <toolbox/windows.h>

#include <cstdlib>

#include "../views/views.h"
#include "../windows/window_handles.h"
#include "callback_scope.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace editor {

namespace {

// One wait of click-by-click mode.
constexpr EventTimeout kStepWait = 0.02;
// A press this close to the start (both axes) ends the gesture.
constexpr int kCloseToStart = 10;
// A press this close to the previous one (both axes), within the double-click time, too.
constexpr int kDoublePress = 5;
// The keyboard events a finished click-by-click gesture discards.
constexpr EventMask kKeyEvents = 0x38;

struct Tracker {
    qel::Machine* machine;
    Rect bounds;     // the view's, window coordinates
    Point current{}; // the view point handed to the messages

    void send(uint16_t id, std::initializer_list<qel::Value> extra = {}) {
        std::vector<qel::Value> arguments{qel::makeInteger(current.h), qel::makeInteger(current.v)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        qel::fqSend(machine, id, vessa::selfOf(machine), std::span<const qel::Value>(arguments));
    }
    void idle() { vessa::sendToApplication(machine, Q_IDLE); }
    // MOUSEMOVING from the old point, then SCROLLMOUSE at the new one (window point m).
    void moveTo(Point m) {
        send(Q_MOUSEMOVING);
        current = Point{static_cast<SInt16>(m.v - bounds.top), static_cast<SInt16>(m.h - bounds.left)};
        send(Q_SCROLLMOUSE, {gqFalse});
    }
};

bool near(Point a, Point b, int distance) {
    return std::abs(a.h - b.h) <= distance && std::abs(a.v - b.v) <= distance;
}

bool same(Point a, Point b) {
    return a.h == b.h && a.v == b.v;
}

bool trackDrag(Tracker& tracker, Point p, bool atOnce, WindowRef window) {
    if (!atOnce && !StillDown()) return false;
    SetPortWindowPort(window);
    LocalToGlobal(&p);
    if (!atOnce && !WaitMouseMoved(p)) return false;
    SetPortWindowPort(window);
    GlobalToLocal(&p);
    tracker.current =
        Point{static_cast<SInt16>(p.v - tracker.bounds.top), static_cast<SInt16>(p.h - tracker.bounds.left)};
    tracker.send(Q_MOUSEDOWN);
    UInt32 now = TickCount(), last = now;
    while (WaitMouseUp()) {
        SetPortWindowPort(window);
        Point m{};
        GetMouse(&m);
        if (!same(m, p)) {
            tracker.moveTo(m);
            tracker.idle();
            p = m;
        } else if (last < now) {
            tracker.send(Q_SCROLLMOUSE, {gqTrue});
            tracker.idle();
            last = now;
        }
        now = TickCount();
    }
    tracker.send(Q_MOUSEUP);
    return true;
}

void trackClicks(Tracker& tracker, Point p) {
    const Point start = p;
    Point lastPress = p;
    tracker.send(Q_MOUSEDOWN);
    UInt32 pressTick = TickCount();
    for (;;) {
        Point m{};
        MouseTrackingResult result = 0;
        if (TrackMouseLocationWithOptions(nullptr, 0, kStepWait, &m, nullptr, &result) != noErr) break;
        if (result == kMouseTrackingTimedOut) {
            tracker.idle();
            if (same(m, p)) {
                tracker.send(Q_SCROLLMOUSE, {gqTrue});
            } else {
                tracker.moveTo(m);
                p = m;
            }
        } else if (result == kMouseTrackingMouseDown) {
            tracker.send(Q_MOUSEDOWNSTEP);
            if (near(m, start, kCloseToStart)) break;
            if (TickCount() - pressTick <= GetDblTime() && near(m, lastPress, kDoublePress)) break;
            pressTick = TickCount();
            lastPress = m;
        } else if (result == kMouseTrackingMouseUp) {
            tracker.send(Q_MOUSEUPSTEP);
        }
    }
    tracker.send(Q_MOUSEUP);
    FlushEvents(kKeyEvents, 0);
}

} // namespace

} // namespace editor

// TRACK(x, y, atOnce, dragMode): BOOLEAN, whether the tracking ran.
QEL_NATIVE(cUIViewTrack) {
    ControlRef control = editor::selfControl(machine);
    const int32_t x = vessa::integerArgument(machine, 1), y = vessa::integerArgument(machine, 2);
    const bool dragMode = vessa::booleanArgument(machine, 4);
    const bool atOnce = dragMode && vessa::booleanArgument(machine, 3);
    editor::Tracker tracker{machine, editor::controlBounds(control)};
    tracker.current = Point{static_cast<SInt16>(y), static_cast<SInt16>(x)};
    const Point p{static_cast<SInt16>(y + tracker.bounds.top), static_cast<SInt16>(x + tracker.bounds.left)};
    WindowRef window = GetControlOwner(control);
    SetPortWindowPort(window);
    bool ran = true;
    if (dragMode)
        ran = editor::trackDrag(tracker, p, atOnce, window);
    else
        editor::trackClicks(tracker, p);
    vessa::answerBoolean(machine, ran);
}
