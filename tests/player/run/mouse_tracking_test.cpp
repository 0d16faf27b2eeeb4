// A click in the player window tracked through the event loop on the script's virtual
// clock: MOUSEDOWN, MOUSEIDLE every 0.02 s the mouse rests, MOUSEMOVED for drags, MOUSEUP
// at the release; a quit asked meanwhile carried out after MOUSEUP; blocked callbacks; a
// failing message; the coordinates of each display mode.

#include <toolbox/input_script.h>

#include <algorithm>

#include "../../../player/application/player_state.h"
#include "window_fixture.h"

namespace {

using namespace player_test;

// An event-loop timer ending the loop at a time of the script.
class LoopEnd {
  public:
    explicit LoopEnd(double seconds) {
        InstallEventLoopTimer(GetMainEventLoop(), seconds, 0, &LoopEnd::Fire, nullptr, &timer);
    }
    ~LoopEnd() { RemoveEventLoopTimer(timer); }
    LoopEnd(const LoopEnd&) = delete;
    LoopEnd& operator=(const LoopEnd&) = delete;

  private:
    static void Fire(EventLoopTimerRef, void*) { QuitApplicationEventLoop(); }
    EventLoopTimerRef timer = nullptr;
};

// A 300 × 200 project in a normal window; the content's top-left is kept in `origin`.
class MouseTracking : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        setProject(project);
        ASSERT_EQ(changeDisplay(-1), 0);
        runUntil(now(0.05)); // what other tests left queued is handled first
        ASSERT_EQ(changeDisplay(-1), 0);
        origin = At(content().left, content().top);
        takeNotes(0);
        mouseNotes();
        takeNotes(3);
    }
    void TearDown() override {
        player::gRunningBlockCallBacks = 0;
        player::gQuitState = player::kNoQuit;
        player::gMouseDown = false;
        PlayerWindowTest::TearDown();
    }
    // A point of the content, global.
    Point in(int h, int v) const { return At(origin.h + h, origin.v + v); }
    // Runs the loop over the script until a time of its clock.
    void runUntil(double seconds) {
        LoopEnd end(seconds - now());
        RunApplicationEventLoop();
    }
    // The stage's mouse notes (activation notes left out).
    std::vector<std::string> mouseNotes() {
        std::vector<std::string> notes;
        for (const std::string& note : takeNotes(1))
            if (note.rfind("MOUSE", 0) == 0) notes.push_back(note);
        return notes;
    }
    static int count(const std::vector<std::string>& notes, const std::string& prefix) {
        return static_cast<int>(std::count_if(
            notes.begin(), notes.end(), [&](const std::string& note) { return note.rfind(prefix, 0) == 0; }));
    }

    ProjectSetup project = [] {
        ProjectSetup setup;
        setup.width = 300;
        setup.height = 200;
        return setup;
    }();
    Point origin{};
};

} // namespace

// Held for one second without moving: MOUSEDOWN, about fifty MOUSEIDLE, MOUSEUP.
TEST_F(MouseTracking, HeldForASecond) {
    const double t = now();
    script().PressMouse(t + 0.1, in(30, 40)).ReleaseMouse(t + 1.1, in(30, 40));
    runUntil(t + 1.5);
    std::vector<std::string> notes = mouseNotes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.front(), "MOUSEDOWN 30 40 1");
    EXPECT_EQ(notes.back(), "MOUSEUP 30 40");
    EXPECT_NEAR(count(notes, "MOUSEIDLE 30 40"), 50, 1);
    EXPECT_EQ(count(notes, "MOUSEIDLE"), count(notes, "MOUSEIDLE 30 40"));
    EXPECT_FALSE(player::gMouseDown);
    EXPECT_TRUE(takeNotes(3).empty());
}

// A drag: MOUSEMOVED with the new point, in the port's local coordinates.
TEST_F(MouseTracking, Dragged) {
    const double t = now();
    script()
        .PressMouse(t + 0.1, in(30, 40))
        .MoveMouse(t + 0.15, in(50, 45))
        .ReleaseMouse(t + 0.2, in(60, 47));
    runUntil(t + 0.5);
    std::vector<std::string> notes = mouseNotes();
    EXPECT_EQ(count(notes, "MOUSEMOVED 50 45"), 1);
    EXPECT_EQ(notes.back(), "MOUSEUP 60 47");
}

