// Control Manager: rectangles inside a window that draw themselves and take clicks,
// each with an event target of its own.
//
// Embedding. A window may have one root control (CreateRootControl; every dialog gets
// one when it is made) that covers its whole port and holds the others; a control is
// embedded in exactly one container and keeps its children in the order they were
// embedded, which is the order they draw in (containers before what they hold) and the
// reverse of the order FindControlUnderMouse tries them in (the last embedded is on
// top). Every item of a dialog has a control embedded in the dialog's root
// (GetDialogItemAsControl): a user item's is a user pane, which draws nothing itself;
// the other kinds keep their own drawing in the Dialog Manager and only have their place
// and their events here.
//
// Geometry. Bounds are in the coordinates of the owner window's port with its origin at
// (0, 0) (the window's content top-left), whatever SetOrigin did later; moving or sizing
// a control moves and sizes nothing else (not its children).
//
// Visibility and activity. A control shows when it and every container above it are
// visible; it is active when it and every container above it are active ("latent"
// activity: deactivating a container deactivates what it holds without changing their
// own flag, and activating it again brings back those that were active). When a
// control's effective activity changes it gets kEventControlActivate (9) or
// kEventControlDeactivate (10); a window becoming active or inactive (the activation
// events of windows.h) activates or deactivates its root control the same way, before
// the window's own handlers hear of it.
//
// Events. Each control's target hangs under its owner window's target: an event a
// control's handlers leave unhandled passes on to the window's handlers, then to the
// application. The events carry the control as their direct object ('----',
// typeControlRef):
//   3  kEventControlHitTest: 'mloc' (typeQDPoint, port coordinates) and 'cprt'
//      (typeControlPartCode) holding the control's own part under the point, which a
//      handler may change: kControlEditTextPart on an edit-text item, kControlButtonPart on
//      a button, kControlCheckBoxPart on a check box or radio button, kControlNoPart on
//      everything else (user panes included).
//   4  kEventControlDraw: sent with the owner window's port current; unhandled, nothing is
//      drawn (the Dialog Manager draws the items that are not user panes).
//   9, 10  activity (above).
//   13 kEventControlClick: a press of the primary button without the Control modifier;
//   12 kEventControlContextualMenuClick: a press of the secondary button, or of the
//      primary with the Control modifier. Both carry 'mloc' (global point), 'kmod',
//      'mbtn' and 'ccnt' as the mouse-down had them.
// A press in a window's content goes to the control under it first: the window's
// standard handler turns kEventWindowClickContentRgn into 12 or 13 for the control that
// FindControlUnderMouse finds, when it is active; when that control's chain leaves the
// click unhandled, or no control is there, it goes on as kEventWindowHandleContentClick.
//
// Every call checks its ControlRef against the live controls: a disposed or forged
// reference is ignored (or answers errInvalidControlRef). Disposing of a window or a
// dialog disposes of its controls.
#pragma once

#include <toolbox/carbon_events.h>
#include <toolbox/regions.h>
#include <toolbox/types.h>
#include <toolbox/windows.h>

struct ControlRecord;
struct DialogRecord;
using ControlRef = ControlRecord*;
using ControlHandle = ControlRef;
using ControlPartCode = SInt16;

// Parts a hit test answers.
enum : ControlPartCode {
    kControlNoPart = 0,
    kControlEditTextPart = 5,  // the text of an edit-text item (the I-beam's part)
    kControlButtonPart = 10,   // a push button
    kControlCheckBoxPart = 11, // a check box or radio button
};

// Features of a user pane (CreateUserPaneControl). Every control may hold others here, so the
// flag is accepted and changes nothing.
enum : UInt32 { kControlSupportsEmbedding = 1u << 1 };

// Control events (kEventClassControl, carbon_events.h).
enum : UInt32 {
    kEventControlHitTest = 3,
    kEventControlDraw = 4,
    kEventControlActivate = 9,
    kEventControlDeactivate = 10,
    kEventControlContextualMenuClick = 12,
    kEventControlClick = 13
};
inline constexpr EventParamName kEventParamControlRef = MakeFourCharCode("ctrl");
inline constexpr EventParamName kEventParamControlPart = MakeFourCharCode("cprt");
inline constexpr EventParamType typeControlRef = MakeFourCharCode("ctrl");
inline constexpr EventParamType typeControlPartCode = MakeFourCharCode("cprt"); // 2 bytes

// Results.
enum : OSStatus {
    errItemNotControl = -30560,    // the dialog has no such item
    errNoRootControl = -30590,     // the window has no root control
    errRootAlreadyExists = -30591, // CreateRootControl on a window that has one
    errInvalidControlRef = -30596  // not a live control
};

