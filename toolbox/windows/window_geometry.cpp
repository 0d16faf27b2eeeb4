// Where a window is and how big: moving and sizing (with the bounds-changed events),
// the bounds and areas of its parts, and its title.
#include "display/backend.h"
#include "windows/window_events.h"
#include "windows/window_record.h"

#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cstring>
#include <new>

using toolbox::display::ActiveBackend;
using toolbox::display::DisplayMutex;
using namespace toolbox::windows;

namespace {

// Gives the window a new content size: new pixels (white), the overlap kept, the port moved onto
// them with its origin unchanged; what is new needs drawing. False when memory runs out (nothing
// changes then).
bool Resize(WindowRecord& window, SInt16 width, SInt16 height) {
    std::vector<std::uint32_t> pixels;
    try {
        pixels.assign(std::size_t(width) * height, 0xFFFFFFFFu);
    } catch (const std::bad_alloc&) {
        return false;
    }
    SInt16 oldWidth = window.Width(), oldHeight = window.Height();
    int keepWidth = std::min(width, oldWidth), keepHeight = std::min(height, oldHeight);
    for (int y = 0; y < keepHeight; ++y)
        std::copy_n(window.pixels.begin() + std::ptrdiff_t(y) * oldWidth, keepWidth,
                    pixels.begin() + std::ptrdiff_t(y) * width);
    window.pixels = std::move(pixels);
    window.content.right = static_cast<SInt16>(window.content.left + width);
    window.content.bottom = static_cast<SInt16>(window.content.top + height);
    GrafPort& port = *window.port;
    port.portRect.right = static_cast<SInt16>(port.portRect.left + width);
    port.portRect.bottom = static_cast<SInt16>(port.portRect.top + height);
    port.pixMap.baseAddr = window.pixels.empty() ? nullptr : reinterpret_cast<Ptr>(window.pixels.data());
    port.pixMap.rowBytes = width * 4;
    port.pixMap.bounds = port.portRect;
    RectRgn(port.visRgn, &port.portRect);
    if (width > oldWidth) InvalidateContent(window, Rect{0, oldWidth, height, width});
    if (height > oldHeight) InvalidateContent(window, Rect{oldHeight, 0, height, width});
    return true;
}

// Bounds of the window's title bar in global coordinates: no height along the content's top for
// a class without one, and no width either for a custom window (whose shape has no title bar).
Rect TitleBarBounds(const WindowRecord& window) {
    const Rect& content = window.content;
    if (window.custom) return Rect{content.top, content.left, content.top, content.left};
    return Rect{static_cast<SInt16>(content.top - TitleBarHeightOf(window)), content.left, content.top,
                content.right};
}

// The frame's outline: the content with the title bar above it, in global coordinates.
Rect StructureRect(const WindowRecord& window) {
    Rect structure = window.content;
    structure.top = static_cast<SInt16>(structure.top - TitleBarHeightOf(window));
    return structure;
}

// The content rectangle (the port's area) in global coordinates; false for a dead window.
bool ContentRect(WindowRef window, Rect& bounds) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return false;
    bounds = record->content;
    return true;
}

// A custom region of the window in global coordinates, copied into region.
void CopyCustomRegion(const WindowRecord& window, RgnHandle custom, RgnHandle region) {
    CopyRgn(custom, region);
    OffsetRgn(region, window.content.left, window.content.top);
}

} // namespace

