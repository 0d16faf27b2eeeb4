// The player's application object through real sends and real events: the menu bar of
// INITIALIZEDATA, the twelve menu commands, the quit states, keys and the 1/60 s timer.

#include <toolbox/events.h>
#include <toolbox/input_script.h>

#include <SDL2/SDL_keyboard.h>

#include "player_fixture.h"

namespace harness {
namespace {

using Notes = std::vector<std::string>;

// Adds nothing to PlayerTest. Each test calls initialize() itself, then acts through events or
// sends and compares notes(), the messages that reached the application, with the expected list.
class PlayerApplication : public PlayerTest {};

// The menu titles and the command IDs of menu id's items, in order.
std::vector<std::string> commandsOf(MenuID id) {
    std::vector<std::string> commands;
    MenuRef menu = GetMenuHandle(id);
    // Menu items are numbered from 1. A menu that does not exist gives an empty list, so the
    // comparison fails instead of the helper.
    for (UInt16 item = 1; menu != nullptr && item <= CountMenuItems(menu); ++item) {
        // Stays 0 for an item without a command, such as a separator, and is then written as four
        // dashes.
        MenuCommand command = 0;
        GetMenuItemCommandID(menu, item, &command);
        std::string text;
        // Takes the highest byte first, so 0x6F70656E reads as "open".
        for (int shift = 24; shift >= 0; shift -= 8)
            text += command == 0 ? '-' : static_cast<char>(command >> shift & 0xFF);
        commands.push_back(text);
    }
    return commands;
}

TEST_F(PlayerApplication, MenuBarHasTheMenusOfMBARWithoutTheLastTwoItemsOfFileAndEdit) {
    initialize();
    EXPECT_EQ(toolbox::menus::DrawnMenuBarTitles(),
              (std::vector<std::string>{"Ostrel Runtime", "File", "Edit"}));
    EXPECT_EQ(commandsOf(128), (std::vector<std::string>{"abou"}));
    EXPECT_EQ(commandsOf(129),
              (std::vector<std::string>{"open", "clos", "----", "page", "prin", "----", "quit"}));
    // The ID of Cut ends in a space, because a command ID has four characters.
    EXPECT_EQ(commandsOf(130),
              (std::vector<std::string>{"undo", "----", "cut ", "copy", "past", "clea", "sall"}));
}

// One row for each menu command: its ID, the message that asks whether it is possible, and the
// message that carries it out.
struct CommandCase {
    const char* id;
    const char* can;
    const char* process; // what processing it sends
};
const CommandCase kCommands[] = {
    {"open", "CANOPEN", "DOOPEN"},   {"clos", "CANCLOSE", "DOCLOSE"},
    {"abou", "CANABOUT", "DOABOUT"}, {"clea", "CANCLEAR", "DOCLEAR"},
    {"copy", "CANCOPY", "DOCOPY"},   {"cut ", "CANCUT", "DOCUT"},
    {"prin", "CANPRINT", "DOPRINT"}, {"page", "CANPAGESETUP", "DOPAGESETUP"},
    {"past", "CANPASTE", "DOPASTE"}, {"sall", "CANSELECTALL", "DOSELECTALL"},
    {"quit", "CANQUIT", "DOQUIT"},   {"undo", "CANUNDO", "DOUNDO"},
};

// Sends the application an update-status event for command, from item 1 of menu.
OSStatus updateStatus(UInt32 commandID, MenuRef menu) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandUpdateStatus, 0, 0, &event);
    HICommand command;
    command.commandID = commandID;
    // The menu and the index name the item whose state the handler sets. For a command the player
    // does not know, the menu may be null, as the last check of the next test has it.
    command.menu.menuRef = menu;
    command.menu.menuItemIndex = 1;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    // The status is the handler's own answer, eventNotHandledErr when it passes the event on. The
    // event belongs to this function and is released after the send.
    OSStatus status = SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
    return status;
}

