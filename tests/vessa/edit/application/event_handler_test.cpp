// The authoring program's start-up method, application event handler and timer through
// real events: quitting by key and by the bar, the command-to-item table, keys, the
// timer's tick and the wheel.

#include <toolbox/events.h>
#include <toolbox/input_script.h>
#include <toolbox/windows.h>

#include <SDL2/SDL_keyboard.h>

#include "edit_fixture.h"

namespace harness {
namespace {

// Drives the editor's event handling with scripted keys, menu picks, clock steps and wheel turns,
// and judges it by the notes the recording objects leave. The first test lets RUN do its own
// set-up; the others call setUpProgram, then run the event loop under an InputScript that quits
// it, call ProcessHICommand, or step the clock and fetch events by hand. Editor globals such as
// gMouseControl and gRunningModalWindow are set directly to choose the handler's state. Notes pile
// up until cleared, so a case must start from an empty list.
class EditEvents : public EditTest {};

// The program's one start-up method, ended by what the script does at 0.5 s.
TEST_F(EditEvents, TheStartUpMethodRunsUntilQuitByKeyOrByTheMenuBar) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "Ctrl+Q" : "Quit chosen in the bar");
        editNotes().clear();
        // The fresh program object replaces the last pass's in the root. setUp stays false because
        // setUpProgram is not used, so TearDown sends no TEARDOWN after this test.
        roots[kProgramRoot] = create(Q_CRECORDINGEDITPROGRAM);
        {
            toolbox::events::InputScript script;
            if (way == 0)
                script.TypeKey(0.5, SDL_SCANCODE_Q, KMOD_LCTRL);
            else
                script.ChooseMenuItem(0.5, {"File", "Quit"});
            EXPECT_EQ(raised(Q_RUN, roots[kProgramRoot]), 0);
        }
        // POSTITEM 14 carried out the quit row: DOQUIT, which sends QUIT; RUN returned.
        EXPECT_EQ(notes(), Notes{"DOQUIT"});
        EXPECT_FALSE(editor::IsRunning());
        EXPECT_EQ(toolbox::menus::DrawnMenuBarTitles(),
                  (std::vector<std::string>{"Ostrel Editor", "File", "Edit", "Find", "Window"}));
        // The titles are still drawn after RUN returns, so the handlers and the bar are taken down
        // here and the second pass builds its own.
        editor::RemoveApplicationHandlers();
        ClearMenuBar();
    }
}

struct CommandCase {
    const char* name;
    UInt32 command;
    bool mouseControl;
    OSStatus status;
    Notes sent;
};

TEST_F(EditEvents, CommandsReachTheItemTableByTheirItemNumbers) {
    setUpProgram();
    // Rows are filled at both ends of the range, 1 and COUNT (1100), and at 14, the row the 'quit'
    // command is turned into.
    for (int32_t item : {1, 14, 1100}) {
        roots[1] = string("item " + std::to_string(item));
        fqFromMessage(machine, Q_TRIGGER);
        // The accumulator is overwritten by the next fqFromMessage, so the result is copied out
        // before the machine is used again.
        const Value trigger = machine->accumulator;
        send(Q_SETITEM, global(Q_GUIMENUBAR),
             {integer(item), global(Q_GAPPLICATION), trigger, gqVoid, roots[1]});
    }
    const CommandCase cases[] = {
        {"the first item", 1, false, noErr, {"TRIGGER item 1"}},
        {"COUNT is taken", 1100, false, noErr, {"TRIGGER item 1100"}},
        {"COUNT + 1 is passed on", 1101, false, eventNotHandledErr, {}},
        {"0 is passed on", 0, false, eventNotHandledErr, {}},
        {"'quit' is item 14", MakeFourCharCode("quit"), false, noErr, {"TRIGGER item 14"}},
        {"another four-character ID is passed on", MakeFourCharCode("open"), false, eventNotHandledErr, {}},
        {"all is passed on while a control tracks", 1, true, eventNotHandledErr, {}},
        {"a standard command too", MakeFourCharCode("undo"), true, eventNotHandledErr, {}},
    };
    int marker = 0;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        editNotes().clear();
        // These cases depend only on whether the pointer is null, so a local's address serves as
        // the tracked control.
        editor::gMouseControl = c.mouseControl ? &marker : nullptr;
        HICommand command{};
        command.commandID = c.command;
        EXPECT_EQ(ProcessHICommand(&command), c.status);
        EXPECT_EQ(notes(), c.sent);
    }
}

struct KeyCase {
    const char* name;
    std::vector<std::pair<int, UInt16>> keys; // SDL scancode, SDL modifiers
    int32_t modal;
    Notes sent;
};

