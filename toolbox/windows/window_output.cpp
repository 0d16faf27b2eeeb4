// Getting a window's pixels out: flushing them to the display backend, PNG
// snapshots, and reading back what the screen shows.
#include "display/backend.h"
#include "windows/window_record.h"

#include <toolbox/quickdraw.h>

using toolbox::display::ActiveBackend;
using toolbox::display::DisplayMutex;
using toolbox::windows::LiveWindow;

// Presents the window pixels under region (local coordinates; null for the whole port).
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
    if (port == nullptr) return;
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(GetWindowFromPort(port));
    if (record == nullptr) return;
    ScopedRgn area;
    if (area.get() == nullptr) return;
    RectRgn(area, &port->portRect);
    if (region != nullptr) SectRgn(area, region, area);
    // Local to pixel coordinates of the content.
    OffsetRgn(area, static_cast<SInt16>(-port->portRect.left), static_cast<SInt16>(-port->portRect.top));
    std::vector<Rect> rects = GetRegionRects(area);
    if (!rects.empty()) ActiveBackend().Present(*record, rects);
}

namespace toolbox::display {

// Writes the window's port as a PNG file.
OSStatus WriteWindowPNG(WindowRef window, const std::string& path) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    return WritePortPNG(record->port, path);
}

// What the backend shows for the window.
OSStatus ReadPresentedPixels(WindowRef window, std::vector<std::uint32_t>& pixels, SInt16& width,
                             SInt16& height) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    return ActiveBackend().ReadPresented(*record, pixels, width, height);
}

} // namespace toolbox::display
