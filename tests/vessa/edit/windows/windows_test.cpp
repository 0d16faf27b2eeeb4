// Windows: opening and closing, placements, titles, the window event handler's messages
// from scripted clicks and drags, edge snapping, and the file windows' default placement.

#include <toolbox/menus.h>

#include "note_text.h"
#include "window_fixture.h"

namespace harness {
namespace {

using toolbox::events::InputScript;

class EditWindowsTest : public EditWindows {
  protected:
    // A placement vector in roots[6].
    Value placement(int32_t left, int32_t top, int32_t width, int32_t height) {
        roots[6] =
            send(Q_PLACEMENT, roots[0], {integer(left), integer(top), integer(width), integer(height)});
        return roots[6];
    }
    std::vector<int32_t> elements(Value vector) {
        std::vector<int32_t> values;
        for (int32_t n = 1; n <= 4; ++n)
            values.push_back(qel::integerOf(send(Q_GETAT, vector, {integer(n)})));
        return values;
    }
};

TEST_F(EditWindowsTest, OpeningKeepsTheDialogAndTheReferenceNumber) {
    openWindow(0, "W", -2);
    WindowRef window = windowOf(0);
    EXPECT_EQ(editor::referenceOf(window), -2);
    EXPECT_EQ(field(roots[0], Q_DATA).tag, qel::kTagPointer);
    EXPECT_EQ(send(Q_GETWINDOW, global(Q_GUIWINDOWLIST), {integer(-2)}), roots[0]);
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    EXPECT_EQ(attributes & 0x1200001Fu, 0x1200001Fu);
    // The views are bound to their items, numbered by them.
    EXPECT_EQ(editor::itemOf(controlOf(2)), 2);
    // Titles in and out, with the modified mark from ISDIRTY.
    setField(roots[0], Q_ISDIRTY, gqTrue);
    send(Q_SETTITLE, roots[0], {string("Café")});
    EXPECT_TRUE(IsWindowModified(window));
    EXPECT_EQ(noteText(machine, send(Q_GETTITLE, roots[0])), "Café");
    send(Q_SHOWDIRTY, roots[0], {gqFalse});
    EXPECT_FALSE(IsWindowModified(window));
    // SHOW only changes what differs.
    send(Q_SHOW, roots[0], {gqFalse});
    EXPECT_EQ(send(Q_ISSHOWN, roots[0]), gqFalse);
    send(Q_SHOW, roots[0], {gqFalse});
    send(Q_SHOW, roots[0], {gqTrue});
    EXPECT_EQ(send(Q_ISSHOWN, roots[0]), gqTrue);
    // Closing: ACTIVATE false, the controls unbound, the window's DATA gone, and its old id
    // refused from then on.
    const Value pointer = field(roots[0], Q_DATA);
    editNotes().clear();
    send(Q_CLOSE, roots[0]);
    EXPECT_EQ(notes(), (Notes{"ACTIVATE W false"}));
    EXPECT_EQ(field(roots[0], Q_DATA), gqVoid);
    EXPECT_EQ(field(roots[1], Q_DATA), gqVoid);
    EXPECT_EQ(send(Q_GETWINDOW, global(Q_GUIWINDOWLIST), {integer(-2)}), gqVoid);
    setField(roots[0], Q_DATA, pointer);
    EXPECT_EQ(raised(Q_GETTITLE, roots[0]), qel::kRuntimeFailure);
    setField(roots[0], Q_DATA, qel::makeValue(qel::kTagPointer, 0x7FFF1234));
    EXPECT_EQ(raised(Q_GETTITLE, roots[0]), qel::kRuntimeFailure);
    setField(roots[0], Q_DATA, gqVoid);
}

TEST_F(EditWindowsTest, PlacementsGoInAndOut) {
    openWindow(0, "W", 1);
    WindowRef window = windowOf(0);
    editNotes().clear();
    // On the screen: taken as it is; ADJUST gets the requested size.
    send(Q_STATETODATA, roots[0], {placement(40, 60, 320, 240)});
    EXPECT_EQ(notes(), (Notes{"ADJUST W 500 300 320 240"}));
    EXPECT_EQ(contentOf(window).left, 40);
    EXPECT_EQ(contentOf(window).top, 60);
    send(Q_DATATOSTATE, roots[0], {placement(0, 0, 0, 0)});
    EXPECT_EQ(elements(roots[6]), (std::vector<int32_t>{40, 60, 320, 240}));
    // SETSIZE: ADJUST with the size the window took.
    editNotes().clear();
    send(Q_SETSIZE, roots[0], {integer(200), integer(150)});
    EXPECT_EQ(notes(), (Notes{"ADJUST W 320 240 200 150"}));
    // A corner under the menu bar or on no screen: the file window's default placement fills
    // STATE, which is what applies.
    roots[1] = create(Q_CRECORDINGSCROLLER);
    setField(roots[0], Q_SCROLLER, roots[1]);
    for (auto [x, y] : {std::pair{100, 10}, {2000, 100}}) {
        SCOPED_TRACE(x);
        editor::ResetFileWindowStagger();
        setField(roots[0], Q_STATE, placement(0, 0, 0, 0));
        editNotes().clear();
        send(Q_STATETODATA, roots[0], {placement(x, y, 10, 10)});
        EXPECT_EQ(notes(), (Notes{"SCROLLER 256 44 659 508", "ADJUST W 200 150 659 508"}));
        EXPECT_EQ(contentOf(window).left, 256);
        EXPECT_EQ(contentOf(window).top, 44);
        send(Q_SETSIZE, roots[0], {integer(200), integer(150)});
    }
    // Vectors under four elements are refused.
    roots[6] = send(Q_SHORTPLACEMENT, roots[0]);
    for (uint16_t message : {Q_STATETODATA, Q_DATATOSTATE, Q_DEFAULTSTATE})
        EXPECT_EQ(raised(message, roots[0], {roots[6]}), qel::kRuntimeFailure) << message;
    setField(roots[0], Q_STATE, roots[6]);
    EXPECT_EQ(raised(Q_STATETODATA, roots[0], {placement(3000, 10, 10, 10)}), qel::kRuntimeFailure);
}

TEST_F(EditWindowsTest, FileWindowsStaggerOnTheMainScreen) {
    openWindow(0, "W", 1);
    roots[1] = create(Q_CRECORDINGSCROLLER);
    setField(roots[0], Q_SCROLLER, roots[1]);
    Notes expected;
    for (int n = 0; n < 11; ++n) {
        const int step = 22 * (n % 10);
        expected.push_back("SCROLLER " + std::to_string(256 + step) + " " + std::to_string(44 + step) +
                           " 659 508");
        send(Q_DEFAULTSTATE, roots[0], {placement(0, 0, 0, 0)});
    }
    EXPECT_EQ(notes(), expected);
}

// Horizontal, then vertical.
struct Offset {
    SInt16 h, v;
};

struct DragCase {
    const char* name;
    int32_t grid;
    std::vector<Rect> screens;
    Offset from; // content top-left before the drag
    Offset by;   // the mouse's move
    Offset to;   // content top-left after it
};

TEST_F(EditWindowsTest, ADraggedWindowSnapsToItsScreensEdges) {
    openWindow(0, "W", 1);
    WindowRef window = windowOf(0);
    const Rect main{0, 0, 768, 1024}, second{0, 1024, 768, 1824};
    // The structure is the content plus a 22-pixel title bar; the main screen's top edge is
    // the menu bar's bottom (22), so a content top of 44 is the frame on that edge.
    const DragCase cases[] = {
        {"9 px from the left edge snaps", 10, {main}, {300, 200}, {-291, 0}, {0, 200}},
        {"10 px does not", 10, {main}, {300, 200}, {-290, 0}, {10, 200}},
        {"right edge", 10, {main}, {300, 200}, {220, 0}, {524, 200}},
        {"menu bar's edge on the main screen", 10, {main}, {300, 200}, {0, -150}, {300, 44}},
        {"screen top on a second screen", 10, {main, second}, {1200, 200}, {0, -173}, {1200, 22}},
        {"grid 0 never snaps", 0, {main}, {300, 200}, {-299, 0}, {1, 200}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(toolbox::display::ConfigureScreens(c.screens, 22), noErr);
        setGrid(c.grid);
        MoveWindow(window, c.from.h, c.from.v, true);
        const Point press{static_cast<SInt16>(c.from.v - 10), static_cast<SInt16>(c.from.h + 150)};
        const Point release{static_cast<SInt16>(press.v + c.by.v), static_cast<SInt16>(press.h + c.by.h)};
        InputScript script;
        script.PressMouse(0.1, press).MoveMouse(0.2, release).ReleaseMouse(0.3, release);
        play(script, 0.5);
        EXPECT_EQ(contentOf(window).left, c.to.h);
        EXPECT_EQ(contentOf(window).top, c.to.v);
    }
    // Top over bottom: a window 722 high fits the menu bar's edge and the screen's bottom
    // within 10 pixels both; the top wins.
    const Rect screen{0, 0, 768, 1024};
    ASSERT_EQ(toolbox::display::ConfigureScreens(std::span(&screen, 1), 22), noErr);
    setGrid(10);
    SizeWindow(window, 400, 720, false);
    MoveWindow(window, 300, 60, true);
    InputScript script;
    script.PressMouse(0.1, Point{50, 450}).MoveMouse(0.2, Point{40, 450}).ReleaseMouse(0.3, Point{40, 450});
    play(script, 0.5);
    EXPECT_EQ(contentOf(window).top, 44);
}

TEST_F(EditWindowsTest, FrameBoxesReachTheWindowObject) {
    openWindow(0, "W", 1);
    openWindow(3, "V", 2);
    WindowRef w = windowOf(0), v = windowOf(3);
    MoveWindow(w, 20, 430, false);
    ASSERT_EQ(FrontWindow(), v);
    const UInt32 draws = toolbox::menus::MenuBarDrawCount();
    // The close box of the window behind: brought to the front, the menu bar refreshed, then
    // GOAWAY(false); the window stays open.
    const Rect content = contentOf(w);
    const Point closeBox{static_cast<SInt16>(content.top - 11), static_cast<SInt16>(content.left + 15)};
    editNotes().clear();
    {
        InputScript script;
        script.PressMouse(0.1, closeBox).ReleaseMouse(0.2, closeBox);
        play(script, 0.4);
    }
    EXPECT_EQ(FrontWindow(), w);
    EXPECT_GT(toolbox::menus::MenuBarDrawCount(), draws);
    Notes sent = notes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "GOAWAY W false"), 1) << testing::PrintToString(sent);
    EXPECT_TRUE(IsWindowVisible(w));
    // The zoom box: zoomed to the ideal size FITWIDTH and FITHEIGHT answer, with ADJUST;
    // no GOAWAY.
    const Point zoomBox{static_cast<SInt16>(content.top - 11), static_cast<SInt16>(content.left + 57)};
    editNotes().clear();
    {
        InputScript script;
        script.PressMouse(0.1, zoomBox).ReleaseMouse(0.2, zoomBox);
        play(script, 0.4);
    }
    sent = notes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ADJUST W 500 300 300 200"), 1)
        << testing::PrintToString(sent);
    for (const std::string& note : sent)
        EXPECT_EQ(note.find("GOAWAY"), std::string::npos) << note;
    Rect port{};
    GetWindowPortBounds(w, &port);
    EXPECT_EQ(port.right - port.left, 300);
    // The grow box: within the window's minimum size, with ADJUST from the old size.
    const Rect zoomed = contentOf(w);
    const Point grow{static_cast<SInt16>(zoomed.bottom - 5), static_cast<SInt16>(zoomed.right - 5)};
    const Point shrunk{static_cast<SInt16>(grow.v - 150), static_cast<SInt16>(grow.h - 250)};
    editNotes().clear();
    {
        InputScript script;
        script.PressMouse(0.1, grow).MoveMouse(0.2, shrunk).ReleaseMouse(0.3, shrunk);
        play(script, 0.5);
    }
    Notes adjusts = notesStarting("ADJUST");
    ASSERT_FALSE(adjusts.empty());
    EXPECT_EQ(adjusts.back(), "ADJUST W 300 200 150 120");
}

TEST_F(EditWindowsTest, ActivationIsToldUnlessAModalWindowRuns) {
    openWindow(0, "W", 1);
    openWindow(3, "V", 2);
    {
        InputScript script;
        play(script, 0.1);
    }
    for (int32_t modal : {0, 1}) {
        SCOPED_TRACE(modal);
        editor::gRunningModalWindow = modal;
        editNotes().clear();
        for (int root : {0, 3}) {
            send(Q_SELECT, roots[root]);
            InputScript script;
            play(script, 0.1);
        }
        Notes sent = notesStarting("ACTIVATE");
        EXPECT_EQ(sent, modal == 0 ? (Notes{"ACTIVATE V false", "ACTIVATE W true", "ACTIVATE W false",
                                            "ACTIVATE V true"})
                                   : Notes{});
    }
    editor::gRunningModalWindow = 0;
}

} // namespace
} // namespace harness
