// The desktop picture: the whole headless desktop, as one picture of what shows on its
// screens (windows back to front, then the menu bar and open menus), for tests and the
// authoring program's scripted sessions.
#include "display/backend.h"
#include "display/surfaces.h"

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <algorithm>

namespace toolbox::display {

namespace {

// The rectangle holding every screen.
Rect DesktopBounds() {
    std::vector<Rect> screens = ScreenRects();
    Rect bounds = screens.front();
    for (const Rect& screen : screens)
        UnionRect(&bounds, &screen, &bounds);
    return bounds;
}

// Copies a presented frame whose top-left is at global (left, top) into the desktop, clipped.
void Paint(std::vector<std::uint32_t>& desktop, const Rect& desktopBounds,
           const std::vector<std::uint32_t>& frame, SInt16 frameWidth, SInt16 frameHeight, SInt16 left,
           SInt16 top) {
    const int desktopWidth = desktopBounds.right - desktopBounds.left;
    const int firstX = std::max<int>(left, desktopBounds.left),
              lastX = std::min<int>(left + frameWidth, desktopBounds.right);
    const int firstY = std::max<int>(top, desktopBounds.top),
              lastY = std::min<int>(top + frameHeight, desktopBounds.bottom);
    if (firstX >= lastX || firstY >= lastY || frame.size() < std::size_t(frameWidth) * frameHeight) return;
    for (int y = firstY; y < lastY; ++y)
        std::copy_n(frame.begin() + std::ptrdiff_t(y - top) * frameWidth + (firstX - left), lastX - firstX,
                    desktop.begin() + std::ptrdiff_t(y - desktopBounds.top) * desktopWidth +
                        (firstX - desktopBounds.left));
}

} // namespace

// The desktop's colour, then every shown layer back to front, clipped to the screens' rectangle.
OSStatus ReadDesktopPixels(std::vector<std::uint32_t>& pixels, SInt16& width, SInt16& height) {
    std::lock_guard guard(DisplayMutex());
    if (ActiveBackend().Kind() != BackendKind::Headless) return paramErr;
    const Rect bounds = DesktopBounds();
    width = static_cast<SInt16>(bounds.right - bounds.left);
    height = static_cast<SInt16>(bounds.bottom - bounds.top);
    pixels.assign(std::size_t(width) * height, kDesktopColor);
    std::vector<WindowRecord*> layers;
    const std::vector<WindowRecord*>& windows = toolbox::windows::WindowOrder(); // front first
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        if ((*window)->visible) layers.push_back(*window);
    for (WindowRecord* surface : ShownSurfaces())
        layers.push_back(surface);
    std::vector<std::uint32_t> frame;
    for (WindowRecord* layer : layers) {
        SInt16 frameWidth = 0, frameHeight = 0;
        if (ActiveBackend().ReadPresented(*layer, frame, frameWidth, frameHeight) != noErr) continue;
        Paint(pixels, bounds, frame, frameWidth, frameHeight, layer->content.left, layer->content.top);
    }
    return noErr;
}

// The desktop picture through a port over its pixels and the port's PNG writer.
OSStatus WriteDesktopPNG(const std::string& path) {
    std::vector<std::uint32_t> pixels;
    SInt16 width = 0, height = 0;
    if (OSStatus status = ReadDesktopPixels(pixels, width, height); status != noErr) return status;
    GrafPtr port = nullptr;
    if (NewPortForPixels(&port, pixels.data(), width * 4, width, height) != noErr) return memFullErr;
    OSErr status = WritePortPNG(port, path);
    DisposePort(port);
    return status;
}

} // namespace toolbox::display
