// The player window's display modes on the headless desktop: where CHANGEDISPLAY puts the
// window and the project area, what it tells the window object, full screen entered and
// left, and waits after full screen that take no event from the queue.

#include <toolbox/events.h>
#include <toolbox/launch_events.h>

#include <csignal>

#include "../../../player/application/player_state.h"
#include "window_fixture.h"

namespace {

using namespace player_test;

// One CHANGEDISPLAY and where it leaves the window.
struct DisplayCase {
    const char* name;
    std::vector<Rect> screens; // main first; menu bar 20
    ProjectSetup project;
    std::vector<int32_t> modesBefore; // changes made first
    Point movedTo;                    // moves the window there before the last change, unless (0, 0)
    int32_t mode;
    Rect content;                   // the window's content rectangle afterwards (global)
    Point offset;                   // gWindowOffset (v, h)
    Point origin;                   // the port's top-left in local coordinates (v, h)
    std::string adjustRuntime;      // the last ADJUSTRUNTIME noted
    std::vector<Rect> screensAfter; // the screens while the mode holds
};

ProjectSetup sized(int32_t width, int32_t height) {
    ProjectSetup setup;
    setup.width = width;
    setup.height = height;
    return setup;
}

class DisplayModes : public PlayerWindowTest {};

} // namespace

TEST_F(DisplayModes, WhereEachModePutsTheWindow) {
    const Rect main{0, 0, 768, 1024};
    const Rect second{0, 1024, 600, 1824};
    const DisplayCase cases[] = {
        {"a new window is centred below the menu bar",
         {main},
         sized(640, 480),
         {},
         {},
         -1,
         Rect{134, 192, 629, 832},
         Point{0, 0},
         Point{0, 0},
         "ADJUSTRUNTIME 640 480",
         {main}},
        {"a window on a screen is centred on all of it",
         {main},
         sized(640, 480),
         {-1},
         {},
         -1,
         Rect{144, 192, 639, 832},
         Point{0, 0},
         Point{0, 0},
         "ADJUSTRUNTIME 640 480",
         {main}},
        {"full screen at the screen's size",
         {main},
         sized(640, 480),
         {},
         {},
         0,
         Rect{0, 0, 783, 1024},
         Point{144, 192},
         Point{-144, -192},
         "ADJUSTRUNTIME 640 480",
         {main}},
        {"from full screen back to a window on the main screen",
         {main},
         sized(640, 480),
         {0},
         {},
         -1,
         Rect{144, 192, 639, 832},
         Point{0, 0},
         Point{0, 0},
         "ADJUSTRUNTIME 640 480",
         {main}},
        {"a window taller than its screen is cut",
         {main},
         sized(640, 800),
         {},
         {},
         -1,
         Rect{0, 192, 768, 832},
         Point{0, 0},
         Point{0, 0},
         "ADJUSTRUNTIME 640 753",
         {main}},
        {"a project wider than the window fills that axis",
         {main},
         sized(1200, 300),
         {},
         {},
         -1,
         Rect{234, 0, 549, 1024},
         Point{0, 0},
         Point{0, 0},
         "ADJUSTRUNTIME 1024 300",
         {main}},
        {"a second screen at a non-zero origin",
         {main, second},
         sized(640, 480),
         {},
         At(1100, 100),
         -1,
         Rect{60, 1024, 555, 1664},
         Point{0, 0},
         Point{0, 0},
         "ADJUSTRUNTIME 640 480",
         {main, second}},
        {"full screen on the second screen",
         {main, second},
         sized(640, 480),
         {},
         At(1100, 100),
         0,
         Rect{0, 1024, 615, 1824},
         Point{60, 80},
         Point{-60, -80},
         "ADJUSTRUNTIME 640 480",
         {main, second}},
        {"mode 1 switches the screen to the project's size",
         {main},
         sized(800, 600),
         {},
         {},
         1,
         Rect{0, 0, 615, 800},
         Point{0, 0},
         Point{0, 0},
         "ADJUSTRUNTIME 800 600",
         {Rect{0, 0, 600, 800}}},
        {"a project larger than the screen in mode 0",
         {main},
         sized(1100, 900),
         {},
         {},
         0,
         Rect{0, 0, 783, 1024},
         Point{-66, -38},
         Point{0, 0},
         "ADJUSTRUNTIME 1024 768",
         {main}},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        useScreens(c.screens, 20);
        setProject(c.project);
        for (int32_t mode : c.modesBefore)
            ASSERT_EQ(changeDisplay(mode), 0);
        if (c.movedTo.h != 0 || c.movedTo.v != 0) MoveWindow(window(), c.movedTo.h, c.movedTo.v, false);
        takeNotes(0);
        ASSERT_EQ(changeDisplay(c.mode), 0);
        const Rect placed = content();
        EXPECT_TRUE(EqualRect(&placed, &c.content))
            << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
        EXPECT_EQ(player::gWindowOffset.h, c.offset.h);
        EXPECT_EQ(player::gWindowOffset.v, c.offset.v);
        Rect port;
        GetPortBounds(GetWindowPort(window()), &port);
        EXPECT_EQ(port.left, c.origin.h);
        EXPECT_EQ(port.top, c.origin.v);
        std::vector<std::string> notes = takeNotes(0);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.front(), "ADJUST " + std::to_string(c.content.right - c.content.left) + " " +
                                     std::to_string(c.content.bottom - c.content.top));
        EXPECT_EQ(std::count(notes.begin(), notes.end(), c.adjustRuntime), 1) << notes.back();
        EXPECT_EQ(field(roots[0], Q_DISPLAYFLAG), integer(c.mode));
        EXPECT_TRUE(IsWindowVisible(window()));
        std::vector<Rect> screens = toolbox::display::ScreenRects();
        ASSERT_EQ(screens.size(), c.screensAfter.size());
        for (std::size_t index = 0; index < screens.size(); ++index)
            EXPECT_TRUE(EqualRect(&screens[index], &c.screensAfter[index])) << index;
        ASSERT_EQ(changeDisplay(-1), 0); // leaves full screen before the next case
    }
}

