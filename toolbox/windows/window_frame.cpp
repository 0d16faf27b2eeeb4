// The frame's hit test, FindWindow, custom shapes asked of the window's handlers, and
// the conversion between global and local coordinates.
#include "display/backend.h"
#include "windows/window_events.h"
#include "windows/window_record.h"

#include <toolbox/display.h>
#include <toolbox/quickdraw.h>

using toolbox::display::DisplayMutex;

namespace toolbox::windows {

namespace {

// True when the global point lies in a window region given in content coordinates.
bool InCustom(const WindowRecord& window, const OwnedRegion& region, Point where) {
    // A part the handlers did not supply contains no point.
    if (region == nullptr) return false;
    // With the content's top-left at v 100, h 50, the global point v 130, h 70 becomes v 30, h 20.
    // Regions kept this way need no change when the window moves.
    Point local{static_cast<SInt16>(where.v - window.content.top),
                static_cast<SInt16>(where.h - window.content.left)};
    return PtInRgn(local, region.get());
}

// A custom window: caption (drag), content, the rest of the outline.
WindowDefPartCode HitTestCustom(const WindowRecord& window, Point where) {
    // Tested first, so the caption wins where it overlaps the content.
    if (InCustom(window, window.customDrag, where)) return wInDrag;
    // Without a content region the whole content rectangle counts; that one is global, so the
    // point is used unconverted.
    if (window.customContent != nullptr ? InCustom(window, window.customContent, where)
                                        : PtInRect(where, &window.content))
        return wInContent;
    // Comes last because an outline normally encloses the other parts and would hide them.
    if (InCustom(window, window.customStructure, where)) return wInStructure;
    return wNoHit;
}

// The window part a hit-test part stands for in FindWindow's terms.
WindowPartCode FindPartOf(WindowDefPartCode part) {
    // Callers must filter out wNoHit first, as the default would turn it into inStructure.
    switch (part) {
    case wInContent:
        return inContent;
    case wInDrag:
        return inDrag;
    case wInGrow:
        return inGrow;
    case wInGoAway:
        return inGoAway;
    case wInZoomIn:
        return inZoomIn;
    case wInZoomOut:
        return inZoomOut;
    case wInCollapseBox:
        return inCollapseBox;
    default:
        return inStructure;
    }
}

// Asks the window's handlers for one region of its shape; the answered region or null.
OwnedRegion AskRegion(WindowRef window, WindowRegionCode code) {
    OwnedRegion region(NewRgn());
    if (region == nullptr) return nullptr;
    auto ask = WindowEvents().askRegion;
    // No hook, or a handler that reports an error, means no answer; the new region is then freed
    // on return.
    if (ask == nullptr || ask(window, code, region.get()) != noErr) return nullptr;
    return region;
}

} // namespace

WindowDefPartCode HitTestFrame(WindowRef window, Point where) {
    // FindWindow already holds this mutex when it calls here, so the mutex has to allow locking
    // again on the same thread.
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return wNoHit;
    if (record->custom) return HitTestCustom(*record, where);
    struct Box {
        WindowRegionCode region;
        WindowDefPartCode part;
    };
    // The boxes go before the larger areas because they lie inside them: the grow box in the
    // content's corner, the others in the title bar.
    const Box boxes[] = {{kWindowCloseBoxRgn, wInGoAway},
                         {kWindowCollapseBoxRgn, wInCollapseBox},
                         {kWindowZoomBoxRgn, record->zoomed ? wInZoomIn : wInZoomOut},
                         {kWindowGrowRgn, wInGrow}};
    for (const Box& box : boxes) {
        // A box the window lacks comes back as an empty rectangle, which no point hits.
        Rect bounds = FrameBoxBounds(*record, box.region);
        if (PtInRect(where, &bounds)) return box.part;
    }
    if (PtInRect(where, &record->content)) return wInContent;
    // Builds the strip above the content: a content top of 100 and a height of 22 give rows 78 to
    // 99. With no title bar the strip is empty and never hit.
    Rect titleBar = record->content;
    titleBar.bottom = titleBar.top;
    titleBar.top = static_cast<SInt16>(titleBar.top - TitleBarHeightOf(*record));
    return PtInRect(where, &titleBar) ? wInDrag : wNoHit;
}

} // namespace toolbox::windows