TEST_F(EditEvents, ScriptedKeysReachTheFocusAsCharacters) {
    setUpProgram();
    // After Option-e the accent waits for the next key: e joins it into a single é, while t makes
    // the accent arrive alone first, without a SETNUMPAD of its own, and then follows as an
    // ordinary key.
    const KeyCase cases[] = {
        {"Ctrl with a key no menu uses is swallowed", {{SDL_SCANCODE_B, KMOD_LCTRL}}, 0, {}},
        {"with Shift it is delivered",
         {{SDL_SCANCODE_B, KMOD_LCTRL | KMOD_LSHIFT}},
         0,
         {"SETNUMPAD false", "KEYDOWN B"}},
        {"Option-e, e",
         {{SDL_SCANCODE_E, KMOD_LALT}, {SDL_SCANCODE_E, 0}},
         0,
         {"SETNUMPAD false", "KEYDOWN é"}},
        {"Option-e, t",
         {{SDL_SCANCODE_E, KMOD_LALT}, {SDL_SCANCODE_T, 0}},
         0,
         {"KEYDOWN ´", "SETNUMPAD false", "KEYDOWN t"}},
        {"keypad 5", {{SDL_SCANCODE_KP_5, 0}}, 0, {"SETNUMPAD true", "KEYDOWN 5"}},
        {"digit 5", {{SDL_SCANCODE_5, 0}}, 0, {"SETNUMPAD false", "KEYDOWN 5"}},
        {"passed on while a modal window is open", {{SDL_SCANCODE_A, 0}}, 1, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Key state and the modal count are set afresh so that a case cannot inherit them from the
        // one before.
        editor::ResetKeyState();
        editor::gRunningModalWindow = c.modal;
        {
            toolbox::events::InputScript script;
            // Keys go 0.1 s apart and the quit takes the next slot: two keys fall at 0.1 and 0.2
            // and the quit at 0.3, so the loop ends only after the last key.
            double at = 0.1;
            for (auto [scancode, modifiers] : c.keys) {
                script.TypeKey(at, scancode, modifiers);
                at += 0.1;
            }
            script.Call(at, [] { QuitApplicationEventLoop(); });
            editNotes().clear();
            RunApplicationEventLoop();
        }
        EXPECT_EQ(notes(), c.sent);
    }
}

int gDragHookCalls = 0;
// Installed as the drag tracking handler. It checks the arguments a tick passes and counts its
// calls, so one call can be told from none or several.
OSErr noteDragTracking(SInt16 message, WindowRef window, void* refcon, void* drag) {
    EXPECT_EQ(message, editor::kDragTrackingInWindow);
    EXPECT_EQ(window, editor::gDragWindow);
    EXPECT_EQ(refcon, nullptr);
    EXPECT_EQ(drag, editor::gDragReference);
    ++gDragHookCalls;
    return noErr;
}

TEST_F(EditEvents, EachTickFeedsADragOrPollsAndIdlesUnlessBlocked) {
    setUpProgram();
    EventRecord event;
    GetNextEvent(0, &event); // the first firing is due at once
    // editNotes() is compared directly because notes() drops exactly the three names this test is
    // about.
    EXPECT_EQ(editNotes(), (Notes{"POLLCURSOR", "IDLE", "POLL"}));

    int drag = 0;
    editor::gDragReference = &drag;
    editor::gDragTrackingHandlerUPP = noteDragTracking;
    gDragHookCalls = 0;
    editNotes().clear();
    // A sixtieth of a second, rounded up, makes one more tick due.
    clock.AdvanceMicroseconds(16667);
    GetNextEvent(0, &event);
    EXPECT_EQ(gDragHookCalls, 1);
    EXPECT_EQ(editNotes(), Notes{});

    editor::gDragReference = nullptr;
    // With the drag gone a tick would poll and idle again, so the empty notes below come from the
    // block alone.
    editor::gRunningBlockCallBacks = 1;
    clock.AdvanceMicroseconds(16667);
    GetNextEvent(0, &event);
    EXPECT_EQ(editNotes(), Notes{}) << "nothing while callbacks are blocked";
    editor::gRunningBlockCallBacks = 0;
    clock.AdvanceMicroseconds(16667);
    GetNextEvent(0, &event);
    EXPECT_EQ(editNotes(), (Notes{"POLLCURSOR", "IDLE", "POLL"}));
}

TEST_F(EditEvents, TheWheelOverAProgramWindowDispatchesScrollWheel) {
    setUpProgram();
    struct WheelCase {
        long reference;
        UInt16 axis;
        Notes sent;
    };
    const WheelCase cases[] = {
        {3, kEventMouseWheelAxisY, {"DISPATCHWINDOW 3 SCROLLWHEEL 2"}},
        {3, kEventMouseWheelAxisX, {}},
        {0, kEventMouseWheelAxisY, {}},
        {-1, kEventMouseWheelAxisY, {}},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.reference);
        // A Rect runs top, left, bottom, right and a Point is vertical first, so the wheel at
        // {150, 200} lands in the middle of this window.
        const Rect bounds{100, 100, 200, 300};
        WindowRef window = nullptr;
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window), noErr);
        SetWRefCon(window, reinterpret_cast<SRefCon>(c.reference));
        ShowWindow(window);
        {
            toolbox::events::InputScript script;
            script.Wheel(0.1, Point{150, 200}, 2, c.axis).Call(0.2, [] { QuitApplicationEventLoop(); });
            editNotes().clear();
            RunApplicationEventLoop();
        }
        EXPECT_EQ(notes(), c.sent);
        // The windows share one place on the screen, so this one goes before the next case opens
        // its own.
        DisposeWindow(window);
    }
}

} // namespace
} // namespace harness
