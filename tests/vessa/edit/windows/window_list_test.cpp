// The window list: routing, cursor polling over views, the modal brackets with floating
// windows, the front and next visible windows, and the cursors.

#include <toolbox/cursors.h>

#include <cstring>
#include <optional>

#include "../../../../editor/window_list/cursor_shapes.h"
#include "window_fixture.h"

namespace harness {
namespace {

using toolbox::events::InputScript;

// The tests send messages to the program's one window list object and check the notes, the answers
// and the current cursor. The list finds a window by the reference it was opened or added with,
// and a control by its item number within that window. Polling also depends on two globals, the
// control under the cursor and the control whose click is being handled, which some tests set
// directly. Calls that come in pairs, around blocking callbacks and modal windows, are balanced
// again before a test ends.
class EditWindowList : public EditWindows {
  protected:
    Value list() { return global(Q_GUIWINDOWLIST); }
    // The notes of the cursor messages since the last clear.
    static Notes cursorNotes() { return notesStarting("CURSOR"); }
};

TEST_F(EditWindowList, DispatchingForwardsAndIgnoresTheUnknown) {
    openWindow(0, "W", 4);
    // A message to be forwarded is passed as a value, which fqFromMessage leaves in the
    // accumulator.
    Value message{};
    run([&] {
        fqFromMessage(machine, Q_FITWIDTH);
        message = machine->accumulator;
    });
    EXPECT_EQ(send(Q_DISPATCHWINDOW, list(), {integer(4), message, integer(10)}), integer(300));
    // No window has reference 5, so the answer is void and nothing is raised.
    EXPECT_EQ(send(Q_DISPATCHWINDOW, list(), {integer(5), message, integer(10)}), gqVoid);
    run([&] {
        fqFromMessage(machine, Q_CURSORENTER);
        message = machine->accumulator;
    });
    editNotes().clear();
    // The arguments are window reference, item, message and then the message's own. Only the first
    // send finds both window 4 and its item 2; item 9 and window 6 do not exist, so a single note
    // is expected.
    send(Q_DISPATCHCONTROL, list(), {integer(4), integer(2), message, integer(1), integer(2)});
    send(Q_DISPATCHCONTROL, list(), {integer(4), integer(9), message, integer(1), integer(2)});
    send(Q_DISPATCHCONTROL, list(), {integer(6), integer(2), message, integer(1), integer(2)});
    EXPECT_EQ(notes(), (Notes{"CURSORENTER WB 1 2"}));
}

TEST_F(EditWindowList, PollingFollowsTheMouseAcrossViews) {
    openWindow(0, "W", 1);
    openWindow(3, "V", 2);
    // Each openWindow fills three roots: W and its views take 0 to 2, V and its views 3 to 5.
    WindowRef w = windowOf(0), v = windowOf(3);
    MoveWindow(v, 300, 450, false); // below W, inactive
    // V was opened last and would be in front. Selecting W makes V the inactive window that a
    // later step needs.
    SelectWindow(w);
    {
        InputScript script;
        script.MoveMouse(0.05, Point{740, 1000}); // on the desktop, whatever came before
        play(script, 0.1);
    }
    // Each move polls once; the timer is kept quiet.
    send(Q_BEFOREBLOCKINGCALLBACKS, list());
    struct Step {
        const char* name;
        Point where; // global
        bool pollAgain;
        Notes sent;
        std::optional<ThemeCursor> cursor; // when no view is under the mouse
    };
    // Points are v first, notes h first: (150, 350) less the window's (100, 300) and view A's (30,
    // 20) gives "30 20". A leave uses the coordinates of the view being left, so h = 560 gives WA
    // 240. Over the other window the expected leave is the global point less view B's place (240,
    // 30) in its window: 350 - 240 = 110 and 500 - 30 = 470.
    const Step steps[] = {
        {"into view A",
         {150, 350},
         true,
         {"CURSORENTER WA 30 20", "CURSORMOVED WA 30 20", "CURSORIDLE WA 30 20"},
         {}},
        {"within A", {152, 351}, false, {"CURSORMOVED WA 31 22"}, {}},
        {"into view B",
         {150, 560},
         false,
         {"CURSORLEAVE WA 240 20", "CURSORENTER WB 20 20", "CURSORMOVED WB 20 20"},
         {}},
        {"into the inactive window's view", {500, 350}, false, {"CURSORLEAVE WB 110 470"}, kThemeArrowCursor},
        {"over the text field", {255, 350}, false, {}, kThemeIBeamCursor},
        {"over the button", {305, 330}, false, {}, kThemeArrowCursor},
        {"the desktop", {740, 1000}, false, {}, kThemeArrowCursor},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The watch cursor serves as a marker. Over an active view it must still be there
        // afterwards, as the list leaves the cursor to the view; elsewhere the list must have
        // replaced it.
        SetThemeCursor(kThemeWatchCursor);
        editNotes().clear();
        {
            InputScript script;
            script.MoveMouse(0.05, step.where);
            play(script, 0.1);
        }
        // A second poll without a move in between gives CURSORIDLE where the first gave
        // CURSORMOVED.
        if (step.pollAgain) send(Q_POLLCURSOR, list());
        EXPECT_EQ(cursorNotes(), step.sent);
        const auto cursor = toolbox::cursors::CurrentCursor();
        EXPECT_EQ(cursor.theme, step.cursor.value_or(kThemeWatchCursor)) << "views set their own";
    }
    // While a click is handled nothing is polled; a dead control is no control.
    editor::gMouseControl = controlOf(1);
    editNotes().clear();
    send(Q_POLLCURSOR, list());
    EXPECT_EQ(cursorNotes(), Notes{});
    // Polling stays silent as long as this is set, so it is cleared before the callbacks are let
    // run again.
    editor::gMouseControl = nullptr;
    send(Q_AFTERBLOCKINGCALLBACKS, list());
}

TEST_F(EditWindowList, UnbindingTheViewUnderTheCursorForgetsIt) {
    openWindow(0, "W", 1);
    // Set by hand, so no mouse movement is needed to put the view under the cursor.
    editor::gCursorControl = controlOf(1);
    send(Q_TERMINATEDATA, roots[1]);
    EXPECT_EQ(editor::gCursorControl, nullptr);
    EXPECT_EQ(field(roots[1], Q_DATA), gqVoid);
    // A control whose window is gone is taken as none by the poll.
    editor::gCursorControl = controlOf(2);
    // Closing the window leaves gCursorControl pointing at a control that no longer exists. The
    // poll has to notice this, send no CURSORLEAVE and set the pointer to null.
    send(Q_CLOSE, roots[0]);
    editNotes().clear();
    send(Q_POLLCURSOR, list());
    EXPECT_EQ(cursorNotes(), Notes{});
    EXPECT_EQ(editor::gCursorControl, nullptr);
    // An item without a control: refused, DATA stays NONE.
    openWindow(3, "V", 2);
    // Slot 6 lies past V's three roots and is not listed in open, so TearDown never sends CLOSE to
    // this object, whatever its DATA holds. 'DLOG' 300 has items 1 to 4, hence no control for item
    // 9.
    roots[6] = create(Q_CRECORDINGVIEW);
    EXPECT_EQ(raised(Q_ADDCONTROL, roots[3], {roots[6], integer(9)}), qel::kRuntimeFailure);
    EXPECT_EQ(field(roots[6], Q_DATA), gqVoid);
    // A forged or wrong-kind control id is refused too.
    setField(roots[6], Q_DATA, qel::makeValue(qel::kTagHandle, 0x7FFF0001));
    // The value has the handle tag, but its number belongs to no control, so the tag alone is not
    // enough to be accepted.
    EXPECT_EQ(raised(Q_TERMINATEDATA, roots[6]), qel::kRuntimeFailure);
    // A live handle this time, but a window's and not a control's.
    setField(roots[6], Q_DATA, field(roots[3], Q_DATA));
    EXPECT_EQ(raised(Q_TERMINATEDATA, roots[6]), qel::kRuntimeFailure);
}

// A floating window with one view-like pane (item 1) that the window object "F" (reference
// 9) knows, its pane under the views' handler.
class FloatingWindow {
  public:
    // The two references tie the toolbox objects to the program's: 9 is the number the test gives
    // to ADDWINDOW, 1 the item it gives to ADOPT. If either differs, the pane's events find no
    // view and no HILITE note appears. The bounds start at h = 850, to the right of where 'DLOG'
    // 300 windows open (300 to 800).
    FloatingWindow() {
        const Rect bounds{100, 850, 300, 1000};
        CreateNewWindow(kFloatingWindowClass, kWindowStandardHandlerAttribute, &bounds, &window);
        SetWRefCon(window, reinterpret_cast<SRefCon>(intptr_t{9}));
        const Rect paneBounds{10, 10, 50, 50};
        CreateUserPaneControl(window, &paneBounds, 0, &pane);
        SetControlReference(pane, reinterpret_cast<SRefCon>(intptr_t{1}));
        InstallControlEventHandler(pane, NewEventHandlerUPP(editor::cUIViewEventHandler), std::size(kTypes),
                                   kTypes, pane, nullptr);
        ShowWindow(window);
    }
    // Disposing of the window also disposes of the pane in it.
    ~FloatingWindow() { DisposeWindow(window); }
    WindowRef window = nullptr;
    ControlRef pane = nullptr;