TEST_F(PlayerApplication, EveryCommandAsksItsCanMessageAndCarriesOutItsDoMessage) {
    initialize();
    // Item 1 of File stands for the item of every command: the handler enables whatever
    // item the event names.
    MenuRef menu = GetMenuHandle(129);
    ASSERT_NE(menu, nullptr);
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.id);
        const UInt32 id = MakeFourCharCode(c.id);
        for (bool answer : {false, true}) {
            applicationNotes().clear();
            setField(Q_CANANSWER, qel::makeBoolean(answer));
            // Puts the item in the opposite state first, so the check below can pass only if the
            // handler really changed it.
            answer ? DisableMenuItem(menu, 1) : EnableMenuItem(menu, 1);
            EXPECT_EQ(updateStatus(id, menu), noErr);
            EXPECT_EQ(notes(), (Notes{c.can}));
            EXPECT_EQ(bool(IsMenuItemEnabled(menu, 1)), answer);
        }
        applicationNotes().clear();
        // The message of the quit command depends on this state: after a forced quit it would be
        // QUIT instead of the DOQUIT in the table.
        player::gQuitState = player::kNoQuit;
        HICommand command;
        command.commandID = id;
        EXPECT_EQ(ProcessHICommand(&command), noErr);
        EXPECT_EQ(notes(), (Notes{c.process}));
    }

    // A command outside the table goes on to the next handler; nothing is sent.
    applicationNotes().clear();
    HICommand other;
    other.commandID = MakeFourCharCode("save");
    EXPECT_NE(ProcessHICommand(&other), noErr);
    // The handler has to decline an unknown command with this result, since that is what lets the
    // event go on to the next handler.
    EXPECT_EQ(updateStatus(other.commandID, nullptr), eventNotHandledErr);
    EXPECT_EQ(notes(), Notes{});
}

TEST_F(PlayerApplication, ACanAnswerThatIsNoBooleanIsReportedAndLeavesTheItemAlone) {
    initialize();
    MenuRef menu = GetMenuHandle(130);
    ASSERT_NE(menu, nullptr);
    // An integer in place of the BOOLEAN. The loop tries the item both enabled and disabled, so
    // that "left alone" cannot be mistaken for a fixed state.
    setField(Q_CANANSWER, qel::makeInteger(3));
    for (bool enabled : {true, false}) {
        applicationNotes().clear();
        enabled ? EnableMenuItem(menu, 1) : DisableMenuItem(menu, 1);
        // The event still counts as handled: the failure goes to REPORTERROR and not into the
        // event's result.
        EXPECT_EQ(updateStatus(MakeFourCharCode("copy"), menu), noErr);
        EXPECT_EQ(notes(), (Notes{"CANCOPY", "REPORTERROR " + std::to_string(qel::kRuntimeFailure)}));
        EXPECT_EQ(bool(IsMenuItemEnabled(menu, 1)), enabled);
        EXPECT_EQ(machine->error, 0);
    }
}

TEST_F(PlayerApplication, TypedKeysReachTheApplicationThroughTheEventLoop) {
    initialize();
    // The times are seconds, and the keys go through the real event loop. Ctrl+O first asks
    // CANOPEN and then sends DOOPEN. Alt stands for Option, so Alt+E is a dead key that sends
    // nothing until the next E turns it into é. The call at 0.6 leaves the loop, which would
    // otherwise not return.
    toolbox::events::InputScript script;
    // Ctrl stands for Command: Ctrl+O is the Open item's key equivalent.
    script.TypeKey(0.1, SDL_SCANCODE_O, KMOD_LCTRL)
        .TypeKey(0.2, SDL_SCANCODE_A)
        .TypeKey(0.3, SDL_SCANCODE_E, KMOD_LALT)
        .TypeKey(0.4, SDL_SCANCODE_E)
        .TypeKey(0.5, SDL_SCANCODE_KP_9)
        .Call(0.6, [] { QuitApplicationEventLoop(); });
    RunApplicationEventLoop();
    EXPECT_EQ(notes(), (Notes{"CANOPEN", "DOOPEN", "SETNUMPAD false", "KEYDOWN a", "SETNUMPAD false",
                              "KEYDOWN é", "SETNUMPAD true", "KEYDOWN 9"}));
}

// One quit: the mouse button and quit state before it, how it is asked for, and the messages and
// state that must follow.
struct QuitCase {
    const char* name;
    bool mouseDown;
    int32_t stateBefore;
    uint16_t native; // SENDQUIT, FORCEQUIT, or 0 for the menu's quit command
    Notes sent;
    int32_t stateAfter;
};

