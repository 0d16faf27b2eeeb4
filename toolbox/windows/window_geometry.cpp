// Where a window is and how big: moving, sizing, the bounds of its parts, and its
// title.
#include "display/backend.h"
#include "windows/window_record.h"

#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cstring>
#include <new>

using toolbox::display::ActiveBackend;
using toolbox::display::DisplayMutex;
using toolbox::windows::LiveWindow;
using toolbox::windows::TitleBarHeight;

namespace {

// Gives the window a new content size: new pixels (white), the overlap kept, the port moved onto
// them with its origin unchanged. False when memory runs out (nothing changes then).
bool Resize(WindowRecord& window, SInt16 width, SInt16 height) {
    std::vector<std::uint32_t> pixels;
    try {
        pixels.assign(std::size_t(width) * height, 0xFFFFFFFFu);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int keepWidth = std::min(width, window.Width()), keepHeight = std::min(height, window.Height());
    for (int y = 0; y < keepHeight; ++y)
        std::copy_n(window.pixels.begin() + std::ptrdiff_t(y) * window.Width(), keepWidth,
                    pixels.begin() + std::ptrdiff_t(y) * width);
    window.pixels = std::move(pixels);
    window.content.right = static_cast<SInt16>(window.content.left + width);
    window.content.bottom = static_cast<SInt16>(window.content.top + height);
    GrafPort& port = *window.port;
    port.portRect.right = static_cast<SInt16>(port.portRect.left + width);
    port.portRect.bottom = static_cast<SInt16>(port.portRect.top + height);
    port.pixMap.baseAddr = reinterpret_cast<Ptr>(window.pixels.data());
    port.pixMap.rowBytes = width * 4;
    port.pixMap.bounds = port.portRect;
    RectRgn(port.visRgn, &port.portRect);
    return true;
}

// Places the content at a rectangle: moves, then resizes when the size differs.
OSStatus PlaceContent(WindowRecord& window, const Rect& bounds) {
    if (EmptyRect(&bounds)) return paramErr;
    SInt16 width = static_cast<SInt16>(bounds.right - bounds.left);
    SInt16 height = static_cast<SInt16>(bounds.bottom - bounds.top);
    if ((width != window.Width() || height != window.Height()) && !Resize(window, width, height))
        return memFullErr;
    window.content = bounds;
    ActiveBackend().Update(window);
    return noErr;
}

} // namespace

// Moves the content's top-left to (h, v).
void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    Rect bounds = record->content;
    OffsetRect(&bounds, static_cast<SInt16>(h - bounds.left), static_cast<SInt16>(v - bounds.top));
    PlaceContent(*record, bounds);
    if (front) SelectWindow(window);
}

// Resizes the content, keeping its top-left.
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr || width < 1 || height < 1) return;
    Rect bounds = record->content;
    bounds.right = static_cast<SInt16>(bounds.left + width);
    bounds.bottom = static_cast<SInt16>(bounds.top + height);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return; // beyond the 16-bit plane
    PlaceContent(*record, bounds);
}

// Bounds of the content, the whole structure or the title bar.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode part, Rect* bounds) {
    if (bounds == nullptr) return paramErr;
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    SInt16 titleBar = TitleBarHeight(record->windowClass);
    Rect content = record->content;
    switch (part) {
    case kWindowContentRgn:
        *bounds = content;
        return noErr;
    case kWindowStructureRgn:
        *bounds =
            Rect{static_cast<SInt16>(content.top - titleBar), content.left, content.bottom, content.right};
        return noErr;
    case kWindowTitleBarRgn:
        *bounds = Rect{static_cast<SInt16>(content.top - titleBar), content.left, content.top, content.right};
        return noErr;
    default:
        return errWindowRegionCodeInvalid;
    }
}

// Places the content, or the structure (the content follows below the title bar).
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode part, const Rect* bounds) {
    if (bounds == nullptr) return paramErr;
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    Rect content = *bounds;
    if (part == kWindowStructureRgn)
        content.top = static_cast<SInt16>(content.top + TitleBarHeight(record->windowClass));
    else if (part != kWindowContentRgn)
        return errWindowRegionCodeInvalid;
    return PlaceContent(*record, content);
}

// Sets the title from a length-prefixed string.
void SetWTitle(WindowRef window, const unsigned char* title) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    record->title =
        title == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(title + 1), title[0]);
    ActiveBackend().Update(*record);
}

// The title as a length-prefixed string.
void GetWTitle(WindowRef window, std::span<unsigned char, 256> title) {
    std::lock_guard guard(DisplayMutex());
    title[0] = 0;
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    std::size_t length = std::min<std::size_t>(record->title.size(), 255);
    std::memcpy(title.data() + 1, record->title.data(), length);
    title[0] = static_cast<unsigned char>(length);
}