using namespace toolbox::windows;

// The menu bar first, then the visible windows front to back.
WindowPartCode FindWindow(Point where, WindowRef* window) {
    WindowRef ignored = nullptr;
    // Lets a caller that only wants the part pass null.
    if (window == nullptr) window = &ignored;
    *window = nullptr;
    std::lock_guard guard(DisplayMutex());
    Rect menuBar = (*GetMainDevice())->bounds;
    menuBar.bottom = static_cast<SInt16>(menuBar.top + GetMBarHeight());
    // The window stays null for the menu bar, as it does for the desktop.
    if (PtInRect(where, &menuBar)) return inMenuBar;
    for (WindowRecord* record : WindowOrder()) {
        if (!record->visible) continue;
        WindowDefPartCode part = HitTestFrame(record, where);
        // A miss, such as a point outside a custom shape, falls through to the windows behind.
        if (part == wNoHit) continue;
        *window = record;
        return FindPartOf(part);
    }
    return inDesk;
}

// Asks for the three parts, then installs what was answered; the window redraws whole.
OSStatus ReshapeCustomWindow(WindowRef window) {
    if (LiveWindowLocked(window) == nullptr) return errInvalidWindowRef;
    // The handlers are asked before this function takes the lock below.
    OwnedRegion structure = AskRegion(window, kWindowStructureRgn);
    OwnedRegion content = AskRegion(window, kWindowContentRgn);
    OwnedRegion drag = AskRegion(window, kWindowDragRgn);
    std::lock_guard guard(DisplayMutex());
    // Looked up again, since a handler may have disposed of the window meanwhile.
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    // One answered part is enough; with none the window returns to its class's frame. This must be
    // worked out before the moves below empty the three locals.
    record->custom = structure != nullptr || content != nullptr || drag != nullptr;
    record->customStructure = std::move(structure);
    record->customContent = std::move(content);
    record->customDrag = std::move(drag);
    InvalidateContent(*record, Rect{0, 0, record->Height(), record->Width()});
    return noErr;
}

namespace toolbox::windows {

// Answers the global top-left of the content whose window owns the port, or (0, 0) for a port that
// belongs to no window.
Point PortGlobalOrigin(GrafPtr port) {
    std::lock_guard guard(DisplayMutex());
    for (WindowRecord* record : WindowOrder())
        if (record->port == port) return Point{record->content.top, record->content.left};
    return Point{};
}

Point GlobalToPortLocal(GrafPtr port, Point global) {
    if (port == nullptr) return global;
    Point origin = PortGlobalOrigin(port);
    // With the content at v 100 and a port top of 10, global v 130 becomes 130 - 100 + 10 = 40.
    return Point{static_cast<SInt16>(global.v - origin.v + port->portRect.top),
                 static_cast<SInt16>(global.h - origin.h + port->portRect.left)};
}

} // namespace toolbox::windows

void GlobalToLocal(Point* point) {
    if (point != nullptr) *point = GlobalToPortLocal(CurrentPort(), *point);
}

void LocalToGlobal(Point* point) {
    GrafPtr port = CurrentPort();
    if (point == nullptr || port == nullptr) return;
    // The exact reverse of GlobalToPortLocal: local v 40 becomes 40 + 100 - 10 = 130. Both must
    // change together.
    Point origin = PortGlobalOrigin(port);
    point->h = static_cast<SInt16>(point->h + origin.h - port->portRect.left);
    point->v = static_cast<SInt16>(point->v + origin.v - port->portRect.top);
}
