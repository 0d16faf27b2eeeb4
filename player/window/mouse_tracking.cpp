// cRunWindow's TRACKMOUSE: a click in the window followed until the button is released.
// The stage gets MOUSEDOWN at the click (window content coordinates less gWindowOffset),
// then MOUSEMOVED for every drag and MOUSEIDLE every 0.02 s the mouse rests, and MOUSEUP
// at the release (the port's local coordinates, whose origin the layout put at the project
// area's top-left). A quit asked meanwhile (by the quit command or by qel code the messages
// run) ends the tracking and is carried out after MOUSEUP.
//
// A message that fails ends the tracking at once with its error, without MOUSEUP; the click
// is over all the same, so gMouseDown is cleared and the window handler carries a pending
// quit out once it has reported the error.

#include <toolbox/carbon_events.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include "../application/player_callbacks.h"
#include "../application/player_state.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "run_window_state.h"
#include "window_objects.h"

using namespace vessa;
using namespace player;

namespace {

// How long one tracking step waits for the mouse before MOUSEIDLE.
constexpr EventTimeout kIdleTimeout = 0.02;

// Call slot 0: the stage, reachable for the collector while messages go to it.
qel::Value& stageSlot(qel::Machine* machine) {
    return machine->frame->slots[qel::kSlotResult];
}

// True while the tracking may go on: no quit pending, callbacks not blocked, the button held.
bool mayTrack() {
    return gQuitState != kQuitAsked && gQuitState != kQuitForced && gRunningBlockCallBacks <= 0 &&
           (GetCurrentEventButtonState() & 1) != 0;
}

// Sends the stage message id with a point.
void sendPoint(qel::Machine* machine, uint16_t id, Point where) {
    qel::fqSend(machine, id, stageSlot(machine), {qel::makeInteger(where.h), qel::makeInteger(where.v)});
}

} // namespace

// TRACKMOUSE(x, y, clicks): see the file comment.
QEL_NATIVE(cRunWindowTrackMouse) {
    qel::fqProtect(
        machine,
        [&] {
            const Point global{coordinateArgument(machine, 2), coordinateArgument(machine, 1)};
            const Point click = contentPoint(playerWindow(machine), global);
            stageSlot(machine) = qel::fqGetField(machine, selfOf(machine), Q_RUNTIME);
            qel::fqSend(machine, Q_MOUSEDOWN, stageSlot(machine),
                        {qel::makeInteger(click.h), qel::makeInteger(click.v), argumentAt(machine, 3)});

            // Without a tracked point (the loop stopped at once), MOUSEUP takes the click's.
            Point last = portLocal(GetWindowPort(playerWindow(machine)), global);
            while (mayTrack()) {
                Point where{};
                MouseTrackingResult result = 0;
                CGrafPtr port = GetWindowPort(playerWindow(machine));
                if (TrackMouseLocationWithOptions(port, 0, kIdleTimeout, &where, nullptr, &result) != noErr)
                    break;
                last = where;
                if (result == kMouseTrackingMouseDragged) sendPoint(machine, Q_MOUSEMOVED, where);
                if (result == kMouseTrackingTimedOut) sendPoint(machine, Q_MOUSEIDLE, where);
                if (result == kMouseTrackingMouseUp) break;
            }
            sendPoint(machine, Q_MOUSEUP, last);
        },
        [&](int32_t code) {
            gMouseDown = false;
            runWindow().trackingFailed = true;
            fqJump(machine, code);
        });
    gMouseDown = false;
    carryOutPendingQuit(machine);
    answerNone(machine);
}