namespace toolbox::windows {

// Places the content at a rectangle: moves, then resizes when the size differs.
OSStatus PlaceContent(WindowRecord& window, const Rect& bounds) {
    if (bounds.right < bounds.left || bounds.bottom < bounds.top) return paramErr;
    SInt16 width = static_cast<SInt16>(bounds.right - bounds.left);
    SInt16 height = static_cast<SInt16>(bounds.bottom - bounds.top);
    if ((width != window.Width() || height != window.Height()) && !Resize(window, width, height))
        return memFullErr;
    window.content = bounds;
    ActiveBackend().Update(window);
    return noErr;
}

// 26 before (its handlers may change the bounds), the change, then 27, all without the lock held.
OSStatus ChangeWindowBounds(WindowRef window, const Rect& bounds, UInt32 attributes) {
    Rect original;
    {
        std::lock_guard guard(DisplayMutex());
        WindowRecord* record = LiveWindow(window);
        if (record == nullptr) return errInvalidWindowRef;
        original = record->content;
    }
    Rect wanted = bounds;
    if (EqualRect(&wanted, &original)) return noErr;
    auto attributesFor = [&](const Rect& target) {
        UInt32 result = attributes;
        if (target.right - target.left != original.right - original.left ||
            target.bottom - target.top != original.bottom - original.top)
            result |= kWindowBoundsChangeSizeChanged;
        if (target.left != original.left || target.top != original.top)
            result |= kWindowBoundsChangeOriginChanged;
        return result;
    };
    auto boundsChange = WindowEvents().boundsChange;
    if (boundsChange != nullptr)
        boundsChange(window, kEventWindowBoundsChanging, attributesFor(wanted), original, wanted);
    {
        std::lock_guard guard(DisplayMutex());
        WindowRecord* record = LiveWindow(window);
        if (record == nullptr) return errInvalidWindowRef;
        if (OSStatus result = PlaceContent(*record, wanted); result != noErr) return result;
    }
    if (boundsChange != nullptr)
        boundsChange(window, kEventWindowBoundsChanged, attributesFor(wanted), original, wanted);
    return noErr;
}

// Bounds of the close, zoom, collapse and grow boxes in global coordinates.
Rect FrameBoxBounds(const WindowRecord& window, WindowRegionCode part) {
    const Rect& content = window.content;
    if (part == kWindowGrowRgn) {
        if (window.custom || !(window.attributes & kWindowResizableAttribute)) return Rect{};
        return Rect{static_cast<SInt16>(content.bottom - 15), static_cast<SInt16>(content.right - 15),
                    content.bottom, content.right};
    }
    SInt16 titleBar = TitleBarHeightOf(window);
    if (titleBar == 0) return Rect{};
    WindowAttributes needed = part == kWindowCloseBoxRgn      ? kWindowCloseBoxAttribute
                              : part == kWindowCollapseBoxRgn ? kWindowCollapseBoxAttribute
                              : part == kWindowZoomBoxRgn     ? kWindowFullZoomAttribute
                                                              : kWindowNoAttributes;
    if ((window.attributes & needed) == 0) return Rect{};
    int slot = part == kWindowCloseBoxRgn ? 0 : part == kWindowCollapseBoxRgn ? 1 : 2;
    bool large = titleBar >= 22;
    SInt16 size = static_cast<SInt16>(titleBar - 8);
    SInt16 left = static_cast<SInt16>(content.left + (large ? 8 : 4) + slot * (large ? 21 : 15));
    SInt16 top = static_cast<SInt16>(content.top - titleBar + 4);
    return Rect{top, left, static_cast<SInt16>(top + size), static_cast<SInt16>(left + size)};
}

} // namespace toolbox::windows

// Moves the content's top-left to (h, v).
void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front) {
    Rect bounds;
    if (!ContentRect(window, bounds)) return;
    OffsetRect(&bounds, static_cast<SInt16>(h - bounds.left), static_cast<SInt16>(v - bounds.top));
    ChangeWindowBounds(window, bounds, 0);
    if (front) SelectWindow(window);
}

// Resizes the content, keeping its top-left.
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean) {
    Rect bounds;
    if (width < 1 || height < 1 || !ContentRect(window, bounds)) return;
    bounds.right = static_cast<SInt16>(bounds.left + width);
    bounds.bottom = static_cast<SInt16>(bounds.top + height);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return; // beyond the 16-bit plane
    ChangeWindowBounds(window, bounds, 0);
}

