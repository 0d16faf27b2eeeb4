// cRunWindow's display modes: a shaped window (-2), a normal window centred on its screen
// (any other negative mode), full screen at the screen's size with the project centred (0),
// and full screen with the screen switched to the project's size (above 0). A full-screen
// window covers the screen with its 15-pixel strip just below it.

#include <toolbox/display.h>
#include <toolbox/events.h>
#include <toolbox/fullscreen.h>
#include <toolbox/windows.h>

#include <algorithm>

#include "../application/player_state.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "run_window_state.h"
#include "stage/stage_objects.h"
#include "window_objects.h"

using namespace vessa;
using namespace player;

namespace {

// Waits after leaving full screen, so that the screen settles before the window moves.
constexpr int kSettlingWaits = 20;
// Flags of BeginFullScreen and EndFullScreen: events go on while the screen is given over.
constexpr long kAllowEvents = 2;

SInt16 widthOf(const Rect& r) {
    return static_cast<SInt16>(r.right - r.left);
}
SInt16 heightOf(const Rect& r) {
    return static_cast<SInt16>(r.bottom - r.top);
}

// region := the region of a cRegion argument, or empty for NONE; answers the region's bounds.
Rect copyRegionArgument(qel::Machine* machine, int n, RgnHandle region) {
    qel::Value argument = argumentAt(machine, n);
    if (argument.tag == qel::kTagNone) {
        SetEmptyRgn(region);
    } else {
        CopyRgn(stage::regionOf(machine, argument).get(machine), region);
    }
    Rect bounds;
    GetRegionBounds(region, &bounds);
    return bounds;
}

// One axis of a window rectangle kept on the screen: the screen's span when it is longer,
// else moved back inside across the far edge, then the near one.
void keepOnScreen(SInt16& low, SInt16& high, SInt16 screenLow, SInt16 screenHigh) {
    if (high - low > screenHigh - screenLow) {
        low = screenLow;
        high = screenHigh;
    } else if (high > screenHigh) {
        const auto excess = static_cast<SInt16>(high - screenHigh);
        low = static_cast<SInt16>(low - excess);
        high = screenHigh;
    } else if (low < screenLow) {
        const auto shortfall = static_cast<SInt16>(screenLow - low);
        low = screenLow;
        high = static_cast<SInt16>(high + shortfall);
    }
}

// Leaves full screen when it is on, then waits twenty ticks. The waits take no event (an
// empty mask): keys, clicks and a quit that arrive meanwhile stay queued for the loop.
void leaveFullScreen(RunWindowState& state) {
    if (state.fullScreenState == nullptr) return;
    makeOwnScreenChange([&] { EndFullScreen(state.fullScreenState, kAllowEvents); });
    state.fullScreenState = nullptr;
    for (int wait = 0; wait < kSettlingWaits; ++wait) {
        EventRecord ignored;
        WaitNextEvent(0, &ignored, 1, nullptr);
    }
}

// Gives the screen holding most of the window to the project; answers the window rectangle
// (the screen with the strip below it).
Rect enterFullScreen(RunWindowState& state, int32_t mode, SInt16 width, SInt16 height) {
    GDHandle device = GetMaxDevice(&state.windowRect);
    if (device == nullptr) device = GetMainDevice();
    const Rect screen = (*device)->bounds;
    SInt16 askedWidth = width, askedHeight = height;
    if (mode == 0) {
        gWindowOffset.h = static_cast<SInt16>((widthOf(screen) - width) / 2);
        gWindowOffset.v = static_cast<SInt16>((heightOf(screen) - height) / 2);
        askedWidth = widthOf(screen);
        askedHeight = heightOf(screen);
    }
    Ptr restore = nullptr;
    makeOwnScreenChange([&] {
        if (BeginFullScreen(&restore, device, &askedWidth, &askedHeight, nullptr, nullptr, kAllowEvents) ==
            noErr)
            state.fullScreenState = restore;
    });
    Rect window = (*device)->bounds;
    window.bottom = static_cast<SInt16>(window.bottom + kStripHeight);
    return window;
}

// The window rectangle of a window mode: centred from the global origin on the screen
// holding most of the window (sized by the shape in mode -2), then kept on that screen.
Rect placeWindow(const RunWindowState& state, int32_t mode, SInt16 width, SInt16 height, const Rect& size) {
    Rect screen{};
    if (GDHandle device = GetMaxDevice(&state.windowRect); device != nullptr) {
        screen = (*device)->bounds;
    } else {
        screen = (*GetMainDevice())->bounds;
        screen.top = static_cast<SInt16>(screen.top + GetMBarHeight());
    }
    Rect window{};
    const SInt16 centredWidth = mode == -2 ? widthOf(size) : width;
    const SInt16 centredHeight = mode == -2 ? heightOf(size) : height;
    window.top = static_cast<SInt16>((heightOf(screen) - centredHeight) / 2);
    window.left = static_cast<SInt16>((widthOf(screen) - centredWidth) / 2);
    window.bottom = static_cast<SInt16>(window.top + height + kStripHeight);
    window.right = static_cast<SInt16>(window.left + width);
    keepOnScreen(window.left, window.right, screen.left, screen.right);
    keepOnScreen(window.top, window.bottom, screen.top, screen.bottom);
    return window;
}

// A window that was custom gets its frame back: a title bar as high as the menu bar along
// the structure's top, the structure grown by as much, then the size asked for again.
void restoreFrame(WindowRef window, const Rect& rect) {
    Rect titleBar;
    GetWindowBounds(window, kWindowTitleBarRgn, &titleBar);
    if (titleBar.right != titleBar.left) return;
    Rect structure;
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    const SInt16 menuBar = GetMBarHeight();
    const Rect bar{structure.top, structure.left, static_cast<SInt16>(structure.top + menuBar),
                   structure.right};
    SetWindowBounds(window, kWindowTitleBarRgn, &bar);
    structure.bottom = static_cast<SInt16>(structure.bottom + menuBar);
    SetWindowBounds(window, kWindowStructureRgn, &structure);
    SizeWindow(window, widthOf(rect), heightOf(rect), true);
}

} // namespace

