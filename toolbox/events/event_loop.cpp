// The Carbon event loop: running and quitting it (nested too), receiving events,
// routing what the loop takes, synchronous commands, and the seams to the Apple Event
// Manager and the menus.
#include "controls/control_record.h"
#include "events/classic_form.h"
#include "events/event_queue.h"
#include "events/event_targets.h"
#include "events/event_wait.h"
#include "events/input_state.h"
#include "menus/menu_look.h"

#include <toolbox/appleevents.h>
#include <toolbox/carbon_events.h>
#include <toolbox/clock.h>
#include <toolbox/menus.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace toolbox::events {

namespace {

// One running loop; QuitApplicationEventLoop marks the innermost.
struct LoopFrame {
    bool quit = false;
};

std::mutex loopsMutex;
std::vector<LoopFrame*> runningLoops; // innermost last
bool quitPending = false;             // asked while no loop ran

// Keeps a loop on the running stack for its scope.
struct RunningLoop {
    LoopFrame frame;
    RunningLoop() {
        std::lock_guard guard(loopsMutex);
        runningLoops.push_back(&frame);
    }
    ~RunningLoop() {
        std::lock_guard guard(loopsMutex);
        runningLoops.erase(std::find(runningLoops.begin(), runningLoops.end(), &frame));
    }
    bool QuitAsked() {
        std::lock_guard guard(loopsMutex);
        return frame.quit;
    }
    // A quit asked before the loop started ends it at once.
    bool TakePendingQuit() {
        std::lock_guard guard(loopsMutex);
        return std::exchange(quitPending, false);
    }
};

// Asks the innermost loop to end, or the next one when none runs.
void AskQuit() {
    {
        std::lock_guard guard(loopsMutex);
        if (runningLoops.empty())
            quitPending = true;
        else
            runningLoops.back()->quit = true;
    }
    Wake();
}

// The next event for the Carbon loop: the first queued one, else an Apple Event, else an update.
EventHolder TakeLoopEvent() {
    if (EventHolder queued = TakeFirst([](EventRef) { return true; })) return queued;
    if (EventHolder notice = MakeAppleEventNotice()) return notice;
    return MakeUpdateEvent();
}

// Takes and routes events until the loop is asked to quit or the deadline passes.
OSStatus RunLoop(UInt64 deadline) {
    RunningLoop loop;
    if (loop.TakePendingQuit()) return eventLoopQuitErr;
    for (;;) {
        EventHolder event;
        for (;;) { // one wait: stop for an event, a quit or the deadline
            ServiceLoop();
            if (loop.QuitAsked()) return eventLoopQuitErr;
            if ((event = TakeLoopEvent())) break;
            if (MicrosecondsNow() >= deadline) return eventLoopTimedOutErr;
            WaitForActivity(deadline);
        }
        NoteEventTaken(event.get());
        SendEventToEventTarget(event.get(), GetEventDispatcherTarget());
        if (loop.QuitAsked()) return eventLoopQuitErr;
    }
}

// True when the event is one of the listed types (all when the list is empty).
bool Listed(EventRef event, UInt32 count, const EventTypeSpec* list) {
    if (count == 0) return true;
    for (UInt32 index = 0; index < count; ++index)
        if (list[index].eventClass == event->eventClass && list[index].eventKind == event->kind) return true;
    return false;
}

// Sends a command event of the kind for the item a key equivalent chose, to the focus.
OSStatus SendMenuCommand(UInt32 kind, const toolbox::menus::KeyEquivalentMatch& match, UInt32 modifiers) {
    HICommand command;
    command.attributes = kHICommandFromMenu;
    command.commandID = match.command;
    command.menu.menuRef = match.menu;
    command.menu.menuItemIndex = match.item;
    EventHolder event = MakeEvent(kEventClassCommand, kind);
    SetParameter(event.get(), kEventParamDirectObject, typeHICommand, command);
    SetParameter(event.get(), kEventParamKeyModifiers, typeUInt32, modifiers);
    return SendEventToEventTarget(event.get(), GetUserFocusEventTarget());
}

// A key press that is a menu's key equivalent becomes its command: the update status first,
// which may enable or disable the item, then the command when the item is enabled. False when
// the key is no key equivalent.
bool CarryOutKeyEquivalent(EventRef key) {
    UInt32 modifiers = 0;
    char character = 0;
    if (!GetParameter(key, kEventParamKeyModifiers, typeUInt32, modifiers) ||
        !GetParameter(key, kEventParamKeyMacCharCodes, typeChar, character))
        return false;
    std::optional<toolbox::menus::KeyEquivalentMatch> match =
        toolbox::menus::FindKeyEquivalent(static_cast<unsigned char>(character), modifiers);
    if (!match) return false;
    SendMenuCommand(kEventCommandUpdateStatus, *match, modifiers);
    if (IsMenuItemEnabled(match->menu, match->item)) SendMenuCommand(kEventCommandProcess, *match, modifiers);
    return true;
}

} // namespace

