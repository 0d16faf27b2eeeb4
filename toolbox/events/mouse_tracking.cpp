// Mouse tracking over the event queue.
#include "events/mouse_tracking.h"

#include "events/event_queue.h"
#include "events/event_timers.h"
#include "events/event_wait.h"
#include "events/input_state.h"

#include "windows/window_record.h"

#include <toolbox/quickdraw.h>

#include <cstdlib>

namespace toolbox::events {

namespace {

// Moves, drags and the primary button's presses and releases; the secondary button's stay queued.
bool IsMouseEvent(EventRef event) {
    // Drags pass whichever button is held, as the kind alone is checked for them.
    return IsPrimaryPressOrRelease(event) ||
           (event->eventClass == kEventClassMouse &&
            (event->kind == kEventMouseMoved || event->kind == kEventMouseDragged));
}

} // namespace

MouseTrackingResult TrackMouseGlobal(UInt64 deadline, Point& where, UInt32& modifiers) {
    EventHolder event = WaitForEvent(deadline, [] { return TakeFirst(IsMouseEvent); });
    // On a time-out there is no event to read, so the hands' present state is reported instead and
    // the current event's state stays as it was.
    if (!event) {
        where = MouseNow();
        modifiers = ModifiersNow();
        return kMouseTrackingTimedOut;
    }
    // Must come before CurrentEventModifiers below, which reads what this call stores.
    NoteEventTaken(event.get());
    where = MouseNow();
    modifiers = CurrentEventModifiers();
    // The event's own point replaces the present mouse position set above, so a queued event
    // reports where it happened even if the hand has moved on.
    GetParameter(event.get(), kEventParamMouseLocation, typeQDPoint, where);
    switch (event.get()->kind) {
    case kEventMouseDown:
        return kMouseTrackingMouseDown;
    case kEventMouseUp:
        return kMouseTrackingMouseUp;
    case kEventMouseDragged:
        return kMouseTrackingMouseDragged;
    // IsMouseEvent lets through four kinds, so what remains here is a plain move.
    default:
        return kMouseTrackingMouseMoved;
    }
}

// The callback is not called for the release itself, so a caller that needs the final position
// must use the returned point. Further presses are taken and ignored.
Point TrackUntilRelease(const std::function<void(Point)>& moved) {
    for (;;) {
        Point where;
        UInt32 modifiers = 0;
        MouseTrackingResult result = TrackMouseGlobal(kNever, where, modifiers);
        if (result == kMouseTrackingMouseUp) return where;
        if (result == kMouseTrackingMouseDragged || result == kMouseTrackingMouseMoved) moved(where);
    }
}

} // namespace toolbox::events

using namespace toolbox::events;

OSStatus TrackMouseLocationWithOptions(GrafPtr port, OptionBits, EventTimeout timeout, Point* where,
                                       UInt32* modifiers, MouseTrackingResult* result) {
    // A null port stands for the current one, and each out parameter may be null. A time-out is
    // reported through result, while the status is noErr either way.
    if (port == nullptr) port = CurrentPort();
    Point global;
    UInt32 held = 0;
    MouseTrackingResult tracked = TrackMouseGlobal(DeadlineAfterSeconds(timeout), global, held);
    if (where != nullptr) *where = toolbox::windows::GlobalToPortLocal(port, global);
    if (modifiers != nullptr) *modifiers = held;
    if (result != nullptr) *result = tracked;
    return noErr;
}

namespace {

// True while the primary button is held or its release still waits in the queue.
bool ReleaseToCome() {
    // The button's state flips when the release is posted, which can be before anyone takes the
    // event. A quick click may thus read as up while its release is still queued; peeking finds it
    // without removing it.
    return ButtonNow() || PeekFirst([](EventRef event) {
               return IsPrimaryPressOrRelease(event) && event->kind == kEventMouseUp;
           });
}

} // namespace

// Takes the mouse events of up to one tick; a release ends the wait at once.
Boolean WaitMouseUp() {
    if (!ReleaseToCome()) return false;
    // Set once before the loop, so the moves taken below do not push the deadline back.
    UInt64 deadline = DeadlineAfterTicks(1);
    for (;;) {
        Point where;
        UInt32 modifiers = 0;
        MouseTrackingResult result = TrackMouseGlobal(deadline, where, modifiers);
        // The release has been taken from the queue here and will not reach a later caller.
        if (result == kMouseTrackingMouseUp) return false;
        if (result == kMouseTrackingTimedOut) return true;
    }
}

Boolean WaitMouseMoved(Point initialGlobal) {
    constexpr int kSlop = 2; // pixels a hand may tremble without moving
    if (!ReleaseToCome()) return false;
    for (;;) {
        Point where;
        UInt32 modifiers = 0;
        // There is no time-out, which is why ReleaseToCome is checked first: with the button up
        // and no release queued, the wait could go on without end.
        MouseTrackingResult result = TrackMouseGlobal(kNever, where, modifiers);
        // A release ends the wait as not moved, however far away it happened.
        if (result == kMouseTrackingMouseUp) return false;
        // Distance is measured from the starting point on each axis, so slow drift adds up: from
        // 100, reaching 102 keeps waiting and 103 counts as moved.
        if (std::abs(where.h - initialGlobal.h) > kSlop || std::abs(where.v - initialGlobal.v) > kSlop)
            return true;
    }
}

OSStatus TrackMouseLocation(GrafPtr port, Point* where, MouseTrackingResult* result) {
    return TrackMouseLocationWithOptions(port, 0, kEventDurationForever, where, nullptr, result);
}
