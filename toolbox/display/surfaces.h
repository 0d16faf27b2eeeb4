// Surfaces: what the desktop shows outside the window list, above every window: the menu
// bar and the open menus.
//
// A surface is a window record of its own (pixels, a port over them, its backend side)
// that no window call sees: it is never in WindowOrder, so GetWindowList, FindWindow and
// the window events pass it by. Under sdl its backend side is a borderless window kept
// above the others; headless it is a frame the desktop picture paints last. Surfaces show
// in the order they were made, the menu bar first.
//
// The menu bar's surface belongs to the display: it spans the main screen's top,
// GetMBarHeight() tall, and follows every screen change (hidden while the height is 0).
// Its pixels come from the painter the Menu Manager installs (SetMenuBarPainter); the
// painter runs with the display lock held and must not wait on a lock that is held while
// display calls are made.
#pragma once

#include "windows/window_record.h"

#include <toolbox/types.h>

#include <memory>
#include <vector>

namespace toolbox::display {

class Surface {
  public:
    // A hidden surface over the global rectangle; null when it cannot be made.
    static std::unique_ptr<Surface> Make(const Rect& bounds);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The port to draw in: local (0, 0) is the surface's top-left.
    GrafPtr Port() const { return record->port; }
    // Global bounds.
    const Rect& Bounds() const { return record->content; }
    // Shows the surface with what its port holds now.
    void Present();
    void Hide();

  private:
    Surface() = default;
    std::unique_ptr<WindowRecord> record;
};

// Draws the bar into port (width × height pixels); run with the display lock held.
using MenuBarPainter = void (*)(GrafPtr port, SInt16 width, SInt16 height);
// Installs the bar's painter and redraws the bar.
void SetMenuBarPainter(MenuBarPainter painter);
// Redraws the bar (made, moved, or hidden as the main screen and height say); display lock held.
void RefreshMenuBarSurface();
// Shown surfaces, back to front; display lock held.
std::vector<WindowRecord*> ShownSurfaces();
// Moves every surface's backend side to a new backend: Detach before, Reattach after.
void DetachSurfaces();
void ReattachSurfaces();

} // namespace toolbox::display
