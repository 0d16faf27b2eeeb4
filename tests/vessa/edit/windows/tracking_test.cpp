// View tracking from scripted gestures in both modes, and the contextual menu shown from a
// view's click.

#include <toolbox/menus.h>

#include <SDL2/SDL_scancode.h>

#include "window_fixture.h"

namespace harness {
namespace {

using toolbox::events::InputScript;

// Each test scripts a mouse gesture over view A, runs the event loop on it and compares the
// recorded notes with the exact expected sequence. SetUp opens one window and lets its opening
// events pass; track then sets the mode on the view and empties the notes, so it has to come
// before the gesture is played. The contextual menu tests build on the same window and points, but
// fill the menu bar's table first and look at the menu while the script holds the mouse button
// down.
class EditTracking : public EditWindows {
  protected:
    void SetUp() override {
        EditWindows::SetUp();
        openWindow(0, "W", 1);
        InputScript script;
        play(script, 0.1);
    }
    // A global point at h, v of view A (at (20, 30) of the window at (300, 100)).
    static Point inA(SInt16 h, SInt16 v) {
        // Point takes v first. inA(80, 50) is v = 100 + 30 + 50 = 180 and h = 300 + 20 + 80 = 400.
        return Point{static_cast<SInt16>(130 + v), static_cast<SInt16>(320 + h)};
    }
    // The notes but the resting reports.
    static Notes moves() {
        // A SCROLLMOUSE note is dropped when it ends in " true"; "TRACK true" stays because both
        // conditions must hold. For a note shorter than five characters the start position wraps
        // to a huge value, find answers npos and the note is kept.
        Notes kept;
        for (const std::string& note : notes())
            if (note.find(" true", note.size() - 5) == std::string::npos || note.rfind("SCROLLMOUSE", 0) != 0)
                if (note.rfind("CURSOR", 0) != 0 && note.rfind("SETNUMPAD", 0) != 0) kept.push_back(note);
        return kept;
    }
    void track(bool dragMode, bool atOnce) {
        setField(roots[1], Q_TRACKING, gqTrue);
        setField(roots[1], Q_DRAGMODE, qel::makeBoolean(dragMode));
        setField(roots[1], Q_ATONCE, qel::makeBoolean(atOnce));
        editNotes().clear();
    }
};

TEST_F(EditTracking, DragModeFollowsOnePress) {
    track(true, false);
    {
        // The key is typed between two moves, while the button is down. Its KEYDOWN is expected
        // after TRACK has answered, which shows that tracking leaves it in the queue.
        InputScript script;
        script.PressMouse(0.1, inA(80, 50))
            .MoveMouse(0.2, inA(90, 50))
            .TypeKey(0.25, SDL_SCANCODE_A)
            .MoveMouse(0.3, inA(100, 55))
            .ReleaseMouse(0.4, inA(100, 55));
        play(script, 0.6);
    }
    EXPECT_EQ(moves(), (Notes{"CLICK WA 80 50 1 false true", "MOUSEDOWN 80 50", "MOUSEMOVING 80 50",
                              "SCROLLMOUSE 90 50 false", "MOUSEMOVING 90 50", "SCROLLMOUSE 100 55 false",
                              "MOUSEUP 100 55", "TRACK true", "KEYDOWN a"}))
        << "the key stays queued";
    // Released without moving: nothing, and TRACK answers false; at once it runs.
    for (bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce);
        track(true, atOnce);
        InputScript script;
        // The press waits until 1.0 because it hits the same spot as the one before. Soon after
        // that one it could join its click series, and CLICK would then report 2 instead of 1.
        script.PressMouse(1.0, inA(80, 50)).ReleaseMouse(1.1, inA(80, 50));
        play(script, 1.3);
        EXPECT_EQ(moves(), atOnce ? (Notes{"CLICK WA 80 50 1 false true", "MOUSEDOWN 80 50", "MOUSEUP 80 50",
                                           "TRACK true"})
                                  : (Notes{"CLICK WA 80 50 1 false true", "TRACK false"}));
    }
}

TEST_F(EditTracking, ClickByClickModeGoesOnUntilAPressNearTheStartOrADoublePress) {
    struct GestureCase {
        const char* name;
        SInt16 apart; // of the two presses far from the start
        Notes sent;
    };
    // A step is reported at the last known point and a new point comes through SCROLLMOUSE. In the
    // 6 px case the press at 166 first gives MOUSEDOWNSTEP 160 50, then SCROLLMOUSE 166 50. The
    // last press, at (83, 53), is 3 px from the start (80, 50) on both axes and ends the gesture
    // with MOUSEUP.
    const GestureCase cases[] = {
        {"4 px: a double press ends it",
         4,
         {"CLICK WA 80 50 1 false true", "MOUSEDOWN 80 50", "MOUSEUPSTEP 80 50", "MOUSEMOVING 80 50",
          "SCROLLMOUSE 160 50 false", "MOUSEDOWNSTEP 160 50", "MOUSEUPSTEP 160 50", "MOUSEDOWNSTEP 160 50",
          "MOUSEUP 160 50", "TRACK true"}},
        {"6 px: it goes on to a press near the start",
         6,
         {"CLICK WA 80 50 1 false true", "MOUSEDOWN 80 50", "MOUSEUPSTEP 80 50", "MOUSEMOVING 80 50",
          "SCROLLMOUSE 160 50 false", "MOUSEDOWNSTEP 160 50", "MOUSEUPSTEP 160 50", "MOUSEDOWNSTEP 160 50",
          "MOUSEMOVING 160 50", "SCROLLMOUSE 166 50 false", "MOUSEUPSTEP 166 50", "MOUSEMOVING 166 50",
          "SCROLLMOUSE 83 53 false", "MOUSEDOWNSTEP 83 53", "MOUSEUP 83 53", "TRACK true"}},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        track(false, false);
        InputScript script;
        script.PressMouse(0.1, inA(80, 50))
            .ReleaseMouse(0.15, inA(80, 50))
            .TypeKey(0.2, SDL_SCANCODE_A)
            .MoveMouse(0.3, inA(160, 50))
            .PressMouse(0.4, inA(160, 50))
            .ReleaseMouse(0.45, inA(160, 50))
            .PressMouse(0.5, inA(static_cast<SInt16>(160 + c.apart), 50))
            .ReleaseMouse(0.55, inA(static_cast<SInt16>(160 + c.apart), 50));
        // Only the 6 px case is still tracking here. After the 4 px double press the gesture is
        // over, so a further press would start a new one and add its own CLICK.
        if (c.apart > 5)
            script.MoveMouse(0.7, inA(83, 53)).PressMouse(0.8, inA(83, 53)).ReleaseMouse(0.85, inA(83, 53));
        play(script, 1.0);
        EXPECT_EQ(moves(), c.sent);
        // In drag mode the key comes through once tracking is over; here the A typed at 0.2 must
        // leave no note, not even after TRACK.
        for (const std::string& note : notes())
            EXPECT_EQ(note.rfind("KEYDOWN", 0), std::string::npos) << "keys are discarded";
    }
}

class EditContextualMenu : public EditTracking {
  protected:
    // Item item of the menu bar's table: TRIGGER of gApplication with value, always possible.
    void possible(int32_t item, const char* value) {
        // fqFromMessage leaves the message as a value in the accumulator, so it is copied out
        // before the next send can overwrite it. The void after it in SETITEM stands where an
        // update message could be given.
        Value trigger{};
        run([&] {
            fqFromMessage(machine, Q_TRIGGER);
            trigger = machine->accumulator;
        });
        send(Q_SETITEM, global(Q_GUIMENUBAR),
             {integer(item), global(Q_GAPPLICATION), trigger, gqVoid, string(value)});
    }
    // The items of the open contextual menu, separators as "-".
    static std::vector<std::string> openItems() {
        std::vector<std::string> texts;
        // The menu is found by its ID, 256, and only while it is open, so this must be called from
        // within the script. The placeholder text makes a missing menu readable in the failed
        // comparison.
        MenuRef menu = GetMenuHandle(256);
        if (menu == nullptr) return {"no menu"};
        for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
            // A command ID of 0 marks a separator here. The text is a Pascal string: for "Cut"
            // text[0] is 3 and the letters start at text[1].
            MenuCommand command = 0;
            GetMenuItemCommandID(menu, item, &command);
            unsigned char text[256];
            GetMenuItemText(menu, item, text);
            texts.push_back(command == 0 ? "-" : std::string(reinterpret_cast<char*>(text + 1), text[0]));
        }
        return texts;
    }
};

