// What the toolbox asks of the window system behind an SDL window directly: its
// connection's descriptor, and its title in UTF-8.
#pragma once

#include <string>

struct SDL_Window;

namespace toolbox::display {

// The X connection's descriptor, or -1 when the window is not on X (a wait then uses SDL's own).
int WindowSystemDescriptor(SDL_Window* window);

// Sets the window's title (UTF-8). On X it sets the properties that carry it, WM_NAME and
// _NET_WM_NAME, as UTF8_STRING itself: SDL converts the title through the C library's
// locale, which under the C locale garbles WM_NAME and leaves _NET_WM_NAME empty for any
// character outside ASCII. Elsewhere SDL sets it.
void SetWindowTitle(SDL_Window* window, const std::string& title);

} // namespace toolbox::display