  private:
    // Only activation and deactivation reach the views' handler, so the pane's notes come from
    // dimming and lighting alone.
    static constexpr EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlActivate},
                                               {kEventClassControl, kEventControlDeactivate}};
};

TEST_F(EditWindowList, NestedModalRunsDimFloatingWindowsOnce) {
    FloatingWindow floating;
    roots[0] = create(Q_CRECORDINGWINDOW);
    roots[1] = create(Q_CRECORDINGVIEW);
    setField(roots[1], Q_NAME, string("F"));
    // The objects are bound to an existing window without OPEN, so TearDown does not know of them
    // and the test removes the window from the list itself at the end.
    send(Q_ADOPT, roots[0], {roots[1], integer(1)});
    send(Q_ADDWINDOW, list(), {roots[0], integer(9)});
    editNotes().clear();
    // The count runs 1, 2, 1, 0. Floating windows are dimmed on the way from 0 to 1 and lit on the
    // way from 1 to 0; the inner pair leaves them alone. REFRESHMEDIA follows each closing, the
    // inner one too.
    const struct {
        uint16_t message;
        bool modal, lit;
        Notes sent;
    } steps[] = {
        {Q_BEFOREOPENINGMODALWINDOW, true, false, {"BEFOREOPENINGMODALWINDOW", "HILITE F false"}},
        {Q_BEFOREOPENINGMODALWINDOW, true, false, {"BEFOREOPENINGMODALWINDOW"}},
        {Q_AFTERCLOSINGMODALWINDOW, true, false, {"AFTERCLOSINGMODALWINDOW", "REFRESHMEDIA"}},
        {Q_AFTERCLOSINGMODALWINDOW,
         false,
         true,
         {"AFTERCLOSINGMODALWINDOW", "HILITE F true", "REFRESHMEDIA"}},
    };
    for (const auto& step : steps) {
        editNotes().clear();
        send(step.message, list());
        EXPECT_EQ(notes(), step.sent);
        EXPECT_EQ(send(Q_ISMODAL, list()), qel::makeBoolean(step.modal));
        EXPECT_EQ(bool(IsWindowHilited(floating.window)), step.lit);
    }
    // Unbalanced, the count goes below 0 and counts as modal.
    send(Q_AFTERCLOSINGMODALWINDOW, list());
    // At -1 the list answers modal, so any count but 0 does. The opening that follows brings it
    // back to 0.
    EXPECT_EQ(send(Q_ISMODAL, list()), gqTrue);
    send(Q_BEFOREOPENINGMODALWINDOW, list());
    EXPECT_EQ(send(Q_ISMODAL, list()), gqFalse);
    send(Q_REMOVEWINDOW, list(), {integer(9)});
}

