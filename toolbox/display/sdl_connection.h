// The window system's connection descriptor of an SDL window.
#pragma once

struct SDL_Window;

namespace toolbox::display {

// The X connection's descriptor, or -1 when the window is not on X (a wait then uses SDL's own).
int WindowSystemDescriptor(SDL_Window* window);

} // namespace toolbox::display
