// The window system behind an SDL window: its connection, so that a wait can block on its
// descriptor, and its title. Kept apart because SDL's window-manager header brings in
// Xlib's macros.
#include "display/sdl_connection.h"

#include <SDL_syswm.h>

namespace toolbox::display {

int WindowSystemDescriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

void SetWindowTitle(SDL_Window* window, const std::string& title) {
    if (window == nullptr) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display != nullptr) {
        // Not through SDL on X: its conversion also leaks the text it could not convert.
        Display* display = info.info.x11.display;
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
        const int length = static_cast<int>(title.size());
        for (const char* property : {"WM_NAME", "_NET_WM_NAME"})
            XChangeProperty(display, info.info.x11.window, XInternAtom(display, property, False), utf8, 8,
                            PropModeReplace, bytes, length);
        XFlush(display);
        return;
    }
#endif
    SDL_SetWindowTitle(window, title.c_str());
}

} // namespace toolbox::display
