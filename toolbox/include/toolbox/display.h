// The display: the screens of the desktop and the backend that shows windows.
//
// Two backends show windows (windows.h):
//   headless - the default. A virtual desktop whose screens and menu-bar height are
//              configured (ConfigureScreens, or OSTREL_SCREENS="1024x768,800x600" laid
//              out left to right and OSTREL_MENUBAR_HEIGHT); a flush copies the
//              window's pixels into its presented frame, which tests read back.
//   sdl      - an SDL2 window per window, showing the same port: a flush uploads the
//              port's pixels into the window's texture and presents it. The screens are
//              SDL's displays.
// The backend is chosen at the first window or device call: OSTREL_DISPLAY=headless
// (or unset) takes headless; OSTREL_DISPLAY=sdl takes sdl when a display exists
// (DISPLAY or WAYLAND_DISPLAY set) and SDL starts, otherwise headless with a note on
// standard error; OSTREL_DISPLAY=auto takes sdl whenever it can. UseBackend chooses
// explicitly and reports failure instead of falling back.
//
// The desktop picture (ReadDesktopPixels, WriteDesktopPNG) is what the whole headless
// desktop shows: the rectangle holding every screen, filled with kDesktopColor, the
// visible windows' presented pixels from the back to the front, then the menu bar and the
// open menus on top. Under the sdl backend the screen belongs to the window system, so
// these answer paramErr; take a screenshot of the display there instead.
//
// Devices: the main device (GetMainDevice, gworld.h) is the first screen and holds
// the menu bar; GetDeviceList and GetNextDevice walk every screen in order.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/types.h>
#include <toolbox/windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Device attributes that TestDeviceAttribute answers.
enum : SInt16 {
    mainScreen = 11,   // the device holds the menu bar
    screenDevice = 13, // the device is a screen
    screenActive = 15  // the screen is in use
};

// The first device (the main screen).
TOOLBOX_API GDHandle GetDeviceList();
// The device after this one, or null after the last.
TOOLBOX_API GDHandle GetNextDevice(GDHandle device);
// The device holding the largest part of the global rectangle, or null when none holds any.
TOOLBOX_API GDHandle GetMaxDevice(const Rect* globalRect);
// True when the device has the attribute.
TOOLBOX_API Boolean TestDeviceAttribute(GDHandle device, SInt16 attribute);
// Height of the menu bar along the top of the main screen, in pixels.
TOOLBOX_API SInt16 GetMBarHeight();

namespace toolbox::display {

enum class BackendKind { Headless, Sdl };

// The backend in use (choosing it from the environment when none is chosen yet).
TOOLBOX_API BackendKind CurrentBackend();
// Chooses a backend; paramErr while windows exist, errWindowNotCreated when sdl cannot start.
TOOLBOX_API OSStatus UseBackend(BackendKind kind);
// Sets the headless desktop: screens in global coordinates (the first is the main screen and
// must start at (0, 0); none may be empty) and the menu-bar height (0 to the main screen's
// height). paramErr for a bad layout or under the sdl backend, whose screens are SDL's.
TOOLBOX_API OSStatus ConfigureScreens(std::span<const Rect> screens, SInt16 menuBarHeight);
// The screens' rectangles, main screen first.
TOOLBOX_API std::vector<Rect> ScreenRects();

// Writes the window's port as a PNG file (what was drawn, flushed or not).
TOOLBOX_API OSStatus WriteWindowPNG(WindowRef window, const std::string& path);
// What the last flushes put on the screen for the window: width × height ARGB pixels, row
// by row. Under sdl they are read back from the SDL renderer.
TOOLBOX_API OSStatus ReadPresentedPixels(WindowRef window, std::vector<std::uint32_t>& pixels, SInt16& width,
                                         SInt16& height);
// The colour of the desktop picture where no window or menu lies (opaque ARGB).
inline constexpr std::uint32_t kDesktopColor = 0xFF4A5A6A;

// The headless desktop (see above) as width × height ARGB pixels, row by row; its top-left
// is the top-left of the rectangle holding every screen. paramErr under sdl.
TOOLBOX_API OSStatus ReadDesktopPixels(std::vector<std::uint32_t>& pixels, SInt16& width, SInt16& height);
// Writes the desktop picture as a PNG file; paramErr under sdl, ioErr when it cannot be written.
TOOLBOX_API OSStatus WriteDesktopPNG(const std::string& path);

// Lets the backend handle its pending window-system events (sdl: SDL_PumpEvents).
TOOLBOX_API void PumpDisplayEvents();

} // namespace toolbox::display
