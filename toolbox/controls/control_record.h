// The record behind a ControlRef, the registry of live controls and the Control Manager's
// helpers for the window, dialog and event sides.
//
// Every control lives in the registry, owned there, until DisposeControl or its window goes.
// The tree (container and children) and the flags change under the registry's mutex only;
// events go out with no lock held, so a handler may call any control function, dispose of
// controls or run a loop. A control's own visible and active flags are what the program set;
// whether it shows or is active takes its containers into account (controls.h).
#pragma once

#include "dialogs/dialog_record.h"

#include <toolbox/controls.h>

#include <functional>
#include <mutex>
#include <vector>

struct ControlRecord {
    WindowRecord* owner = nullptr;        // the window it lives in; never null while live
    ControlRecord* container = nullptr;   // where it is embedded; null for a root
    std::vector<ControlRecord*> children; // embedded in it, in embedding order (drawing order)
    Rect bounds;                          // port coordinates, origin (0, 0)
    bool visible = true;                  // its own flag (ShowControl, HideControl...)
    bool active = true;                   // its own flag (ActivateControl, DeactivateControl)
    SRefCon reference = nullptr;          // SetControlReference
    ControlPartCode part =
        kControlNoPart; // what its hit test answers inside its bounds unless a handler says otherwise
    EventTargetRef target = nullptr; // under its owner window's target; dropped with the control
};

namespace toolbox::controls {

// The registry's lock; held only while the tree or the flags are read or changed.
std::mutex& ControlsMutex();
// The live control of a reference, or null. Call with ControlsMutex held.
ControlRecord* LiveControl(ControlRef control);
// The window's root control, or null. Call with ControlsMutex held.
ControlRecord* RootOf(WindowRecord* window);

// True when the control and every container above it are visible (resp. active). Lock held.
bool Shows(const ControlRecord& control);
bool EffectivelyActive(const ControlRecord& control);
// The control and everything embedded in it, containers first. Lock held.
std::vector<ControlRecord*> Subtree(ControlRecord& control);

// Makes a control at bounds in container (the root when container is null, made first when
// the window has none). Null when the window is not live.
ControlRef MakeControl(WindowRef window, ControlRef container, const Rect& bounds, ControlPartCode part);
// Makes the controls of a dialog's items, in item order, embedded in its root: user items as
// user panes, the other kinds with the part of their kind. Each item's control is stored in it.
void MakeItemControls(WindowRef window, std::vector<DialogItem>& items);
// Disposes of every control of a window that is going away.
void ForgetWindowControls(WindowRecord* window);

// The window became active (true) or inactive: its root control follows, telling the controls
// whose activity changes.
void FollowWindowActivation(WindowRef window, bool active);

// Sends a control a new event of kEventClassControl with the control as direct object; fill
// (when given) adds the event's own parameters first, read (when given) looks at them after.
OSStatus SendControlEvent(ControlRef control, UInt32 kind, const std::function<void(EventRef)>& fill = {},
                          const std::function<void(EventRef)>& read = {});

// A press in a window's content (kEventWindowClickContentRgn): offered to the control under it
// as kEventControlClick or kEventControlContextualMenuClick. True when the control's chain
// handled it.
bool OfferClickToControl(WindowRef window, EventRef click);

} // namespace toolbox::controls
