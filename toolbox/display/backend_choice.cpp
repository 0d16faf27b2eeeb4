// Choosing the display backend: from OSTREL_DISPLAY and the presence of a display
// at first use, or explicitly.
#include "display/backend.h"
#include "display/surfaces.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace toolbox::display {

namespace {

std::unique_ptr<Backend>& ActiveSlot() {
    static std::unique_ptr<Backend> active;
    return active;
}

// True when a window system is there to open windows on.
bool DisplayExists() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
}

// Installs a backend and lays the desktop out for it.
void Install(std::unique_ptr<Backend> backend) {
    ConfigureDesktopFromEnvironment();
    std::vector<Rect> screens = backend->Screens();
    if (!screens.empty()) SetDesktopScreens(screens, -1);
    ActiveSlot() = std::move(backend);
    ReattachSurfaces();
    RefreshMenuBarSurface();
}

// The backend that the environment asks for, falling back to headless with a note.
std::unique_ptr<Backend> BackendFromEnvironment() {
    const char* setting = std::getenv("OSTREL_DISPLAY");
    std::string_view wanted = setting == nullptr ? "headless" : setting;
    if (wanted.empty() || wanted == "headless") return MakeHeadlessBackend();
    if (wanted != "sdl" && wanted != "auto") {
        std::fprintf(stderr, "ostrel: OSTREL_DISPLAY=\"%s\" is not headless, sdl or auto; using headless\n",
                     setting);
        return MakeHeadlessBackend();
    }
    if (!DisplayExists()) {
        if (wanted == "sdl")
            std::fprintf(stderr, "ostrel: no display (DISPLAY is not set); using headless\n");
        return MakeHeadlessBackend();
    }
    std::string reason;
    std::unique_ptr<Backend> sdl = MakeSdlBackend(reason);
    if (sdl != nullptr) return sdl;
    std::fprintf(stderr, "ostrel: SDL cannot open the display (%s); using headless\n", reason.c_str());
    return MakeHeadlessBackend();
}

} // namespace

// The one lock of the window and display calls.
DisplayLock& DisplayMutex() {
    static DisplayLock lock;
    return lock;
}

thread_local int DisplayLock::heldHere = 0;

// The backend in use, chosen on first use.
Backend& ActiveBackend() {
    if (ActiveSlot() == nullptr) Install(BackendFromEnvironment());
    return *ActiveSlot();
}

bool BackendInstalled() {
    return ActiveSlot() != nullptr;
}

// The kind of the backend in use.
BackendKind CurrentBackend() {
    std::lock_guard guard(DisplayMutex());
    return ActiveBackend().Kind();
}

// Switches backends while no window exists.
OSStatus UseBackend(BackendKind kind) {
    std::lock_guard guard(DisplayMutex());
    if (!toolbox::windows::WindowOrder().empty()) return paramErr;
    if (ActiveSlot() != nullptr && ActiveSlot()->Kind() == kind) return noErr;
    if (ActiveSlot() != nullptr) DetachSurfaces(); // the new backend attaches them again
    std::unique_ptr<Backend> backend;
    if (kind == BackendKind::Headless) {
        backend = MakeHeadlessBackend();
    } else {
        std::string reason;
        ActiveSlot().reset(); // an SDL backend being replaced shuts SDL down before a new one starts it
        backend = MakeSdlBackend(reason);
        if (backend == nullptr) {
            std::fprintf(stderr, "ostrel: SDL cannot open the display (%s)\n", reason.c_str());
            return errWindowNotCreated;
        }
    }
    Install(std::move(backend));
    return noErr;
}

// Lets the backend read its pending events.
void PumpDisplayEvents() {
    std::lock_guard guard(DisplayMutex());
    ActiveBackend().Pump();
}

} // namespace toolbox::display