TEST_F(EditWindowList, FrontAndNextVisibleWindows) {
    EXPECT_EQ(send(Q_GETFRONTFILEWINDOW, list()), gqVoid);
    openWindow(0, "W", 1);
    openWindow(3, "V", 2);
    // V was opened last, so it is in front, and W follows it. Past the last window the answer is
    // void.
    EXPECT_EQ(send(Q_GETFRONTFILEWINDOW, list()), roots[3]);
    EXPECT_EQ(send(Q_GETNEXTFILEWINDOW, list(), {roots[3]}), roots[0]);
    EXPECT_EQ(send(Q_GETNEXTFILEWINDOW, list(), {roots[0]}), gqVoid);
    send(Q_SHOW, roots[3], {gqFalse});
    send(Q_SHOW, roots[0], {gqFalse});
    EXPECT_EQ(send(Q_GETFRONTFILEWINDOW, list()), gqVoid) << "only hidden windows";
    // A view's DATA is a control handle, so it is refused with an error instead of being answered
    // with void.
    EXPECT_EQ(raised(Q_GETNEXTFILEWINDOW, list(), {roots[1]}), qel::kRuntimeFailure) << "a view's DATA";
}

TEST_F(EditWindowList, EachSetterSetsItsCursor) {
    namespace shapes = editor::cursor_shapes;
    // Each case gives either a theme cursor or a cursor record, never both, and the themed flag
    // must tell which kind was set.
    const struct {
        uint16_t message;
        std::optional<ThemeCursor> theme;
        const Cursor* shape;
    } cases[] = {
        {Q_SETARROWCURSOR, kThemeArrowCursor, nullptr},
        {Q_SETCONTEXTCURSOR, kThemeContextualMenuArrowCursor, nullptr},
        {Q_SETIBEAMCURSOR, kThemeIBeamCursor, nullptr},
        {Q_SETCROSSADDCURSOR, {}, &shapes::kCrossAdd},
        {Q_SETCROSSCURSOR, {}, &shapes::kCross},
        {Q_SETCROSSINTERSECTCURSOR, {}, &shapes::kCrossIntersect},
        {Q_SETCROSSSUBTRACTCURSOR, {}, &shapes::kCrossSubtract},
        {Q_SETHANDCURSOR, {}, &shapes::kHand},
        {Q_SETLENSMINUSCURSOR, {}, &shapes::kLensMinus},
        {Q_SETLENSNONECURSOR, {}, &shapes::kLensNone},
        {Q_SETLENSPLUSCURSOR, {}, &shapes::kLensPlus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Starts from a cursor that no setter sets, so a setter that did nothing would fail the
        // check.
        SetThemeCursor(kThemeWatchCursor);
        send(c.message, list());
        const auto cursor = toolbox::cursors::CurrentCursor();
        EXPECT_EQ(cursor.themed, c.theme.has_value());
        if (c.theme) EXPECT_EQ(cursor.theme, *c.theme);
        if (c.shape) EXPECT_EQ(std::memcmp(&cursor.record, c.shape, sizeof(Cursor)), 0);
    }
    // The records hold the rows as big-endian words: the hand's first data row is 0x0180,
    // its hot spot row 0, column 7; the cross-add badge's mask starts at row 9.
    EXPECT_EQ(shapes::kHand.data[0], 0x01);
    // Read byte by byte, the check does not depend on the host's byte order: 0x0180 must be stored
    // as 0x01, 0x80.
    EXPECT_EQ(shapes::kHand.data[1], 0x80);
    EXPECT_EQ(shapes::kHand.hotSpot.v, 0);
    EXPECT_EQ(shapes::kHand.hotSpot.h, 7);
    // Row r takes bytes 2r and 2r + 1. Byte 17 is the end of row 8, still empty, and byte 19 the
    // end of row 9, where the mask has begun; data byte 12 opens row 6.
    EXPECT_EQ(shapes::kCrossAdd.mask[17], 0x00);
    EXPECT_EQ(shapes::kCrossAdd.mask[19], 0x7F);
    EXPECT_EQ(shapes::kCrossAdd.data[12], 0xFD);
}

} // namespace
} // namespace harness
