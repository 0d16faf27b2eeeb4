// What the Window Manager tells a window's handlers, through hooks the event side installs
// at start-up (events/event_targets.cpp). The windows side knows nothing of event objects,
// targets or the queue, so the call runs one way, from the events side into windows.
//
// Until hooks are installed (a program linking the toolbox without its event side) a
// window has no target, nothing is queued and every question goes unanswered.
#pragma once

#include <toolbox/carbon_events.h>
#include <toolbox/regions.h>
#include <toolbox/windows.h>

struct WindowRecord;

namespace toolbox::windows {

struct WindowEventHooks {
    // The event target of a new window, with the standard window handler when asked.
    EventTargetRef (*makeTarget)(WindowRecord* window, bool standardHandler) = nullptr;
    // A window being disposed of: its queued events and its target are dropped.
    void (*forget)(WindowRecord* window) = nullptr;
    // Queues kEventWindowActivated (active) or kEventWindowDeactivated for the window.
    void (*queueActivation)(WindowRecord* window, bool active) = nullptr;
    // Sends kEventWindowGetRegion for code, the handlers filling region; their status.
    OSStatus (*askRegion)(WindowRecord* window, WindowRegionCode code, RgnHandle region) = nullptr;
    // Sends kEventWindowBoundsChanging or kEventWindowBoundsChanged (kind) with the
    // original and current bounds; a handler of the first may change current.
    OSStatus (*boundsChange)(WindowRecord* window, UInt32 kind, UInt32 attributes, const Rect& original,
                             Rect& current) = nullptr;
    // Gives the window's target the standard window handler, or takes it away.
    void (*setStandardHandler)(WindowRecord* window, bool standardHandler) = nullptr;
};

// Installs the hooks (the event side, once, at start-up).
void SetWindowEventHooks(const WindowEventHooks& hooks);
// The installed hooks; each may be null.
const WindowEventHooks& WindowEvents();

} // namespace toolbox::windows
