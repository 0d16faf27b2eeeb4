// Event Manager: the one event queue of the process, read by the classic calls
// (WaitNextEvent, GetNextEvent) and by the Carbon event loop (carbon_events.h) alike.
//
// The queue holds Carbon events. A classic call looks at each queued event's classic
// form: a mouse press or release, a key down, repeat or up, a window activation, or
// the application's suspend or resume. Events without a classic form (commands,
// custom classes) are left for the Carbon loop. Two kinds are never queued but made
// when asked for, once the queue holds nothing else the caller wants: a high-level
// event for the oldest Apple Event sent to this process (appleevents.h; it stays
// there until AEProcessAppleEvent takes it), then an update event for the frontmost
// visible window whose update region is not empty (windows.h). Disposing of a window
// removes the queued events about it.
//
// Waiting. A wait blocks without polling: a post from any thread, an Apple Event sent
// to this process, SIGTERM (launch_events.h) and the display backend's input wake
// it. Every wait also fires the event-loop timers that fall due (carbon_events.h).
// Under a headless input script (input_script.h) time is virtual: a wait moves the
// clock straight to the next timer, script entry or its own time-out, whichever
// comes first, so no due time is skipped and no test sleeps.
//
// Input state. The toolbox keeps the input as the user's hands left it (mouse
// position and button, the keys held) and, separately, as of the event a loop took
// last ("the current event"): GetCurrentEventButtonState answers the latter, Button
// the former. Both change only through the one translation that the SDL backend and
// input scripts share (keyboard.h for keys).
//
// Modifiers (EventModifiers and the Carbon 'kmod' parameter) map the Linux keys thus:
//   Ctrl -> Command cmdKey 0x0100        Shift -> shiftKey 0x0200
//   Caps Lock -> alphaLock 0x0400        Alt (and AltGr) -> Option optionKey 0x0800
//   Super -> Control controlKey 0x1000   Num Lock -> nothing
// The right mouse button is the secondary button (kEventParamMouseButton 2, chord bit 1);
// the classic calls and Button() see only the primary one.
// Ctrl stands for Command because it is what Linux programs use for shortcuts
// (Ctrl+O opens), which the Command-key shortcuts of menus then match.
#pragma once

#include <toolbox/regions.h>
#include <toolbox/types.h>

#include <cstdint>

// Classic event kinds (EventRecord.what).
using EventKind = UInt16;
enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23
};

// Masks of event kinds for the classic calls: bit n accepts kind n.
using EventMask = UInt16;
enum : EventMask {
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    highLevelEventMask = 0x0400,
    osMask = static_cast<EventMask>(1 << osEvt),
    everyEvent = 0xFFFF
};

// Modifier bits of EventRecord.modifiers and of the 'kmod' parameter (see the mapping above).
using EventModifiers = UInt16;
enum : EventModifiers {
    activeFlag = 0x0001, // activateEvt: the window is activated (clear: deactivated)
    btnState = 0x0080,   // set while the mouse button is up
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000
};

// Parts of a key event's message: the character (Mac Roman) and the virtual key code.
enum : UInt32 { charCodeMask = 0x000000FF, keyCodeMask = 0x0000FF00 };
// osEvt messages: the high byte says which; resumeFlag in the low bit of a suspend/resume.
enum : UInt32 { suspendResumeMessage = 0x01, mouseMovedMessage = 0xFA, resumeFlag = 1 };

// One classic event.
//   keyDown/keyUp/autoKey: message = key code << 8 | character.
//   updateEvt/activateEvt: message = the WindowRef (see GetWindowFromEventMessage).
//   kHighLevelEvent:       message = the Apple Event class; where = its ID, high half in v.
//   osEvt:                 message = suspendResumeMessage << 24 | resumeFlag when resuming.
struct EventRecord {
    EventKind what = nullEvent;
    std::uintptr_t message = 0; // kind-specific (above); wide enough for a WindowRef
    UInt32 when = 0;            // TickCount() when the event happened
    Point where;                // mouse position in global coordinates
    EventModifiers modifiers = 0;
};

struct WindowRecord;
// The window an updateEvt or activateEvt is about.
TOOLBOX_API WindowRecord* GetWindowFromEventMessage(const EventRecord* event);

// Takes the first queued event that mask accepts, waiting up to sleepTicks for one and
// firing due timers meanwhile; false with a null event (mouse and modifiers filled in)
// when none came. mouseRegion is accepted and ignored (no mouse-moved events).
TOOLBOX_API Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleepTicks,
                                  RgnHandle mouseRegion);
// Waits once, taking no event: until the clock reaches deadline (microseconds, clock.h),
// the next timer or script entry falls due, or something arrives (an event posted, the
// display's input); under an input script it moves the virtual clock instead. A loop that
// waits for time to pass calls it in turn with GetNextEvent or EventAvail, which serve the
// queue; unlike WaitNextEvent it returns after one wait even when the clock stood still.
TOOLBOX_API void WaitForActivityUntil(UInt64 deadline);
// As WaitNextEvent without waiting: never blocks (due timers still fire).
TOOLBOX_API Boolean GetNextEvent(EventMask mask, EventRecord* event);
// Like GetNextEvent but leaves the event in the queue.
TOOLBOX_API Boolean EventAvail(EventMask mask, EventRecord* event);
// Removes the queued events that mask accepts, up to the first one that stopMask accepts.
TOOLBOX_API void FlushEvents(EventMask mask, EventMask stopMask);

// 128 keys: key code k is down when bit (k mod 8) of byte (k div 8) is set.
using KeyMapByteArray = UInt8[16];
using KeyMap = KeyMapByteArray;
// The keys held now, by Mac virtual key code.
TOOLBOX_API void GetKeys(KeyMap keys);
// True while the mouse button is held (the hands' state, not the current event's).
TOOLBOX_API Boolean Button();
// True while the button is held and no release waits in the queue.
TOOLBOX_API Boolean StillDown();
// The mouse in the current port's local coordinates.
TOOLBOX_API void GetMouse(Point* mouse);
// The mouse in global coordinates.
TOOLBOX_API void GetGlobalMouse(Point* mouse);
// The modifiers held now.
TOOLBOX_API UInt32 GetCurrentKeyModifiers();
// Ticks between two clicks that still make a double click.
TOOLBOX_API UInt32 GetDblTime();
// Ticks the toolbox waits before a held key repeats.
TOOLBOX_API UInt32 LMGetKeyThresh();

namespace toolbox::events {

// Sets or clears one key of the key map directly (tests and the keyboard translation).
TOOLBOX_API void SetKeyDown(UInt8 keyCode, bool down);
// Clears the whole key map.
TOOLBOX_API void ClearKeyMap();

} // namespace toolbox::events
