// The record behind a WindowRef, the registry of live windows and the window layer's
// internal helpers.
#pragma once

#include <toolbox/carbon_events.h>
#include <toolbox/gworld.h>
#include <toolbox/owned.h>
#include <toolbox/windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One window: where its content is, whether it shows, its title, its pixels and its state.
// Regions marked "content coordinates" are relative to the content's top-left, whatever the
// port's origin.
struct WindowRecord {
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    Rect content; // global coordinates
    bool visible = false;
    bool hilited = false;              // drawn active; changed by the activation code only
    SRefCon refCon = 0;                // GetWRefCon/SetWRefCon
    std::string title;                 // UTF-8
    std::vector<std::uint32_t> pixels; // the port's buffer: width × height ARGB
    GrafPtr port = nullptr;            // made over pixels; owned (DisposePort)
    EventTargetRef target = nullptr; // its event target, made and dropped by the event side (window_events.h)
    OwnedRegion updateRegion;        // content coordinates: what awaits redrawing
    std::vector<OwnedRegion> savedVisible; // visible regions saved by nested BeginUpdate calls
    // A custom window's shape (content coordinates); null parts keep the frame's.
    OwnedRegion customStructure, customContent, customDrag;
    bool custom = false;              // ReshapeCustomWindow answered at least one part
    bool zoomed = false;              // in its standard (zoomed-out) state
    Rect userState;                   // content rectangle to zoom back to
    bool hiddenForFullScreen = false; // hidden by BeginFullScreen, shown again by EndFullScreen
    bool surface = false;             // a display surface (the menu bar, a menu), outside the window list
    bool modified = false;            // SetWindowModified: the title shows the modified mark
    bool floatingDimmed = false;      // a floating window HiliteWindow(false) dimmed, until HiliteWindow(true)

    SInt16 Width() const { return static_cast<SInt16>(content.right - content.left); }
    SInt16 Height() const { return static_cast<SInt16>(content.bottom - content.top); }
};

namespace toolbox::windows {

// The live window of a reference, or null for anything else. Call with the display lock held.
WindowRecord* LiveWindow(WindowRef window);
// The same, taking the display lock itself.
WindowRecord* LiveWindowLocked(WindowRef window);

// The title as the frame shows it: with the modified mark when the window is modified.
std::string ShownTitle(const WindowRecord& window);

// Height of the virtual title bar of a window class.
SInt16 TitleBarHeight(WindowClass windowClass);
// Height of a window's title bar: its class's, or 0 for a custom window.
SInt16 TitleBarHeightOf(const WindowRecord& window);
// True for the classes of the floating layer.
bool IsFloating(WindowClass windowClass);

// Live windows, front first (the floating layer ahead of the others). Call with the display lock held.
std::vector<WindowRecord*>& WindowOrder();

// The active window (front visible window outside the floating layer), or null.
WindowRef ActiveWindow();
// Recomputes which window is active and hilited, and queues the activation events. Display lock held.
void UpdateActivation();
// The window's event target, or null for a reference that is not a live window.
EventTargetRef WindowEventTarget(WindowRef window);
// The frontmost visible window with a non-empty update region, or null.
WindowRef WindowNeedingUpdate();
// Adds a rectangle in content coordinates to the update region. Display lock held.
void InvalidateContent(WindowRecord& window, const Rect& area);

// The global position of a port's local (0, 0) before its origin moved: a window's content
// top-left, the global origin for other ports.
Point PortGlobalOrigin(GrafPtr port);
// A global point in a port's local coordinates.
Point GlobalToPortLocal(GrafPtr port, Point global);

// The part of the frame (or custom shape) under a global point, by the window's own geometry.
WindowDefPartCode HitTestFrame(WindowRef window, Point where);
// The rectangle of a frame box (kWindowCloseBoxRgn, kWindowZoomBoxRgn, kWindowCollapseBoxRgn,
// kWindowGrowRgn) in global coordinates; empty when the window has none. Display lock held.
Rect FrameBoxBounds(const WindowRecord& window, WindowRegionCode part);

// Places the content at bounds (move and resize; the port follows), without events. Display lock held.
OSStatus PlaceContent(WindowRecord& window, const Rect& bounds);
// Moves or sizes a window to the content bounds and then sends it kEventWindowBoundsChanging and
// kEventWindowBoundsChanged with the attributes; takes the display lock itself. A handler of 26
// may change the bounds in 'crct' before they apply.
OSStatus ChangeWindowBounds(WindowRef window, const Rect& bounds, UInt32 attributes);

} // namespace toolbox::windows
