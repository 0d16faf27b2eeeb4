// Mouse tracking over the event queue.
#include "events/mouse_tracking.h"

#include "events/event_queue.h"
#include "events/event_timers.h"
#include "events/event_wait.h"
#include "events/input_state.h"

#include "windows/window_record.h"

#include <toolbox/quickdraw.h>

namespace toolbox::events {

namespace {

bool IsMouseEvent(EventRef event) {
    return event->eventClass == kEventClassMouse &&
           (event->kind == kEventMouseDown || event->kind == kEventMouseUp ||
            event->kind == kEventMouseMoved || event->kind == kEventMouseDragged);
}

} // namespace

MouseTrackingResult TrackMouseGlobal(UInt64 deadline, Point& where, UInt32& modifiers) {
    EventHolder event = WaitForEvent(deadline, [] { return TakeFirst(IsMouseEvent); });
    if (!event) {
        where = MouseNow();
        modifiers = ModifiersNow();
        return kMouseTrackingTimedOut;
    }
    NoteEventTaken(event.get());
    where = MouseNow();
    modifiers = CurrentEventModifiers();
    GetParameter(event.get(), kEventParamMouseLocation, typeQDPoint, where);
    switch (event.get()->kind) {
    case kEventMouseDown:
        return kMouseTrackingMouseDown;
    case kEventMouseUp:
        return kMouseTrackingMouseUp;
    case kEventMouseDragged:
        return kMouseTrackingMouseDragged;
    default:
        return kMouseTrackingMouseMoved;
    }
}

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
    if (port == nullptr) port = CurrentPort();
    Point global;
    UInt32 held = 0;
    MouseTrackingResult tracked = TrackMouseGlobal(DeadlineAfterSeconds(timeout), global, held);
    if (where != nullptr) *where = toolbox::windows::GlobalToPortLocal(port, global);
    if (modifiers != nullptr) *modifiers = held;
    if (result != nullptr) *result = tracked;
    return noErr;
}

OSStatus TrackMouseLocation(GrafPtr port, Point* where, MouseTrackingResult* result) {
    return TrackMouseLocationWithOptions(port, 0, kEventDurationForever, where, nullptr, result);
}
