// The classic Event Manager calls over the one queue: WaitNextEvent, GetNextEvent,
// EventAvail, FlushEvents, StillDown, and the classic form of Carbon events.
#include "events/classic_form.h"

#include "events/event_queue.h"
#include "events/event_wait.h"
#include "events/input_state.h"

#include <toolbox/appleevents.h>
#include <toolbox/carbon_events.h>
#include <toolbox/clock.h>
#include <toolbox/windows.h>

#include "windows/window_record.h"

#include <cmath>

namespace toolbox::events {

namespace {

// Ticks at an event time in seconds. Times are whole microseconds, so a nudge far below one
// microsecond keeps 0.3 s (17.99999... ticks in binary) on tick 18.
UInt32 TicksAt(EventTime time) {
    // Going through UInt64 makes a tick count beyond 32 bits wrap around; converting such a double
    // straight to UInt32 would be undefined behaviour.
    return static_cast<UInt32>(static_cast<UInt64>(std::floor(time * 60.0 + 1e-6)));
}

// The modifiers an input event carries, with btnState set while the button is up.
EventModifiers ModifiersOf(EventRef event) {
    // The live state is only a default: GetParameter leaves its variable untouched when the event
    // lacks the parameter, so an event with its own modifiers or chord reports the state at its
    // own time.
    UInt32 modifiers = ModifiersNow(), buttons = ButtonNow() ? 1 : 0;
    GetParameter(event, kEventParamKeyModifiers, typeUInt32, modifiers);
    GetParameter(event, kEventParamMouseChord, typeUInt32, buttons);
    // Bit 0 of the chord is the primary button. A chord of 2, the secondary button alone,
    // therefore still sets btnState, the flag that means "up".
    return static_cast<EventModifiers>((modifiers & 0xFF00) | ((buttons & 1) ? 0 : btnState));
}

} // namespace

// Starts from defaults any event can have, then lets the event's class fill in what and message.
// The record is overwritten before the kind is checked, so after a false result its contents mean
// nothing and callers must refill or ignore it.
bool ClassicForm(EventRef event, EventRecord& record) {
    if (event == nullptr) return false;
    record = EventRecord{};
    record.when = TicksAt(event->time);
    record.where = MouseNow();
    GetParameter(event, kEventParamMouseLocation, typeQDPoint, record.where);
    record.modifiers = ModifiersOf(event);
    switch (event->eventClass) {
    case kEventClassMouse:
        if (event->kind != kEventMouseDown && event->kind != kEventMouseUp) return false;
        record.what = event->kind == kEventMouseDown ? mouseDown : mouseUp;
        // The secondary button reaches classic code as the Control-click it stands for.
        if (!IsPrimaryPressOrRelease(event)) record.modifiers |= controlKey;
        return true;
    case kEventClassKeyboard: {
        // This range check also keeps the index into kKinds within its three entries, which follow
        // the order of the raw key kinds: down, repeat, up.
        if (event->kind < kEventRawKeyDown || event->kind > kEventRawKeyUp) return false;
        static constexpr EventKind kKinds[] = {keyDown, autoKey, keyUp};
        record.what = kKinds[event->kind - kEventRawKeyDown];
        UInt32 keyCode = 0;
        char character = 0;
        GetParameter(event, kEventParamKeyCode, typeUInt32, keyCode);
        GetParameter(event, kEventParamKeyMacCharCodes, typeChar, character);
        // Key code 0x24 with character 0x0D gives 0x240D. The unsigned char cast matters for
        // characters from 0x80 up, which could otherwise sign-extend over the key code.
        record.message = (keyCode & 0xFF) << 8 | static_cast<unsigned char>(character);
        return true;
    }
    case kEventClassWindow:
        if (event->target == nullptr) return false;
        if (event->kind == kEventWindowUpdate) {
            record.what = updateEvt;
        } else if (event->kind == kEventWindowActivated || event->kind == kEventWindowDeactivated) {
            record.what = activateEvt;
            // Activation and deactivation share one what value, so activeFlag alone tells them
            // apart.
            record.modifiers = static_cast<EventModifiers>(
                (record.modifiers & ~activeFlag) | (event->kind == kEventWindowActivated ? activeFlag : 0));
        } else {
            return false;
        }
        // The window pointer itself travels in message; GetWindowFromEventMessage casts it back.
        record.message = reinterpret_cast<std::uintptr_t>(event->target);
        return true;
    case kEventClassApplication:
        if (event->kind != kEventAppActivated && event->kind != kEventAppDeactivated) return false;
        record.what = osEvt;
        record.message =
            suspendResumeMessage << 24 | (event->kind == kEventAppActivated ? UInt32{resumeFlag} : 0);
        return true;
    case kEventClassAppleEvent: {
        if (event->kind != kEventAppleEvent) return false;
        UInt32 eventClass = 0, eventID = 0;
        GetParameter(event, kEventParamAEEventClass, typeType, eventClass);
        GetParameter(event, kEventParamAEEventID, typeType, eventID);
        record.what = kHighLevelEvent;
        record.message = eventClass;
        // A high-level event carries its ID where the mouse location usually goes, high half
        // first: 0x6F617070 becomes 0x6F61 and 0x7070.
        record.where = Point{static_cast<SInt16>(eventID >> 16), static_cast<SInt16>(eventID & 0xFFFF)};
        return true;
    }
    default:
        return false;
    }
}

bool ClassicMatches(EventRef event, EventMask mask) {
    EventRecord record;
    // The && order matters, since what is only meaningful once ClassicForm succeeds. A what of 3
    // tests mask bit 8.
    return ClassicForm(event, record) && (mask & (1u << record.what)) != 0;
}

EventHolder MakeUpdateEvent() {
    WindowRef window = toolbox::windows::WindowNeedingUpdate();
    if (window == nullptr) return EventHolder();
    EventHolder event = MakeEvent(kEventClassWindow, kEventWindowUpdate);
    // Both ClassicForm and RouteEvent rely on the target: without it the first rejects the event
    // and the second would send it to the application.
    event.get()->target = window;
    SetParameter(event.get(), kEventParamDirectObject, typeWindowRef, window);
    return event;
}

EventHolder MakeAppleEventNotice() {
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    if (!toolbox::appleevents::PeekQueuedAppleEvent(&eventClass, &eventID)) return EventHolder();
    EventHolder event = MakeEvent(kEventClassAppleEvent, kEventAppleEvent);
    SetParameter(event.get(), kEventParamAEEventClass, typeType, eventClass);
    SetParameter(event.get(), kEventParamAEEventID, typeType, eventID);
    return event;
}

} // namespace toolbox::events

