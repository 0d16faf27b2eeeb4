// Key equivalents of the menus, from fixture resources: Ctrl+O (Command-O) becomes
// 'cmds' 2 and then 1 with the item's command, menu and item; a disabled item gets no 1;
// a key that is no equivalent reaches the application as a raw key with 0x0100.
#include "../resources/resource_fixture.h"
#include "event_support.h"

#include <toolbox/menus.h>
#include <toolbox/resources.h>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

using namespace test;
using toolbox::events::InputScript;

namespace {

// Types Ctrl key strokes from an input script into a running application loop and checks what the
// menu in the bar makes of them. The fixture loads this menu text from a scratch resource file and
// inserts it; a test then sets an item's enabled state, records commands through handlers on the
// application target, runs the loop until a timer quits it at 0.5 s, and compares the record.
// Items count from 1, so Open is item 1 and Close is item 2.
constexpr const char* kMenus = R"(
resource 'MENU' 129 "File"
    title "File"
    item "Open..." key "O" command 'open'
    item "Close" key "W" command 'clos'
end
)";

// The fixture menus in the bar for the test.
class KeyEquivalents : public EventTest {
  protected:
    void SetUp() override {
        EventTest::SetUp();
        file = OpenResFile(folder.Write("Menus.resources", kMenus));
        ASSERT_NE(file, kResFileNotOpened) << ResErrorMessage();
        menu = GetMenu(129);
        ASSERT_NE(menu, nullptr);
        InsertMenu(menu, 0);
    }
    // Undoes the set-up in reverse: the menu goes before the resource file it was read from, and
    // the queue is flushed last.
    void TearDown() override {
        DisposeMenu(menu);
        CloseResFile(file);
        EventTest::TearDown();
    }

    resource_test::ScratchFolder folder;
    ResFileRefNum file = kResFileNotOpened;
    MenuRef menu = nullptr;
};

// What a command handler saw.
struct CommandSeen {
    UInt32 kind;
    HICommand command;
};

} // namespace

TEST_F(KeyEquivalents, CommandKeysBecomeMenuCommands) {
    struct Case {
        const char* name;
        int scancode;
        bool enabled;
        std::vector<UInt32> kinds; // command kinds seen, in order
        int rawKeys;               // raw key presses the application saw
    };
    // The disabled case expects no raw key either: the key still counts as the item's equivalent
    // and is consumed, though no command follows.
    const Case cases[] = {
        {"Ctrl+O, enabled", SDL_SCANCODE_O, true, {kEventCommandUpdateStatus, kEventCommandProcess}, 0},
        {"Ctrl+O, disabled", SDL_SCANCODE_O, false, {kEventCommandUpdateStatus}, 0},
        {"Ctrl+K, no equivalent", SDL_SCANCODE_K, true, {}, 1},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The cases share one menu, so the state is set both ways; otherwise the K case would run
        // with Open still disabled by the case before it.
        if (entry.enabled)
            EnableMenuItem(menu, 1);
        else
            DisableMenuItem(menu, 1);
        InputScript script;
        // The key at 0.1 s comes before the timer that quits at 0.5 s, and the script lasts to 1 s
        // so that the loop does not wait beyond its end.
        script.TypeKey(0.1, entry.scancode, KMOD_LCTRL).EndAt(1);
        std::vector<CommandSeen> seen;
        UInt32 rawModifiers = 0;
        int rawKeys = 0;
        ScopedHandler commands(
            GetApplicationEventTarget(),
            {{kEventClassCommand, kEventCommandUpdateStatus}, {kEventClassCommand, kEventCommandProcess}},
            [&](auto, EventRef event) -> OSStatus {
                // The command starts zeroed, so a parameter that could not be read shows as a
                // mismatch below.
                CommandSeen one{GetEventKind(event), {}};
                GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof one.command,
                                  nullptr, &one.command);
                seen.push_back(one);
                return noErr;
            });
        ScopedHandler keys(GetApplicationEventTarget(), {{kEventClassKeyboard, kEventRawKeyDown}},
                           [&](auto, EventRef event) -> OSStatus {
                               ++rawKeys;
                               GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, 4,
                                                 nullptr, &rawModifiers);
                               return noErr;
                           });
        ScopedTimer stop(0.5, 0, [] { QuitApplicationEventLoop(); });
        RunApplicationEventLoop();
        ASSERT_EQ(seen.size(), entry.kinds.size());
        for (std::size_t index = 0; index < seen.size(); ++index) {
            EXPECT_EQ(seen[index].kind, entry.kinds[index]);
            EXPECT_EQ(seen[index].command.commandID, MakeFourCharCode("open"));
            EXPECT_EQ(seen[index].command.menu.menuRef, menu);
            EXPECT_EQ(seen[index].command.menu.menuItemIndex, 1);
            EXPECT_EQ(seen[index].command.attributes, UInt32(kHICommandFromMenu));
        }
        EXPECT_EQ(rawKeys, entry.rawKeys);
        // Only the raw key handler writes rawModifiers, so it is compared just where a raw press
        // is expected; 0x0100 is the Command bit, which the script's Control key arrives as.
        if (entry.rawKeys > 0) {
            EXPECT_EQ(rawModifiers, 0x0100u);
        }
    }
}

// The update status may enable the item it is asked about; the command then follows.
TEST_F(KeyEquivalents, UpdateStatusDecidesTheCommand) {
    DisableMenuItem(menu, 2);
    InputScript script;
    script.TypeKey(0.1, SDL_SCANCODE_W, KMOD_LCTRL).EndAt(1);
    std::vector<UInt32> kinds;
    ScopedHandler commands(
        GetApplicationEventTarget(),
        {{kEventClassCommand, kEventCommandUpdateStatus}, {kEventClassCommand, kEventCommandProcess}},
        [&](auto, EventRef event) -> OSStatus {
            kinds.push_back(GetEventKind(event));
            // This works only if the enabled state is read after the handler returns; with the
            // item left disabled, the list would hold the update status alone.
            if (GetEventKind(event) == kEventCommandUpdateStatus) EnableMenuItem(menu, 2);
            return noErr;
        });
    ScopedTimer stop(0.5, 0, [] { QuitApplicationEventLoop(); });
    RunApplicationEventLoop();
    EXPECT_EQ(kinds, (std::vector<UInt32>{kEventCommandUpdateStatus, kEventCommandProcess}));
}