TEST_F(EditContextualMenu, ShowsThePossibleItemsAndPostsTheChoice) {
    setField(roots[1], Q_CONTEXTUAL, gqTrue);
    struct MenuCase {
        const char* name;
        std::vector<std::pair<int32_t, const char*>> rows; // the possible items
        std::vector<std::string> shown;
        const char* choice;
    };
    // The menu: Undo, -, Cut, Copy, Paste, Clear, -, Select All ('undo' 15 ... 'sall' 20).
    const MenuCase cases[] = {
        {"two separators around disabled items show one",
         {{15, "undo"}, {20, "all"}},
         {"Undo", "-", "Select All"},
         "Select All"},
        {"no trailing separator", {{15, "undo"}, {16, "cut"}}, {"Undo", "-", "Cut"}, "Cut"},
        {"no leading separator", {{17, "copy"}}, {"Copy"}, "Copy"},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the table, or the previous case's items would still be possible: Select All of
        // the first case would show up in the second.
        send(Q_INITIALIZEITEMS, global(Q_GUIMENUBAR));
        for (auto [item, value] : c.rows)
            possible(item, value);
        std::vector<std::string> shown;
        editNotes().clear();
        {
            // The press opens the menu, the call at 0.2 reads its items while it is still up, and
            // the release at 0.3 picks one. shown is declared outside this block because the
            // lambda fills it by reference.
            InputScript script;
            script.PressMouse(0.1, inA(80, 50))
                .Call(0.2, [&] { shown = openItems(); })
                .ReleaseOnMenuItem(0.3, c.choice);
            play(script, 0.5);
        }
        EXPECT_EQ(shown, c.shown);
        Notes triggers = notesStarting("TRIGGER");
        // In each case the choice is the last row, so its value is the one TRIGGER must carry, and
        // exactly once.
        EXPECT_EQ(triggers, Notes{std::string("TRIGGER ") + c.rows.back().second});
        EXPECT_EQ(GetMenuHandle(256), nullptr) << "the menu is gone";
    }
    // An UPDATEITEM that raises: reported, and the menu goes all the same.
    send(Q_INITIALIZEITEMS, global(Q_GUIMENUBAR));
    setField(global(Q_GAPPLICATION), Q_FAILCODE, integer(77));
    Value update{};
    run([&] {
        fqFromMessage(machine, Q_OPENFILE);
        update = machine->accumulator;
    });
    // Here the fourth argument is a message instead of void, so the item has to be asked for
    // before it can be shown, and the fail code makes that raise.
    send(Q_SETITEM, global(Q_GUIMENUBAR), {integer(15), global(Q_GAPPLICATION), update, update, string("x")});
    editNotes().clear();
    {
        InputScript script;
        script.PressMouse(0.1, inA(80, 50)).ReleaseMouse(0.2, inA(80, 50));
        play(script, 0.4);
    }
    EXPECT_EQ(GetMenuHandle(256), nullptr);
    Notes reports = notesStarting("REPORTERROR");
    EXPECT_EQ(reports, (Notes{"REPORTERROR 77"}));
    // Cleared so that nothing sent to gApplication later, during TearDown for instance, meets the
    // code 77.
    setField(global(Q_GAPPLICATION), Q_FAILCODE, gqVoid);
}

} // namespace
} // namespace harness