// A quit asked by qel code in MOUSEMOVED ends the tracking and is carried out after MOUSEUP.
TEST_F(MouseTracking, QuitAskedDuringTheClick) {
    setField(roots[1], Q_QUITIN, string("MOUSEMOVED"));
    const double t = now();
    script()
        .PressMouse(t + 0.1, in(30, 40))
        .MoveMouse(t + 0.15, in(50, 45))
        .ReleaseMouse(t + 0.5, in(50, 45));
    runUntil(t + 0.8);
    std::vector<std::string> notes = mouseNotes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[notes.size() - 2], "MOUSEMOVED 50 45");
    EXPECT_EQ(notes.back(), "MOUSEUP 50 45") << "the tracking ended at the next check";
    EXPECT_EQ(takeNotes(3), (std::vector<std::string>{"SENDQUIT", "DOQUIT"}));
    EXPECT_FALSE(player::gMouseDown);
}

// Callbacks blocked by MOUSEDOWN end the tracking before it starts; MOUSEUP still comes,
// with the click's point.
TEST_F(MouseTracking, BlockedInMouseDown) {
    setField(roots[1], Q_BLOCKIN, string("MOUSEDOWN"));
    const double t = now();
    script().PressMouse(t + 0.1, in(30, 40)).ReleaseMouse(t + 0.5, in(30, 40));
    runUntil(t + 0.8);
    EXPECT_EQ(mouseNotes(), (std::vector<std::string>{"MOUSEDOWN 30 40 1", "MOUSEUP 30 40"}));
    EXPECT_EQ(player::gRunningBlockCallBacks, 1);
}

// A failing MOUSEMOVED is reported, sends no MOUSEUP and leaves no click pending, so a
// later quit is not deferred.
TEST_F(MouseTracking, NoClickPendingAfterAFailingMessage) {
    setField(roots[1], Q_FAILMESSAGE, string("MOUSEMOVED"));
    setField(roots[1], Q_FAILCODE, integer(-50));
    const double t = now();
    script()
        .PressMouse(t + 0.1, in(30, 40))
        .MoveMouse(t + 0.15, in(35, 40))
        .ReleaseMouse(t + 0.3, in(35, 40));
    runUntil(t + 0.6);
    std::vector<std::string> stage = mouseNotes();
    EXPECT_EQ(count(stage, "MOUSEMOVED"), 1);
    EXPECT_EQ(count(stage, "MOUSEUP"), 0);
    EXPECT_FALSE(player::gMouseDown) << "a quit asked now is carried out at once";
    EXPECT_EQ(takeNotes(3), (std::vector<std::string>{"REPORTERROR -50"}));
}

// A quit asked during the click, then a failing message: the error is reported, then the
// quit is carried out.
TEST_F(MouseTracking, PendingQuitCarriedOutAfterAFailure) {
    setField(roots[1], Q_QUITIN, string("MOUSEDOWN"));
    setField(roots[1], Q_FAILMESSAGE, string("MOUSEDOWN"));
    setField(roots[1], Q_FAILCODE, integer(-50));
    const double t = now();
    script().PressMouse(t + 0.1, in(30, 40)).ReleaseMouse(t + 0.3, in(30, 40));
    runUntil(t + 0.6);
    EXPECT_EQ(mouseNotes(), (std::vector<std::string>{"MOUSEDOWN 30 40 1"}));
    EXPECT_EQ(takeNotes(3), (std::vector<std::string>{"SENDQUIT", "REPORTERROR -50", "DOQUIT"}));
    EXPECT_FALSE(player::gMouseDown);
}

// Where the points land in each display mode: MOUSEDOWN relative to the window content less
// gWindowOffset, the tracked points in the port's local coordinates.
TEST_F(MouseTracking, CoordinatesByMode) {
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<Rect> screens;
        Point click; // global
        std::string down, up;
    };
    const Case cases[] = {
        {"normal window", -1, {Rect{0, 0, 768, 1024}}, At(0, 0), "", ""},
        {"full screen, project centred",
         0,
         {Rect{0, 0, 400, 500}},
         At(110, 120),
         "MOUSEDOWN 10 20 1",
         "MOUSEUP 10 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreens(c.screens, 20);
        runUntil(now(0.05));
        ASSERT_EQ(changeDisplay(c.mode), 0);
        Point click = c.click;
        std::string down = c.down, up = c.up;
        if (c.mode == -1) { // the window's own place decides
            click = At(content().left + 7, content().top + 9);
            down = "MOUSEDOWN 7 9 1";
            up = "MOUSEUP 7 9";
        }
        mouseNotes();
        {
            const double t = now();
            script().PressMouse(t + 0.1, click).ReleaseMouse(t + 0.13, click);
            runUntil(t + 0.5);
        }
        std::vector<std::string> notes = mouseNotes();
        ASSERT_GE(notes.size(), 2u);
        EXPECT_EQ(notes.front(), down);
        EXPECT_EQ(notes.back(), up);
        ASSERT_EQ(changeDisplay(-1), 0);
    }
}
