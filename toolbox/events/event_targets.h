// Event targets and their handler stacks, and the dispatch that runs a chain of
// handlers with no toolbox lock held.
#pragma once

#include "events/event_object.h"

#include <functional>
#include <memory>

namespace toolbox::events {

// The standard handler a target has at the bottom of its stack.
enum class StandardHandler { None, Application, Window };

// Makes the target of a new window, with the standard window handler when asked.
EventTargetRef MakeWindowTarget(WindowRecord* window, bool standardHandler);
// Makes a target whose events pass on to parent (a control's, under its window's); null when
// parent is not a live target.
EventTargetRef MakeChildTarget(EventTargetRef parent);
// Forgets a window's (or a child's) target; a dispatch in progress finishes with what it had.
void DisposeWindowTarget(EventTargetRef target);

// The standard handlers (standard_app_handler.cpp, standard_window_handler.cpp).
OSStatus RunStandardApplicationHandler(EventHandlerCallRef call, EventRef event);
OSStatus RunStandardWindowHandler(EventHandlerCallRef call, EventRef event, WindowRecord* window);

// Sends a new event of a window class and kind to the window; for the helpers that build
// their parameters first, see SendToWindow below.
OSStatus SendToWindow(WindowRecord* window, EventRef event);

// Sends an event the loop took from the queue where it belongs (event_loop.cpp): window
// events to their window, keys to the focus after the key-equivalent matcher, the rest to
// the application.
OSStatus RouteEvent(EventRef event);
// Hands an Apple Event notice to the Apple Event Manager (the application's standard handling).
OSStatus HandleAppleEventNotice(EventRef event);
// A press in the menu bar: MenuSelect from its point, and the chosen item carried out as its
// key equivalent would be (update status, then the command when the item is still enabled).
OSStatus CarryOutMenuBarPress(EventRef press, Point where);

// Sends a window its update event now (kEventWindowUpdate), for loops that take updates
// themselves but leave other windows' to their handlers.
OSStatus DispatchWindowUpdate(WindowRecord* window);
// For such a loop's update event about updated: draws own (its port current between
// BeginUpdate and EndUpdate, then flushed) when updated is own, else dispatches the update.
void DrawOwnUpdate(WindowRecord* own, WindowRecord* updated, const std::function<void()>& draw);

// Installs the hooks through which the Window Manager makes and drops window targets and
// sends or queues window events (windows/window_events.h). Both event_targets.cpp and
// event_queue.cpp call it while the program loads, so a program linking the static
// toolbox has the hooks whichever of the two it uses first; a second call changes nothing.
void InstallWindowEventHooks();

// The event being dispatched on this thread (innermost), or null.
EventRef CurrentDispatchedEvent();

} // namespace toolbox::events
