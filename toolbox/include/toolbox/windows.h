// Windows: a content rectangle on the desktop with a port of its own.
//
// A window's content rectangle is in global coordinates (the main screen's
// top-left is (0, 0)); its port covers the content with local coordinates that
// start at (0, 0) until SetOrigin moves them. Windows keep their pixels whether or
// not they are shown or covered (each has its own backing store), so a port's
// visible region is always its whole area, and drawing reaches the screen only
// when QDFlushPortBuffer hands the pixels to the display backend (see display.h).
//
// The frame around the content is virtual: a title bar 22 pixels high on document
// windows, 16 on utility and floating windows, none on other classes. The
// structure bounds are the content grown by that title bar.
//
// Every call checks its WindowRef against the live windows: a disposed or forged
// reference is ignored (or answers errInvalidWindowRef).
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/regions.h>
#include <toolbox/types.h>

#include <span>

struct WindowRecord;
using WindowRef = WindowRecord*;
using WindowPtr = WindowRef;
using WindowClass = UInt32;
using WindowAttributes = UInt32;
using WindowRegionCode = UInt16;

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

// Parts of a window whose bounds GetWindowBounds answers, in global coordinates.
enum : WindowRegionCode { kWindowTitleBarRgn = 0, kWindowStructureRgn = 32, kWindowContentRgn = 33 };

// Results of the window calls.
enum : OSStatus {
    errInvalidWindowRef = -5600, // not a live window
    errWindowNotCreated = -5601, // the display backend could not make the window
    errWindowRegionCodeInvalid = -5604
};

// Makes a hidden window with the content rectangle (global coordinates, not empty) and an
// empty title; its pixels start white.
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
// Brings the window to the front of the window list.
TOOLBOX_API void SelectWindow(WindowRef window);
// The frontmost visible window, or null.
TOOLBOX_API WindowRef FrontWindow();

// Moves the content's top-left to (h, v) in global coordinates; brings it to the front when asked.
TOOLBOX_API void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front);
// Resizes the content to width × height, keeping its top-left, the port's origin and the pixels
// that stay inside (new pixels are white). Sizes below 1 are refused.
TOOLBOX_API void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean update);
// Bounds of a part of the window in global coordinates.
TOOLBOX_API OSStatus GetWindowBounds(WindowRef window, WindowRegionCode part, Rect* bounds);
// Places the content (kWindowContentRgn) or the structure (kWindowStructureRgn) at bounds.
TOOLBOX_API OSStatus SetWindowBounds(WindowRef window, WindowRegionCode part, const Rect* bounds);

// Sets the title from a length-prefixed string in the system encoding (UTF-8).
TOOLBOX_API void SetWTitle(WindowRef window, const unsigned char* title);
// The title as a length-prefixed string.
TOOLBOX_API void GetWTitle(WindowRef window, std::span<unsigned char, 256> title);

// Hands the pixels of a window's port inside region (local coordinates; null for all of
// it) to the display backend, which shows them. Ports that are not windows are ignored.
TOOLBOX_API void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);