using namespace toolbox::events;

namespace {

// The first event mask accepts: from the queue, else a high-level event, else an update event.
EventHolder TakeClassic(EventMask mask, bool remove) {
    // The filter runs while the queue is locked, so nothing it calls may post an event.
    auto accept = [mask](EventRef event) { return ClassicMatches(event, mask); };
    if (EventHolder queued = remove ? TakeFirst(accept) : PeekFirst(accept)) return queued;
    if (mask & highLevelEventMask)
        if (EventHolder notice = MakeAppleEventNotice()) return notice;
    // Updates come last, so pending input is delivered before redrawing. They are made from window
    // state at each call and never queued, so peeking and taking do the same here.
    if (mask & updateMask) return MakeUpdateEvent();
    return EventHolder();
}

// The null event: nothing happened, but where the mouse is and which modifiers are held.
void FillNullEvent(EventRecord* event) {
    *event = EventRecord{};
    event->when = TickCount();
    event->where = MouseNow();
    event->modifiers = static_cast<EventModifiers>(ModifiersNow() | (ButtonNow() ? 0 : btnState));
}

// Waits up to the deadline for an event mask accepts and answers it in classic form.
Boolean NextClassicEvent(EventMask mask, EventRecord* event, UInt64 deadline) {
    EventRecord ignored;
    if (event == nullptr) event = &ignored;
    EventHolder taken = WaitForEvent(deadline, [mask] { return TakeClassic(mask, true); });
    // The filter threw away the record it built, so the form is computed again for the caller.
    if (!taken || !ClassicForm(taken.get(), *event)) {
        FillNullEvent(event);
        return false;
    }
    NoteEventTaken(taken.get());
    return true;
}

} // namespace

Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleepTicks, RgnHandle) {
    return NextClassicEvent(mask, event, DeadlineAfterTicks(sleepTicks));
}

void WaitForActivityUntil(UInt64 deadline) {
    WaitForActivity(deadline);
}

Boolean GetNextEvent(EventMask mask, EventRecord* event) {
    // A deadline of 0 has already passed, so this polls.
    return NextClassicEvent(mask, event, 0);
}

Boolean EventAvail(EventMask mask, EventRecord* event) {
    EventRecord ignored;
    if (event == nullptr) event = &ignored;
    EventHolder peeked = TakeClassic(mask, false);
    if (!peeked || !ClassicForm(peeked.get(), *event)) {
        FillNullEvent(event);
        return false;
    }
    // NoteEventTaken is not called, because the event has only been looked at and a later call can
    // still take it.
    return true;
}

void FlushEvents(EventMask mask, EventMask stopMask) {
    // RemoveMatching tests the stop filter first, so an event matching both masks stays queued
    // along with everything behind it. A stopMask of 0 searches the whole queue.
    RemoveMatching([mask](EventRef event) { return ClassicMatches(event, mask); },
                   [stopMask](EventRef event) { return stopMask != 0 && ClassicMatches(event, stopMask); });
}

Boolean StillDown() {
    if (!ButtonNow()) return false;
    // A queued release means the original press has ended, even if the button is down again by
    // now.
    return !PeekFirst([](EventRef event) {
        return IsEvent(event, kEventClassMouse, kEventMouseUp) && IsPrimaryPressOrRelease(event);
    });
}

WindowRecord* GetWindowFromEventMessage(const EventRecord* event) {
    // For other kinds message holds something else, such as a key code and character, and must not
    // be read as a pointer.
    if (event == nullptr || (event->what != updateEvt && event->what != activateEvt)) return nullptr;
    return reinterpret_cast<WindowRecord*>(event->message);
}