// The window is made hidden with the frame's insets measured and handed to the stage.
TEST_F(DisplayModes, MadeHiddenWithItsFrameMeasured) {
    EXPECT_FALSE(IsWindowVisible(window()));
    EXPECT_EQ(player::gWindowAdjustment.top, -22);
    EXPECT_EQ(player::gWindowAdjustment.left, 0);
    EXPECT_EQ(player::gWindowAdjustment.bottom, 0);
    EXPECT_EQ(player::gWindowAdjustment.right, 0);
    Value onscreen = field(roots[1], Q_ONSCREEN);
    ASSERT_EQ(onscreen.tag, qel::kTagPointer);
    EXPECT_EQ(player::runWindow().windowId, onscreen.payload);
    EXPECT_EQ(raised(Q_INITIALIZEDATA, roots[0], {qel::makeBoolean(false)}), qel::kRuntimeFailure)
        << "one window per process";
    EXPECT_EQ(raised(Q_TERMINATEDATA, roots[0]), 0);
    EXPECT_EQ(field(roots[1], Q_ONSCREEN).tag, qel::kTagNone);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(raised(Q_INITIALIZEDATA, roots[0], {integer(1)}), qel::kRuntimeFailure);
    EXPECT_EQ(window(), nullptr) << "nothing is left of a failed creation";
    ASSERT_EQ(raised(Q_INITIALIZEDATA, roots[0], {qel::makeBoolean(true)}), 0);
    EXPECT_EQ(GetWindowClassOf(window()), kUtilityWindowClass);
}

// Wrong types are refused before anything but the hiding happens.
TEST_F(DisplayModes, WrongTypesRaise) {
    ASSERT_EQ(changeDisplay(-1), 0);
    setField(roots[0], Q_DISPLAYFLAG, gqVoid);
    EXPECT_EQ(changeDisplay(0), qel::kRuntimeFailure);
    EXPECT_FALSE(IsWindowVisible(window()));
    EXPECT_EQ(player::gWindowOffset.h, 0);
    setField(roots[0], Q_DISPLAYFLAG, integer(-1));
    EXPECT_EQ(raised(Q_CHANGEDISPLAY, roots[0], {qel::makeBoolean(true), gqVoid, gqVoid}),
              qel::kRuntimeFailure);
    EXPECT_EQ(changeDisplay(-1, integer(3)), qel::kRuntimeFailure);
    setField(roots[2], Q_WIDTH, string("wide"));
    EXPECT_EQ(changeDisplay(-1), qel::kRuntimeFailure);
}

// Project sizes are project data: zero, negative and huge sizes place some window and lay it
// out without failing.
TEST_F(DisplayModes, OddProjectSizes) {
    const std::pair<int32_t, int32_t> sizes[] = {
        {0, 0}, {-5, 100}, {100, -300}, {70000, 65536}, {-32768, 32767}};
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        setProject(sized(width, height));
        for (int32_t mode : {-1, 0, 1, -1})
            EXPECT_EQ(changeDisplay(mode), 0) << mode;
        EXPECT_EQ(raised(Q_UPDATE, roots[0]), 0);
    }
}

// A key, a click and a quit that arrive before full screen ends are still there afterwards.
TEST_F(DisplayModes, LeavingFullScreenTakesNoEvent) {
    ASSERT_EQ(changeDisplay(0), 0);
    script().TypeKey(now(), 4 /* a */).PressMouse(now(), At(5, 5)).ReleaseMouse(now(), At(5, 5));
    EventRecord nothing;
    GetNextEvent(0, &nothing); // the entries due now are queued, and nothing taken
    ASSERT_EQ(toolbox::events::InstallTerminationHandler(), noErr);
    std::raise(SIGTERM);
    const UInt32 before = TickCount();
    ASSERT_EQ(changeDisplay(-1), 0);
    EXPECT_GE(TickCount() - before, 20u) << "twenty one-tick waits";
    std::vector<EventKind> kinds;
    EventRecord event;
    while (GetNextEvent(mDownMask | mUpMask | keyDownMask | highLevelEventMask, &event)) {
        kinds.push_back(event.what);
        if (event.what == kHighLevelEvent) break; // the quit, which the loop would hand on
    }
    EXPECT_EQ(kinds, (std::vector<EventKind>{keyDown, mouseDown, mouseUp, kHighLevelEvent}));
}
