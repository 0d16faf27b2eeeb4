// Windows: a content rectangle on the desktop with a port of its own, a frame with
// boxes, an order with a floating layer, an update region and an event target.
//
// A window's content rectangle is in global coordinates (the main screen's
// top-left is (0, 0)); its port covers the content with local coordinates that
// start at (0, 0) until SetOrigin moves them. Windows keep their pixels whether or
// not they are shown or covered (each has its own backing store), and drawing reaches
// the screen only when QDFlushPortBuffer hands the pixels to the display backend (see
// display.h). The visible region is the whole port except between BeginUpdate and
// EndUpdate, which narrow it to what needs redrawing.
//
// The frame around the content is virtual: a title bar 22 pixels high on document
// windows, 16 on utility and floating windows, none on other classes. In the title
// bar, from the left, sit the close box, the collapse box and the zoom box (each when
// its attribute asks for it; 14 pixels square on document windows, 8 on the others,
// 4 pixels below the bar's top, 8 then every 21 pixels from the left on document
// windows, 4 then every 15 on the others); a resizable window has its grow box in the
// content's bottom-right 15 × 15 pixels. The rest of the title bar is the drag region.
// A custom window (ReshapeCustomWindow) has no frame: its structure, content and drag
// regions are what its handlers answered (relative to the content's top-left).
//
// Order and activation. Floating and utility windows form a layer in front of all
// others. The active window is the frontmost visible window of the other layer: it is
// hilited and gets kEventWindowActivated (activateEvt) when it becomes active and
// kEventWindowDeactivated when another one takes its place, which happens on
// SelectWindow, ShowWindow, HideWindow and DisposeWindow. Visible floating windows are
// always hilited.
//
// Updates. Showing a window, growing it and InvalWindowRect/InvalWindowRgn add to its
// update region (content coordinates); a loop that finds the queue empty answers an
// update event for the frontmost visible window whose update region is not empty.
// BeginUpdate takes the region over and limits drawing to it; EndUpdate lifts the limit.
//
// Events. Moving or sizing a window sends it kEventWindowBoundsChanging (whose handlers
// may change the bounds) before the change and kEventWindowBoundsChanged after it
// (carbon_events.h), with no toolbox lock held. Made with kWindowStandardHandlerAttribute, a window has the
// standard window handler (clicks, drags, resizes, close and zoom boxes, updates).
//
// Every call checks its WindowRef against the live windows: a disposed or forged
// reference is ignored (or answers errInvalidWindowRef).
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/regions.h>
#include <toolbox/types.h>

#include <cstdint>
#include <span>

struct WindowRecord;
using WindowRef = WindowRecord*;
using WindowPtr = WindowRef;
using WindowClass = UInt32;
using WindowAttributes = UInt32;
using WindowRegionCode = UInt16;
using WindowPartCode = SInt16;
using WindowDefPartCode = SInt16;
using SRefCon = void*; // a reference constant: whatever the program keeps there

// Window classes that the natives make.
enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kPlainWindowClass = 13
};

// Window attributes.
enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowStandardDocumentAttributes = 0x1F,
    kWindowStandardHandlerAttribute = 1u << 25,
    kWindowHideOnFullScreenAttribute = 1u << 26,
    kWindowLiveResizeAttribute = 1u << 28 // the content follows a resize as it happens (it always does here)
};

// Parts of a window whose bounds GetWindowBounds and whose area GetWindowRegion answer, in global
// coordinates.
enum : WindowRegionCode {
    kWindowTitleBarRgn = 0,
    kWindowCloseBoxRgn = 2,
    kWindowZoomBoxRgn = 3,
    kWindowDragRgn = 5,
    kWindowGrowRgn = 6,
    kWindowCollapseBoxRgn = 7,
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowUpdateRgn = 34,
    kWindowGlobalPortRgn = 40 // the port's area (the content rectangle) in global coordinates
};

// What FindWindow finds under a point.
enum : WindowPartCode {
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
    inCollapseBox = 11,
    inStructure = 15
};

// The parts a window's hit test (kEventWindowHitTest) answers.
enum : WindowDefPartCode {
    wNoHit = 0,
    wInContent = 1,
    wInDrag = 2,
    wInGrow = 3,
    wInGoAway = 4,
    wInZoomIn = 5,
    wInZoomOut = 6,
    wInCollapseBox = 9,
    wInStructure = 12
};

// Results of the window calls.
enum : OSStatus {
    errInvalidWindowRef = -5600, // not a live window
    errWindowNotCreated = -5601, // the display backend could not make the window
    errWindowRegionCodeInvalid = -30593
};

// Makes a hidden window with the content rectangle (global coordinates; it may be empty, as
// (0, 0, 0, 0) is when a program measures the frame) and an empty title; its pixels start white.
TOOLBOX_API OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                                     const Rect* contentBounds, WindowRef* window);
// Releases the window and its port; a port of it that is current stops being current.
TOOLBOX_API void DisposeWindow(WindowRef window);
// The window's port (null for a reference that is not a live window).
TOOLBOX_API CGrafPtr GetWindowPort(WindowRef window);
// The window whose port this is, or null.
TOOLBOX_API WindowRef GetWindowFromPort(CGrafPtr port);