TEST_F(PlayerApplication, QuitsAreCarriedOutOrWaitForTheMouseByTheirState) {
    initialize();
    // Two rules lie behind the rows. While the mouse is down nothing is sent and only the state is
    // kept. Otherwise the state picks the message, QUIT when forced and DOQUIT when asked, and a
    // menu quit never turns a forced state back into an asked one.
    const QuitCase cases[] = {
        {"asked", false, player::kNoQuit, Q_SENDQUIT, {"DOQUIT"}, player::kQuitAsked},
        {"forced", false, player::kNoQuit, Q_FORCEQUIT, {"QUIT"}, player::kQuitForced},
        {"asked while the mouse is down", true, player::kNoQuit, Q_SENDQUIT, {}, player::kQuitAsked},
        {"forced while the mouse is down", true, player::kNoQuit, Q_FORCEQUIT, {}, player::kQuitForced},
        {"menu", false, player::kNoQuit, 0, {"DOQUIT"}, player::kQuitAsked},
        {"menu after a forced quit", false, player::kQuitForced, 0, {"QUIT"}, player::kQuitForced},
        {"menu while the mouse is down", true, player::kNoQuit, 0, {}, player::kQuitAsked},
        {"menu while the mouse is down, forced before",
         true,
         player::kQuitForced,
         0,
         {},
         player::kQuitForced},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        applicationNotes().clear();
        player::gMouseDown = c.mouseDown;
        player::gQuitState = c.stateBefore;
        if (c.native != 0) {
            send(c.native, application());
        } else {
            HICommand command;
            command.commandID = MakeFourCharCode("quit");
            EXPECT_EQ(ProcessHICommand(&command), noErr);
        }
        EXPECT_EQ(notes(), c.sent);
        EXPECT_EQ(player::gQuitState, c.stateAfter);
    }
    // The last case leaves the state forced, so this shows that CANCELQUIT takes back even a
    // forced quit.
    send(Q_CANCELQUIT, application());
    EXPECT_EQ(player::gQuitState, player::kNoQuit);
}

TEST_F(PlayerApplication, QuitDataEndsRunAndAQuitAskedBeforeRunEndsItAtOnce) {
    initialize();
    // The payload is the answered BOOLEAN, so this reads as false before the loop has run.
    EXPECT_FALSE(send(Q_ISRUNNING, application()).payload);
    // The player's own DOQUIT leaves the loop through QUITDATA; here the loop is left
    // from inside it by the timer's first IDLE.
    bool sawRunning = false;
    {
        toolbox::events::InputScript script;
        // The flag has to be read from inside the loop, because RUN returns only after the loop
        // has ended. The inner block also ends this script before the second one is made.
        script.Call(0.2, [&] {
            sawRunning = player::gRunning;
            QuitApplicationEventLoop();
        });
        send(Q_RUN, application());
    }
    EXPECT_TRUE(sawRunning);
    EXPECT_FALSE(send(Q_ISRUNNING, application()).payload);
    // A loop that waited now would stop the program: the script ends before anything else.
    toolbox::events::InputScript after;
    // QUITDATA comes before RUN here, so RUN has to notice the earlier quit and return without
    // waiting for an event.
    send(Q_QUITDATA, application());
    send(Q_RUN, application());
    EXPECT_FALSE(player::gRunning);
}

// A raw key event for the application handler.
OSStatus sendKey(UInt32 keyCode, UInt32 modifiers) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &event);
    // Only a key code and modifiers are given, no character, so the handler has to work out the
    // character from the keyboard layout by itself.
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    OSStatus status = SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
    return status;
}

// A virtual key code, which names a place on the keyboard and not a character, with the modifier
// bits held down.
struct KeyStroke {
    UInt32 keyCode;
    UInt32 modifiers;
};
// Strokes that follow one another within one key state, and the notes they must leave together.
struct KeyCase {
    const char* name;
    std::vector<KeyStroke> strokes;
    Notes sent;
};

// The Carbon modifier bits; they are combined with | for keys pressed together.
constexpr UInt32 kCommand = 0x100, kShift = 0x200, kOption = 0x800;
// Virtual key codes of the US layout. The code of A is 0, so 0 is a real key and cannot stand for
// "no key".
constexpr UInt32 kKeyA = 0x00, kKeyE = 0x0E, kKeyX = 0x07, kKeyEscape = 0x35;