OSStatus RouteEvent(EventRef event) {
    if (event->target != nullptr) {
        // A window's controls follow its activation before its handlers hear of it.
        if (event->eventClass == kEventClassWindow &&
            (event->kind == kEventWindowActivated || event->kind == kEventWindowDeactivated))
            toolbox::controls::FollowWindowActivation(event->target, event->kind == kEventWindowActivated);
        return SendToWindow(event->target, event);
    }
    if (event->eventClass == kEventClassKeyboard) {
        bool press = event->kind == kEventRawKeyDown || event->kind == kEventRawKeyRepeat;
        if (press && CarryOutKeyEquivalent(event)) return noErr;
        return SendEventToEventTarget(event, GetUserFocusEventTarget());
    }
    return SendEventToEventTarget(event, GetApplicationEventTarget());
}

OSStatus CarryOutMenuBarPress(EventRef press, Point where) {
    if (!toolbox::menus::MenuBarBounds()) return eventNotHandledErr; // no bar shows
    UInt32 modifiers = 0;
    GetParameter(press, kEventParamKeyModifiers, typeUInt32, modifiers);
    SInt32 chosen = MenuSelect(where);
    if (chosen == 0) return noErr;
    struct Unhighlight {
        ~Unhighlight() { HiliteMenu(0); } // also when a handler throws
    } unhighlight;
    toolbox::menus::KeyEquivalentMatch match;
    match.menuID = static_cast<MenuID>(chosen >> 16);
    match.item = static_cast<MenuItemIndex>(chosen & 0xFFFF);
    match.menu = GetMenuHandle(match.menuID);
    GetMenuItemCommandID(match.menu, match.item, &match.command);
    SendMenuCommand(kEventCommandUpdateStatus, match, modifiers);
    if (IsMenuItemEnabled(match.menu, match.item)) SendMenuCommand(kEventCommandProcess, match, modifiers);
    return noErr;
}

// The application's standard handling of an Apple Event: the Apple Event Manager runs its handler.
OSStatus HandleAppleEventNotice(EventRef event) {
    EventRecord record;
    if (!ClassicForm(event, record)) return eventNotHandledErr;
    return AEProcessAppleEvent(&record);
}

} // namespace toolbox::events

using namespace toolbox::events;

void RunApplicationEventLoop() {
    RunLoop(kNever);
}

void QuitApplicationEventLoop() {
    AskQuit();
}

OSStatus RunCurrentEventLoop(EventTimeout timeout) {
    return RunLoop(DeadlineAfterSeconds(timeout));
}

OSStatus QuitEventLoop(EventLoopRef loop) {
    if (loop != GetMainEventLoop()) return paramErr;
    AskQuit();
    return noErr;
}

OSStatus ReceiveNextEvent(UInt32 count, const EventTypeSpec* list, EventTimeout timeout, Boolean pull,
                          EventRef* event) {
    if (event == nullptr || (count > 0 && list == nullptr)) return paramErr;
    *event = nullptr;
    auto accept = [&](EventRef queued) { return Listed(queued, count, list); };
    EventHolder received = WaitForEvent(DeadlineAfterSeconds(timeout), [&] {
        if (!pull) return PeekFirst(accept);
        if (EventHolder queued = TakeFirst(accept)) return queued;
        EventHolder update = MakeUpdateEvent(); // made on demand, so only handed out when pulled
        if (update && accept(update.get())) return update;
        return EventHolder();
    });
    if (!received) return eventLoopTimedOutErr;
    if (pull) {
        NoteEventTaken(received.get());
        *event = received.release(); // the caller releases a pulled event
    } else {
        *event = received.get(); // stays the queue's: valid while it is queued
    }
    return noErr;
}

// Sends the command to the focus (the active window, then the application) now.
OSStatus ProcessHICommand(const HICommand* command) {
    if (command == nullptr) return paramErr;
    EventHolder event = MakeEvent(kEventClassCommand, kEventCommandProcess);
    SetParameter(event.get(), kEventParamDirectObject, typeHICommand, *command);
    SetParameter(event.get(), kEventParamKeyModifiers, typeUInt32, UInt32(GetCurrentKeyModifiers()));
    return SendEventToEventTarget(event.get(), GetUserFocusEventTarget());
}