// ---- Making and disposing ----

// Makes the window's root control: its port's whole area, visible and active, with no owner
// reference. errRootAlreadyExists (and the existing root) when it has one.
TOOLBOX_API OSErr CreateRootControl(WindowRef window, ControlRef* root);
// The window's root control; errNoRootControl when it has none.
TOOLBOX_API OSErr GetRootControl(WindowRef window, ControlRef* root);
// Makes a visible, active user pane at bounds (port coordinates), embedded in the window's
// root (made first when the window has none).
TOOLBOX_API OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features,
                                           ControlRef* control);
// The control of a dialog item (see above); errItemNotControl for an item the dialog lacks.
TOOLBOX_API OSErr GetDialogItemAsControl(DialogRecord* dialog, SInt16 item, ControlRef* control);
// Disposes of the control and everything embedded in it; its handlers go with its target.
TOOLBOX_API void DisposeControl(ControlRef control);
// Moves the control (with what it holds) into another container of the same window.
TOOLBOX_API OSErr EmbedControl(ControlRef control, ControlRef container);
// True for a live control.
TOOLBOX_API Boolean IsValidControlHandle(ControlRef control);

// ---- Embedding ----

// The control's container (null for a root); errInvalidControlRef when not live.
TOOLBOX_API OSErr GetSuperControl(ControlRef control, ControlRef* container);
// How many controls are embedded directly in this one.
TOOLBOX_API OSErr CountSubControls(ControlRef control, UInt16* count);
// The index-th (from 1, in embedding order) control embedded in this one.
TOOLBOX_API OSErr GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* sub);

// ---- Geometry (port coordinates) ----

TOOLBOX_API Rect* GetControlBounds(ControlRef control, Rect* bounds);
TOOLBOX_API void SetControlBounds(ControlRef control, const Rect* bounds);
// Moves the top-left to (h, v), keeping the size.
TOOLBOX_API void MoveControl(ControlRef control, SInt16 h, SInt16 v);
// Keeps the top-left; negative sizes are taken as 0.
TOOLBOX_API void SizeControl(ControlRef control, SInt16 width, SInt16 height);

// ---- Visibility and activity ----

// Makes the control visible and draws it (when it shows: see above).
TOOLBOX_API void ShowControl(ControlRef control);
// Hides the control and invalidates its bounds in the owner window.
TOOLBOX_API void HideControl(ControlRef control);
// Sets the control's own visibility; draws (when showing) only when asked. Invalidates nothing.
TOOLBOX_API OSErr SetControlVisibility(ControlRef control, Boolean visible, Boolean draw);
// True when the control and all its containers are visible.
TOOLBOX_API Boolean IsControlVisible(ControlRef control);
TOOLBOX_API OSErr ActivateControl(ControlRef control);
TOOLBOX_API OSErr DeactivateControl(ControlRef control);
// True when the control and all its containers are active.
TOOLBOX_API Boolean IsControlActive(ControlRef control);

// ---- Reference and owner ----

TOOLBOX_API void SetControlReference(ControlRef control, SRefCon reference);
TOOLBOX_API SRefCon GetControlReference(ControlRef control);
// The window the control lives in (null for a reference that is not a live control).
TOOLBOX_API WindowRef GetControlOwner(ControlRef control);

// ---- Drawing ----

// Draws every control of the window that shows, containers first (kEventControlDraw with the
// window's port current; the current port is restored afterwards).
TOOLBOX_API void DrawControls(WindowRef window);
// Draws the control (when it shows) and what it holds, the same way.
TOOLBOX_API void Draw1Control(ControlRef control);
// Draws the controls of the window that show and meet region (port coordinates).
TOOLBOX_API void UpdateControls(WindowRef window, RgnHandle region);

// ---- Finding and events ----

// The frontmost control that shows under a point in the window's port coordinates (the root
// excluded, the deepest embedded first), with the part its hit test answers (possibly
// kControlNoPart); null and kControlNoPart when no control is there.
TOOLBOX_API ControlRef FindControlUnderMouse(Point where, WindowRef window, ControlPartCode* part);
// The control's event target (null for a reference that is not a live control).
TOOLBOX_API EventTargetRef GetControlEventTarget(ControlRef control);
TOOLBOX_API OSStatus InstallControlEventHandler(ControlRef control, EventHandlerUPP handler, UInt32 count,
                                                const EventTypeSpec* list, void* userData,
                                                EventHandlerRef* handlerRef);
