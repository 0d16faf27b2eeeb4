// The window system's connection behind an SDL window, so that a wait can block on its
// descriptor. Kept apart because SDL's window-manager header brings in Xlib's macros.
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

} // namespace toolbox::display