TOOLBOX_API void ShowWindow(WindowRef window);
TOOLBOX_API void HideWindow(WindowRef window);
TOOLBOX_API Boolean IsWindowVisible(WindowRef window);
// Brings the window to the front of its layer and makes it the active window when it can be.
TOOLBOX_API void SelectWindow(WindowRef window);
// The frontmost visible window (floating ones included), or null.
TOOLBOX_API WindowRef FrontWindow();
// The frontmost visible window that is not floating, or null.
TOOLBOX_API WindowRef FrontNonFloatingWindow();
// The first window of the window list (front to back, hidden ones included), or null.
TOOLBOX_API WindowRef GetWindowList();
// The window after this one in the list, or null.
TOOLBOX_API WindowRef GetNextWindow(WindowRef window);
// True when the window is drawn active (the active window, or a visible floating one).
TOOLBOX_API Boolean IsWindowHilited(WindowRef window);
// True when the window is the active window.
TOOLBOX_API Boolean IsWindowActive(WindowRef window);
TOOLBOX_API WindowClass GetWindowClassOf(WindowRef window);
TOOLBOX_API OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes);
// Sets the attributes in setThese, then clears those in clearThese (the close, zoom, collapse
// and grow boxes follow at once; kWindowStandardHandlerAttribute set gives the window its
// standard handler, cleared takes it away).
TOOLBOX_API OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese,
                                            WindowAttributes clearThese);
// The frame's width on each side of the content: top is the title bar's height, the other
// sides are 0 (the frame has no borders).
TOOLBOX_API OSStatus GetWindowStructureWidths(WindowRef window, Rect* widths);
// Draws the window as active (true) or inactive whatever its place. A floating window keeps
// that until the next HiliteWindow; another one until the active window next changes.
TOOLBOX_API void HiliteWindow(WindowRef window, Boolean hilited);
// The modified mark: a modified window's title is drawn with a bullet and a space before it
// ("\u2022 "); GetWTitle answers the title without the mark.
TOOLBOX_API OSStatus SetWindowModified(WindowRef window, Boolean modified);
TOOLBOX_API Boolean IsWindowModified(WindowRef window);
// The window's port rectangle (local coordinates); bounds is answered.
TOOLBOX_API Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);
// Makes the window's port the current port (nothing for a reference that is not a live window).
TOOLBOX_API void SetPortWindowPort(WindowRef window);
TOOLBOX_API SRefCon GetWRefCon(WindowRef window);
TOOLBOX_API void SetWRefCon(WindowRef window, SRefCon refCon);
// The window part under a global point and the window it belongs to (null on the desk or menu bar).
TOOLBOX_API WindowPartCode FindWindow(Point where, WindowRef* window);

// Moves the content's top-left to (h, v) in global coordinates; brings it to the front when asked.
TOOLBOX_API void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front);
// Resizes the content to width × height, keeping its top-left, the port's origin and the pixels
// that stay inside (new pixels are white). Sizes below 1 are refused.
TOOLBOX_API void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean update);
// Bounds of a part of the window in global coordinates (empty for a part it lacks).
TOOLBOX_API OSStatus GetWindowBounds(WindowRef window, WindowRegionCode part, Rect* bounds);
// The area of a part of the window in global coordinates.
TOOLBOX_API OSStatus GetWindowRegion(WindowRef window, WindowRegionCode part, RgnHandle region);
// Places the content (kWindowContentRgn) or the structure (kWindowStructureRgn) at bounds, or
// the title bar (kWindowTitleBarRgn) along bounds' top-left and width: a custom window gets its
// class's frame back, the content following below the bar with its height unchanged.
TOOLBOX_API OSStatus SetWindowBounds(WindowRef window, WindowRegionCode part, const Rect* bounds);

// Sets the title from a length-prefixed string in the system encoding (UTF-8).
TOOLBOX_API void SetWTitle(WindowRef window, const unsigned char* title);
// The title as a length-prefixed string.
TOOLBOX_API void GetWTitle(WindowRef window, std::span<unsigned char, 256> title);

// ---- Updates ----

// Adds a rectangle or region (the port's local coordinates) to the update region.
TOOLBOX_API OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
TOOLBOX_API OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
// Takes a rectangle or region (local coordinates) out of the update region.
TOOLBOX_API OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);
TOOLBOX_API OSStatus ValidWindowRgn(WindowRef window, RgnHandle region);
// Limits the port's visible region to the update region and empties the latter; pairs with
// EndUpdate, which restores the visible region. Pairs may nest.
TOOLBOX_API void BeginUpdate(WindowRef window);
TOOLBOX_API void EndUpdate(WindowRef window);

// ---- Custom shapes ----

// Asks the window's handlers for its structure (32), content (33) and drag (5) regions with
// kEventWindowGetRegion, relative to the content's top-left; what they answer replaces the
// frame (a code no handler answers keeps the frame's part, and a window whose handlers answer
// none is an ordinary window again).
TOOLBOX_API OSStatus ReshapeCustomWindow(WindowRef window);

// ---- Coordinates (QuickDraw, for the current port) ----

// Global to the current port's local coordinates, and back. For a port that is not a window the
// content's top-left is the global origin.
TOOLBOX_API void GlobalToLocal(Point* point);
TOOLBOX_API void LocalToGlobal(Point* point);

// Hands the pixels of a window's port inside region (local coordinates; null for all of
// it) to the display backend, which shows them. Ports that are not windows are ignored.
TOOLBOX_API void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);