// Bounds of the content, the whole structure, the title bar, the drag region or a box.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode part, Rect* bounds) {
    if (bounds == nullptr) return paramErr;
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    switch (part) {
    case kWindowGlobalPortRgn:
        *bounds = record->content;
        return noErr;
    case kWindowContentRgn:
    case kWindowStructureRgn: {
        bool content = part == kWindowContentRgn;
        if ((content ? record->customContent : record->customStructure) == nullptr) {
            // A rectangle, also when empty (which a region cannot say).
            *bounds = content ? record->content : StructureRect(*record);
            return noErr;
        }
        [[fallthrough]];
    }
    case kWindowDragRgn:
    case kWindowUpdateRgn: {
        ScopedRgn area;
        if (OSStatus result = GetWindowRegion(window, part, area); result != noErr) return result;
        GetRegionBounds(area, bounds);
        return noErr;
    }
    case kWindowTitleBarRgn:
        *bounds = TitleBarBounds(*record);
        return noErr;
    case kWindowCloseBoxRgn:
    case kWindowZoomBoxRgn:
    case kWindowCollapseBoxRgn:
    case kWindowGrowRgn:
        *bounds = FrameBoxBounds(*record, part);
        return noErr;
    default:
        return errWindowRegionCodeInvalid;
    }
}

// The area of a part in global coordinates: a custom window's shape where it has one.
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode part, RgnHandle region) {
    if (region == nullptr) return paramErr;
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    switch (part) {
    case kWindowContentRgn:
        if (record->customContent != nullptr)
            CopyCustomRegion(*record, record->customContent.get(), region);
        else
            RectRgn(region, &record->content);
        return noErr;
    case kWindowStructureRgn:
        if (record->customStructure != nullptr) {
            CopyCustomRegion(*record, record->customStructure.get(), region);
        } else {
            Rect structure = StructureRect(*record);
            RectRgn(region, &structure);
        }
        return noErr;
    case kWindowDragRgn: {
        if (record->customDrag != nullptr) {
            CopyCustomRegion(*record, record->customDrag.get(), region);
            return noErr;
        }
        Rect titleBar = TitleBarBounds(*record);
        RectRgn(region, &titleBar);
        for (WindowRegionCode box : {kWindowCloseBoxRgn, kWindowCollapseBoxRgn, kWindowZoomBoxRgn}) {
            ScopedRgn boxArea;
            Rect boxBounds = FrameBoxBounds(*record, box);
            RectRgn(boxArea, &boxBounds);
            DiffRgn(region, boxArea, region);
        }
        return noErr;
    }
    case kWindowUpdateRgn:
        CopyRgn(record->updateRegion.get(), region);
        OffsetRgn(region, record->content.left, record->content.top);
        return noErr;
    case kWindowTitleBarRgn:
    case kWindowCloseBoxRgn:
    case kWindowZoomBoxRgn:
    case kWindowCollapseBoxRgn:
    case kWindowGrowRgn:
    case kWindowGlobalPortRgn: {
        Rect bounds;
        GetWindowBounds(window, part, &bounds);
        RectRgn(region, &bounds);
        return noErr;
    }
    default:
        return errWindowRegionCodeInvalid;
    }
}

// Places the content, the structure (the content follows below the title bar) or the title
// bar (which a custom window gets back with its class's frame; the content keeps its height).
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode part, const Rect* bounds) {
    if (bounds == nullptr) return paramErr;
    Rect content = *bounds;
    {
        std::lock_guard guard(DisplayMutex());
        WindowRecord* record = LiveWindow(window);
        if (record == nullptr) return errInvalidWindowRef;
        if (part == kWindowStructureRgn) {
            content.top = static_cast<SInt16>(content.top + TitleBarHeightOf(*record));
        } else if (part == kWindowTitleBarRgn) {
            if (bounds->right <= bounds->left || bounds->bottom < bounds->top) return paramErr;
            if (record->custom) {
                record->custom = false;
                record->customStructure.reset();
                record->customContent.reset();
                record->customDrag.reset();
                InvalidateContent(*record, Rect{0, 0, record->Height(), record->Width()});
            }
            content.top = static_cast<SInt16>(bounds->top + TitleBarHeightOf(*record));
            content.bottom = static_cast<SInt16>(content.top + record->Height());
        } else if (part != kWindowContentRgn) {
            return errWindowRegionCodeInvalid;
        }
    }
    if (EmptyRect(&content)) return paramErr;
    return ChangeWindowBounds(window, content, 0);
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