TEST_F(PlayerApplication, KeysBecomeCharactersOfTheUSLayout) {
    initialize();
    // A dead key, here Option+E, sends nothing by itself. If the next letter combines with it, one
    // character arrives, é; if not, the accent is sent alone first and the letter follows with its
    // own SETNUMPAD. Keys that give no character leave no notes at all.
    const KeyCase cases[] = {
        {"plain", {{kKeyA, 0}}, {"SETNUMPAD false", "KEYDOWN a"}},
        {"command alone is a menu shortcut", {{kKeyA, kCommand}}, {}},
        {"command and shift", {{kKeyA, kCommand | kShift}}, {"SETNUMPAD false", "KEYDOWN A"}},
        {"dead key, then a letter it combines with",
         {{kKeyE, kOption}, {kKeyE, 0}},
         {"SETNUMPAD false", "KEYDOWN é"}},
        {"dead key, then a key it does not combine with",
         {{kKeyE, kOption}, {kKeyX, 0}},
         {"KEYDOWN ´", "SETNUMPAD false", "KEYDOWN x"}},
        {"dead key alone", {{kKeyE, kOption}}, {}},
        {"escape", {{kKeyEscape, 0}}, {"SETNUMPAD false", "KEYDOWN \x1B"}},
        {"keypad decimal point 0x41", {{0x41, 0}}, {"SETNUMPAD true", "KEYDOWN ."}},
        {"keypad 9 0x5C", {{0x5C, 0}}, {"SETNUMPAD true", "KEYDOWN 9"}},
        {"0x40 and 0x5D give no character", {{0x40, 0}, {0x5D, 0}}, {}},
        {"a function key 0x60", {{0x60, 0}}, {"SETNUMPAD false", "KEYDOWN \x10"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case "dead key alone" leaves an accent waiting. Without this reset the escape case
        // after it would start with that accent.
        player::ResetKeyState();
        applicationNotes().clear();
        for (const KeyStroke& stroke : c.strokes)
            EXPECT_EQ(sendKey(stroke.keyCode, stroke.modifiers), noErr);
        EXPECT_EQ(notes(), c.sent);
    }
}

TEST_F(PlayerApplication, KeysArePassedOnUntouchedWhileAModalWindowIsOpen) {
    initialize();
    send(Q_BEFOREOPENINGMODALWINDOW, application());
    // The handler goes by this value, so each BEFOREOPENINGMODALWINDOW needs its
    // AFTERCLOSINGMODALWINDOW, or keys would stay cut off from the application.
    EXPECT_EQ(player::gRunningModalWindow, 1);
    // Declined, not swallowed, so the key can still reach the modal window.
    EXPECT_EQ(sendKey(kKeyA, 0), eventNotHandledErr);
    EXPECT_EQ(notes(), Notes{});
    send(Q_AFTERCLOSINGMODALWINDOW, application());
    EXPECT_EQ(sendKey(kKeyA, 0), noErr);
    EXPECT_EQ(notes(), (Notes{"SETNUMPAD false", "KEYDOWN a"}));
}

TEST_F(PlayerApplication, ActivationAndMouseMovesReachTheApplication) {
    initialize();
    for (auto [eventClass, kind, sent] :
         {std::tuple{kEventClassApplication, kEventAppActivated, "RESUME"},
          std::tuple{kEventClassApplication, kEventAppDeactivated, "SUSPEND"}}) {
        // Cleared in each round, so each event must lead to exactly one message, the one in its
        // row.
        applicationNotes().clear();
        EventRef event = nullptr;
        CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
        EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), noErr);
        ReleaseEvent(event);
        EXPECT_EQ(notes(), Notes{sent});
    }
}

TEST_F(PlayerApplication, TheTimerSendsIdleAtEverySixtiethOfASecondAlsoWhileModal) {
    initialize();
    EventRecord event;
    GetNextEvent(0, &event); // the timer's first firing is due at once
    EXPECT_EQ(idleCount(), 1);
    for (int step = 1; step <= 6; ++step) {
        // From the fourth step on a modal window counts as open. Keys are held back in that state,
        // but IDLE must go on, so the count still rises by one at each step and ends at 7.
        if (step == 4) send(Q_BEFOREOPENINGMODALWINDOW, application());
        // A sixtieth of a second is 16666.67 microseconds. It is rounded up, since 16666 would
        // stop just short of the next firing.
        clock.AdvanceMicroseconds(16667);
        GetNextEvent(0, &event);
        EXPECT_EQ(idleCount(), 1 + step) << "step " << step;
    }
    send(Q_AFTERCLOSINGMODALWINDOW, application());
    // A failing IDLE is reported and the timer goes on.
    roots[1] = string("IDLE");
    setField(Q_FAILMESSAGE, roots[1]);
    setField(Q_FAILCODE, qel::makeInteger(-43));
    // Also starts idleCount() again from zero, which the counts below rely on.
    applicationNotes().clear();
    clock.AdvanceMicroseconds(16667);
    GetNextEvent(0, &event);
    EXPECT_EQ(notes(), (Notes{"REPORTERROR -43"}));
    // The timer must leave no error on the machine, on which the next IDLE is sent.
    EXPECT_EQ(machine->error, 0);
    setField(Q_FAILMESSAGE, gqVoid);
    clock.AdvanceMicroseconds(16667);
    GetNextEvent(0, &event);
    // The failed IDLE counts as the first since the notes were cleared and this one as the second,
    // so one failure does not stop the timer.
    EXPECT_EQ(idleCount(), 2);

    send(Q_TERMINATEDATA, application());
    // Tells the fixture that the application's data has already been ended by the send above.
    initialized = false;
    // Time for six more firings, so a timer that was still installed would raise the count above
    // 2.
    clock.AdvanceMicroseconds(100000);
    GetNextEvent(0, &event);
    EXPECT_EQ(idleCount(), 2) << "the timer is gone";
}

} // namespace
} // namespace harness
