// BeginFullScreen and EndFullScreen over the desktop's screens.
#include "display/backend.h"
#include "events/screen_changes.h"
#include "windows/window_record.h"

#include <toolbox/display.h>
#include <toolbox/fullscreen.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

using toolbox::display::DisplayMutex;

namespace {

// What EndFullScreen puts back.
struct FullScreenState {
    // Taken from the device's place in GetDeviceList, so that list and ScreenRects() have to name
    // the screens in the same order.
    std::size_t screen = 0; // index of the screen among ScreenRects()
    Rect previousBounds;    // its rectangle before
    SInt16 previousMenuBarHeight = 0;
    // True only for screen 0 begun without fullScreenDontChangeMenuBar. EndFullScreen puts
    // previousMenuBarHeight back only when this is set.
    bool menuBarHidden = false;
    std::vector<WindowRef> hiddenWindows; // hidden for the full screen, shown again at the end
    WindowRef window = nullptr;           // the window made for it, disposed at the end
};

// Guards liveStates, the restore pointers handed out and not yet ended. EndFullScreen looks a
// caller's pointer up there before it dereferences it.
std::mutex statesMutex;
std::set<FullScreenState*> liveStates;

// Sets one screen's rectangle and the menu-bar height (-1 keeps it), as a screen change.
void SetScreen(std::size_t screen, const Rect& bounds, SInt16 menuBarHeight) {
    toolbox::events::ChangeScreensAndNotify([&] {
        // Held over both the read of the list and the write back, so no change made under the same
        // mutex can fall between them and be lost.
        std::lock_guard guard(DisplayMutex());
        std::vector<Rect> screens = toolbox::display::ScreenRects();
        // An index past the end leaves the rectangles alone, but the menu-bar height below still
        // applies.
        if (screen < screens.size()) screens[screen] = bounds;
        toolbox::display::SetDesktopScreens(screens, menuBarHeight);
    });
}

// The index of a device among the screens, or 0 (the main one) for null or an unknown device.
std::size_t ScreenIndexOf(GDHandle device) {
    std::size_t index = 0;
    for (GDHandle each = GetDeviceList(); each != nullptr; each = GetNextDevice(each), ++index)
        if (each == device) return index;
    return 0;
}

} // namespace

OSErr BeginFullScreen(Ptr* restoreState, GDHandle device, SInt16* desiredWidth, SInt16* desiredHeight,
                      WindowRef* newWindow, RGBColor*, long flags) {
    std::size_t screen = ScreenIndexOf(device);
    std::vector<Rect> screens = toolbox::display::ScreenRects();
    if (screen >= screens.size()) return paramErr;
    Rect bounds = screens[screen];
    // A null or non-positive request means the screen's own size: on a screen 1024 wide, a request
    // of 0 gives 1024, which is also written back to the caller.
    SInt16 width = desiredWidth != nullptr && *desiredWidth > 0
                       ? *desiredWidth
                       : static_cast<SInt16>(bounds.right - bounds.left);
    SInt16 height = desiredHeight != nullptr && *desiredHeight > 0
                        ? *desiredHeight
                        : static_cast<SInt16>(bounds.bottom - bounds.top);
    if (desiredWidth != nullptr) *desiredWidth = width;
    if (desiredHeight != nullptr) *desiredHeight = height;
    // Preflight ends here, with the sizes answered and nothing changed, which is why restoreState
    // is checked only afterwards.
    if (flags & fullScreenPreflightSize) return noErr;
    if (restoreState == nullptr) return paramErr;
    auto state = std::make_unique<FullScreenState>();
    state->screen = screen;
    state->previousBounds = bounds;
    state->previousMenuBarHeight = GetMBarHeight();
    state->menuBarHidden = screen == 0 && !(flags & fullScreenDontChangeMenuBar);
    // The top-left corner stays put: 800 by 600 on a screen at left 1024, top 0 becomes top 0,
    // left 1024, bottom 600, right 1824.
    Rect switched{bounds.top, bounds.left, static_cast<SInt16>(bounds.top + height),
                  static_cast<SInt16>(bounds.left + width)};
    SetScreen(screen, switched, state->menuBarHidden ? 0 : -1);
    for (WindowRef window = GetWindowList(); window != nullptr; window = GetNextWindow(window)) {
        WindowAttributes attributes = 0;
        GetWindowAttributes(window, &attributes);
        // Windows already invisible are not recorded, so EndFullScreen does not show what the
        // program itself had hidden.
        if ((attributes & kWindowHideOnFullScreenAttribute) && IsWindowVisible(window)) {
            state->hiddenWindows.push_back(window);
            HideWindow(window);
        }
    }
    if (newWindow != nullptr) {
        *newWindow = nullptr;
        // Made after the loop above, so the scan cannot hide it.
        if (OSStatus result = CreateNewWindow(kPlainWindowClass, 0, &switched, &state->window);
            result == noErr) {
            ShowWindow(state->window);
            *newWindow = state->window;
        }
    }
    std::lock_guard guard(statesMutex);
    // Inserted before release(), so the unique_ptr still frees the state if the insertion throws.
    liveStates.insert(state.get());
    *restoreState = reinterpret_cast<Ptr>(state.release());
    return noErr;
}

OSErr EndFullScreen(Ptr restoreState, long) {
    auto* state = reinterpret_cast<FullScreenState*>(restoreState);
    {
        std::lock_guard guard(statesMutex);
        // Only the pointer's value is compared, so an unknown pointer, or one already ended, gets
        // paramErr without being read. The lock ends with this block, before any window or screen
        // changes.
        if (liveStates.erase(state) == 0) return paramErr;
    }
    std::unique_ptr<FullScreenState> owned(state);
    DisposeWindow(state->window);
    SetScreen(state->screen, state->previousBounds, state->menuBarHidden ? state->previousMenuBarHeight : -1);
    for (WindowRef window : state->hiddenWindows)
        ShowWindow(window); // a window disposed meanwhile is ignored
    return noErr;
}