// CHANGEDISPLAY(mode, shape, caption): see the file comment.
QEL_NATIVE(cRunWindowChangeDisplay) {
    RunWindowState& state = runWindow();
    gWindowOffset = Point{0, 0};
    makeWindowPortCurrent(machine);
    HideWindow(state.window);

    const int32_t previous = integerField(machine, selfOf(machine), Q_DISPLAYFLAG);
    const int32_t mode = integerArgument(machine, 1);
    qel::fqPutField(machine, selfOf(machine), Q_DISPLAYFLAG, qel::makeInteger(mode));
    const SInt16 width = askSize(machine, Q_GETMAXWIDTH);
    const SInt16 height = askSize(machine, Q_GETMAXHEIGHT);
    WindowRef window = playerWindow(machine);

    if (previous < 0) {
        GetWindowBounds(window, kWindowContentRgn, &state.windowRect);
    } else {
        state.windowRect = mainContentArea();
    }
    state.displayFlag = mode;

    Rect size = copyRegionArgument(machine, 2, state.shape);
    if (argumentAt(machine, 2).tag == qel::kTagNone)
        size = Rect{0, 0, static_cast<SInt16>(height + kStripHeight), width};
    else
        size.bottom = static_cast<SInt16>(size.bottom + kStripHeight);
    copyRegionArgument(machine, 3, state.caption);

    leaveFullScreen(state);
    const Rect rect = mode >= 0 ? enterFullScreen(state, mode, width, height)
                                : placeWindow(state, mode, width, height, size);

    MoveWindow(window, rect.left, rect.top, false);
    SizeWindow(window, widthOf(rect), heightOf(rect), true);
    if (mode == -2) {
        if (OSStatus status = ReshapeCustomWindow(window); status != noErr) fqJump(machine, status);
    } else {
        restoreFrame(window, rect);
    }
    qel::fqSend(machine, Q_ADJUST, selfOf(machine),
                {qel::makeInteger(widthOf(rect)), qel::makeInteger(heightOf(rect))});
    window = playerWindow(machine);
    ShowWindow(window);
    SelectWindow(window);
    answerNone(machine);
}
