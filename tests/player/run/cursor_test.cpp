// TRACKCURSOR through real sends over headless windows: the cursor entering, moving over,
// resting on and leaving a window, in the window's coordinates less the full-screen offset.

#include <toolbox/display.h>
#include <toolbox/events.h>
#include <toolbox/input_script.h>
#include <toolbox/windows.h>

#include "player_fixture.h"

namespace harness {
namespace {

using Notes = std::vector<std::string>;

class PlayerCursor : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        const Rect screen{0, 0, 768, 1024};
        ASSERT_EQ(toolbox::display::ConfigureScreens(std::span<const Rect>(&screen, 1), 20), noErr);
        roots[3] = qel::fqCreate(machine, Q_CRECORDINGWINDOW);
        setField(Q_WINDOW, roots[3]);
    }
    // Moves the mouse to the global point, then tracks the cursor; the notes of the track.
    Notes trackAt(toolbox::events::InputScript& script, Point where) {
        script.MoveMouse(script.Now() + 0.01, where);
        EventRecord event;
        WaitNextEvent(0, &event, 2, nullptr);
        applicationNotes().clear();
        send(Q_TRACKCURSOR, application());
        return notes();
    }
};

TEST_F(PlayerCursor, TheCursorEntersMovesRestsAndLeavesInWindowCoordinates) {
    WindowRef back = nullptr, window = nullptr;
    const Rect backContent{100, 600, 300, 900}, content{100, 100, 400, 500};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &backContent, &back), noErr);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window), noErr);
    ShowWindow(back);
    ShowWindow(window);
    SelectWindow(window);
    ASSERT_TRUE(IsWindowHilited(window));
    ASSERT_FALSE(IsWindowHilited(back));
    toolbox::events::InputScript script;
    script.EndAt(60);
    struct Step {
        const char* name;
        Point where; // v, h
        Point offset;
        Notes sent;
    };
    const Step steps[] = {
        {"enters",
         {120, 110},
         {0, 0},
         {"GETWINDOW 0", "CURSORENTER 10 20", "GETWINDOW 0", "CURSORMOVED 10 20"}},
        {"rests", {120, 110}, {0, 0}, {"GETWINDOW 0", "CURSORIDLE 10 20"}},
        {"moves, less the full-screen offset", {140, 130}, {5, 3}, {"GETWINDOW 0", "CURSORMOVED 27 35"}},
        {"onto the desktop", {600, 300}, {0, 0}, {"GETWINDOW 0", "CURSORLEAVE 200 500"}},
        {"over nothing", {610, 300}, {0, 0}, {}},
        {"over an unhighlighted window's content", {200, 700}, {0, 0}, {}},
        {"back", {101, 101}, {0, 0}, {"GETWINDOW 0", "CURSORENTER 1 1", "GETWINDOW 0", "CURSORMOVED 1 1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        player::gWindowOffset = step.offset;
        EXPECT_EQ(trackAt(script, step.where), step.sent);
    }
    // Leaving for good, so no window of this test stays the cursor's.
    EXPECT_EQ(trackAt(script, Point{700, 10}), (Notes{"GETWINDOW 0", "CURSORLEAVE -90 600"}));
    DisposeWindow(window);
    DisposeWindow(back);
}

} // namespace
} // namespace harness
