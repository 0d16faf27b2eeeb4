// The standard window handler: what a window made with kWindowStandardHandlerAttribute
// does with the events its own handlers pass on. Clicks: content becomes 85, the drag
// region moves the window, the grow box resizes it within the sizes 81 and 82 answer,
// the close box sends 72 (74 with Option held) and the zoom box 75 when released inside;
// a content press goes to the control under it first (controls.h); updates draw with 2
// between BeginUpdate and EndUpdate, which draws the controls in the area to redraw, and
// then present the window's pixels;
// close disposes of the window, close-all sends 72 to every visible window of its class,
// zoom toggles between the user's size and the ideal one (80).
#include "controls/control_record.h"
#include "events/event_targets.h"
#include "events/input_state.h"
#include "events/mouse_tracking.h"

#include "display/backend.h"

#include "windows/window_record.h"

#include <toolbox/controls.h>
#include <toolbox/display.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <algorithm>

namespace toolbox::events {

namespace {

// Sizes a window may take when no handler says otherwise (content width, height).
constexpr Point kDefaultMinimumSize{32, 64}; // v is the height, h the width
constexpr Point kDefaultMaximumSize{32767, 32767};

// Ends an update bracket however the drawing ends.
struct UpdateBracket {
    WindowRef window;
    explicit UpdateBracket(WindowRef window) : window(window) { BeginUpdate(window); }
    ~UpdateBracket() { EndUpdate(window); }
};

// Sends the window a new event of a kind with the window as direct object; answers the result.
OSStatus SendKind(WindowRef window, UInt32 kind) {
    EventHolder event = MakeEvent(kEventClassWindow, kind);
    SetParameter(event.get(), kEventParamDirectObject, typeWindowRef, window);
    return SendToWindow(window, event.get());
}

// Asks the window a size question (80, 81, 82): 'dims' starts at the default, handlers change it.
Point AskDimensions(WindowRef window, UInt32 kind, Point fallback) {
    EventHolder event = MakeEvent(kEventClassWindow, kind);
    SetParameter(event.get(), kEventParamDirectObject, typeWindowRef, window);
    SetParameter(event.get(), kEventParamDimensions, typeQDPoint, fallback);
    SendToWindow(window, event.get());
    Point answer = fallback;
    GetParameter(event.get(), kEventParamDimensions, typeQDPoint, answer);
    return answer;
}

// The content rectangle of a live window (empty when it is gone).
Rect ContentOf(WindowRef window) {
    Rect bounds{};
    std::lock_guard guard(toolbox::display::DisplayMutex());
    if (WindowRecord* record = toolbox::windows::LiveWindow(window); record != nullptr)
        bounds = record->content;
    return bounds;
}

// The click's global point, or where the mouse is.
Point ClickPoint(EventRef event) {
    Point where;
    GetGlobalMouse(&where);
    GetParameter(event, kEventParamMouseLocation, typeQDPoint, where);
    return where;
}

// Moves the window with the mouse until the button is released.
OSStatus DragWindowWithMouse(WindowRef window, EventRef click) {
    Point start = ClickPoint(click);
    Rect original = ContentOf(window);
    auto follow = [&](Point where) {
        Rect moved = original;
        OffsetRect(&moved, static_cast<SInt16>(where.h - start.h), static_cast<SInt16>(where.v - start.v));
        toolbox::windows::ChangeWindowBounds(window, moved, kWindowBoundsChangeUserDrag);
    };
    follow(TrackUntilRelease(follow));
    return noErr;
}

// Resizes the window with the mouse, within the sizes its handlers allow.
OSStatus ResizeWindowWithMouse(WindowRef window, EventRef click) {
    Point minimum = AskDimensions(window, kEventWindowGetMinimumSize, kDefaultMinimumSize);
    Point maximum = AskDimensions(window, kEventWindowGetMaximumSize, kDefaultMaximumSize);
    Point start = ClickPoint(click);
    Rect original = ContentOf(window);
    auto follow = [&](Point where) {
        int width = original.right - original.left + (where.h - start.h);
        int height = original.bottom - original.top + (where.v - start.v);
        width = std::clamp<int>(width, std::max<int>(1, minimum.h), std::max<int>(1, maximum.h));
        height = std::clamp<int>(height, std::max<int>(1, minimum.v), std::max<int>(1, maximum.v));
        Rect resized{original.top, original.left, static_cast<SInt16>(original.top + height),
                     static_cast<SInt16>(original.left + width)};
        toolbox::windows::ChangeWindowBounds(window, resized, kWindowBoundsChangeUserResize);
    };
    follow(TrackUntilRelease(follow));
    return noErr;
}

// Tracks a box of the frame; true when the button is released inside it.
bool ReleasedInBox(WindowRef window, WindowRegionCode box) {
    Point release = TrackUntilRelease([](Point) {});
    Rect bounds{};
    GetWindowBounds(window, box, &bounds);
    return PtInRect(release, &bounds);
}

// Toggles between the user's size and the ideal size that 80 answers (the main screen's
// area below the menu bar by default), keeping the top-left where it fits on the screen.
OSStatus ZoomWindowStandard(WindowRef window) {
    Rect content = ContentOf(window);
    bool zoomed = false;
    Rect userState{};
    {
        std::lock_guard guard(toolbox::display::DisplayMutex());
        WindowRecord* record = toolbox::windows::LiveWindow(window);
        if (record == nullptr) return errInvalidWindowRef;
        zoomed = record->zoomed;
        userState = record->userState;
    }
    Rect screen = (*GetMainDevice())->bounds;
    screen.top = static_cast<SInt16>(screen.top + GetMBarHeight());
    Rect structure{};
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    SInt16 titleBar = static_cast<SInt16>(content.top - structure.top);
    Rect target = userState;
    if (!zoomed) {
        Point fallback{static_cast<SInt16>(screen.bottom - screen.top - titleBar),
                       static_cast<SInt16>(screen.right - screen.left)};
        Point ideal = AskDimensions(window, kEventWindowGetIdealSize, fallback);
        target =
            Rect{content.top, content.left, static_cast<SInt16>(content.top + std::max<SInt16>(1, ideal.v)),
                 static_cast<SInt16>(content.left + std::max<SInt16>(1, ideal.h))};
        if (target.right > screen.right)
            OffsetRect(&target,
                       static_cast<SInt16>(std::max(screen.right - target.right, screen.left - target.left)),
                       0);
        if (target.bottom > screen.bottom)
            OffsetRect(&target, 0,
                       static_cast<SInt16>(
                           std::max(screen.bottom - target.bottom, screen.top + titleBar - target.top)));
    }
    {
        std::lock_guard guard(toolbox::display::DisplayMutex());
        WindowRecord* record = toolbox::windows::LiveWindow(window);
        if (record == nullptr) return errInvalidWindowRef;
        if (!zoomed) record->userState = content;
        record->zoomed = !zoomed;
    }
    return toolbox::windows::ChangeWindowBounds(window, target, kWindowBoundsChangeZoom);
}

// A content click goes to the control under it; unhandled there, it becomes
// kEventWindowHandleContentClick with the same parameters.
OSStatus HandleContentClick(WindowRef window, EventRef click) {
    if (toolbox::controls::OfferClickToControl(window, click)) return noErr;
    EventHolder handle = MakeEvent(kEventClassWindow, kEventWindowHandleContentClick);
    handle.get()->parameters = click->parameters;
    SendToWindow(window, handle.get());
    return noErr;
}

// Draws the window's controls that meet the port's visible region (the area being updated
// between BeginUpdate and EndUpdate).
OSStatus DrawControlsToUpdate(WindowRef window) {
    CGrafPtr port = GetWindowPort(window);
    if (port == nullptr) return errInvalidWindowRef;
    ScopedRgn visible;
    GetPortVisibleRegion(port, visible);
    Rect local;
    GetPortBounds(port, &local); // controls' bounds have the origin at (0, 0), whatever SetOrigin did
    OffsetRgn(visible, static_cast<SInt16>(-local.left), static_cast<SInt16>(-local.top));
    UpdateControls(window, visible);
    return noErr;
}

// Sends kEventWindowClose to every visible window of the window's class, front to back.
OSStatus CloseAllOfClass(WindowRef window) {
    WindowClass windowClass = GetWindowClassOf(window);
    std::vector<WindowRef> closing;
    for (WindowRef each = GetWindowList(); each != nullptr; each = GetNextWindow(each))
        if (IsWindowVisible(each) && GetWindowClassOf(each) == windowClass) closing.push_back(each);
    for (WindowRef each : closing)
        if (GetWindowPort(each) != nullptr) SendKind(each, kEventWindowClose); // still live
    return noErr;
}

} // namespace

OSStatus RunStandardWindowHandler(EventHandlerCallRef, EventRef event, WindowRecord* window) {
    if (event->eventClass != kEventClassWindow) return eventNotHandledErr;
    switch (event->kind) {
    case kEventWindowUpdate: {
        {
            UpdateBracket bracket(window);
            SendKind(window, kEventWindowDrawContent);
        }
        // What the update drew goes to the screen too, not only into the window's port.
        if (GetWindowPort(window) != nullptr) QDFlushPortBuffer(GetWindowPort(window), nullptr);
        return noErr;
    }
    case kEventWindowDrawContent:
        // The window keeps its pixels: only what its controls draw is redrawn, where needed.
        return DrawControlsToUpdate(window);
    case kEventWindowHitTest:
        SetParameter(event, kEventParamWindowDefPart, typeWindowDefPartCode,
                     toolbox::windows::HitTestFrame(window, ClickPoint(event)));
        return noErr;
    case kEventWindowClickContentRgn:
        return HandleContentClick(window, event);
    case kEventWindowClickDragRgn:
        return DragWindowWithMouse(window, event);
    case kEventWindowClickResizeRgn:
        return ResizeWindowWithMouse(window, event);
    case kEventWindowClickCloseRgn:
        if (ReleasedInBox(window, kWindowCloseBoxRgn))
            SendKind(window,
                     (CurrentEventModifiers() & optionKey) != 0 ? kEventWindowCloseAll : kEventWindowClose);
        return noErr;
    case kEventWindowClickZoomRgn:
        if (ReleasedInBox(window, kWindowZoomBoxRgn)) SendKind(window, kEventWindowZoom);
        return noErr;
    case kEventWindowClickCollapseRgn:
        ReleasedInBox(window, kWindowCollapseBoxRgn); // windows do not collapse here
        return noErr;
    case kEventWindowClose:
        DisposeWindow(window);
        return noErr;
    case kEventWindowCloseAll:
        return CloseAllOfClass(window);
    case kEventWindowZoom:
        return ZoomWindowStandard(window);
    default:
        return eventNotHandledErr;
    }
}

} // namespace toolbox::events
