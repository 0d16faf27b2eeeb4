// Menus from a fixture resource file with command IDs: the bar, item changes and the
// key-equivalent lookup.
#include "../resources/resource_fixture.h"

#include <toolbox/memory.h>
#include <toolbox/menus.h>
#include <toolbox/resources.h>

#include <gtest/gtest.h>

namespace {

using namespace toolbox::menus;

// Menu 131 is not in MBAR 128. It repeats the title, items and keys of menu 129 without the
// command IDs, so the two can be compared byte for byte. Keep them in step when editing either
// one.
constexpr const char* kMenus = R"(# The player's menus
resource 'MBAR' 128
    menu 128
    menu 129
    menu 130
end

resource 'MENU' 128 "Application"
    title "Ostrel"
    item "About Ostrel" command 'abou'
end

resource 'MENU' 129 "File"
    title "File"
    item "Open..." key "O" command 'open'
    item "Close" key "w" command 'clos'
    item "Print..." key "P" command 'prin'
    separator
    item "Quit" key "Q" command 'quit'
end

resource 'MENU' 130 "Edit"
    title "Edit"
    item "Undo" key "Z" command 'undo'
    separator
    item "Copy" key "C" command 'copy' disabled
    item "Select All" key "A" command 0x73616C6C
    item "Help" key "?"
    separator
    item "Spare" key "K"
end

resource 'MENU' 131 "Plain"
    title "File"
    item "Open..." key "O"
    item "Close" key "w"
    item "Print..." key "P"
    separator
    item "Quit" key "Q"
end
)";

// Opens the fixture file for the test and closes it after.
class Menus : public ::testing::Test {
  protected:
    // The menu bar outlives a single test, so it is emptied before as well as after each one.
    // Without an open resource file no GetMenu call here could find its menu.
    void SetUp() override {
        ClearMenuBar();
        file = OpenResFile(folder.Write("Player.resources", kMenus));
        ASSERT_NE(file, kResFileNotOpened) << ResErrorMessage();
    }
    void TearDown() override {
        // The bar is emptied before its menus are disposed, and the file they came from is closed
        // last.
        ClearMenuBar();
        for (MenuRef menu : made)
            DisposeMenu(menu);
        CloseResFile(file);
    }
    // Builds the bar as the player does: each menu of MBAR 128, menus 129 and 130 without
    // their last two items.
    void BuildBar() {
        // MBAR data is a big-endian 16-bit count followed by that many 16-bit menu IDs. ID number
        // index therefore starts at byte 2 + 2 * index: with three menus, 130 is at byte 6.
        Handle bar = GetResource(kMenuBarResourceType, 128);
        ASSERT_NE(bar, nullptr);
        const auto* bytes = reinterpret_cast<const unsigned char*>(*bar);
        for (UInt16 index = 0; index < ReadBigEndian16(bytes); ++index) {
            MenuID id = ReadBigEndianSigned16(bytes + 2 + 2 * index);
            MenuRef menu = GetMenu(id);
            ASSERT_NE(menu, nullptr) << id;
            // Recorded before anything else can fail, so that TearDown disposes the menu whatever
            // happens later in the test.
            made.push_back(menu);
            if (id == 129 || id == 130) {
                // The count is read again for the second deletion because the first one moved the
                // end. Menu 129 goes from 5 items to 3, losing the separator and Quit; menu 130
                // goes from 7 to 5, losing the separator and Spare.
                DeleteMenuItem(menu, CountMenuItems(menu));
                DeleteMenuItem(menu, CountMenuItems(menu));
            }
            // Inserting before ID 0 appends, so the bar keeps the order of the IDs in MBAR 128.
            InsertMenu(menu, 0);
        }
        DrawMenuBar();
    }
    std::string ItemText(MenuRef menu, MenuItemIndex item) {
        // A Pascal string: text[0] holds the length and the characters follow. 256 bytes hold the
        // longest one, 255 characters and the length byte.
        unsigned char text[256];
        GetMenuItemText(menu, item, text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }

    resource_test::ScratchFolder folder;
    ResFileRefNum file = kResFileNotOpened;
    // Menus that TearDown must dispose. A test that disposes one itself has to take it out of this
    // list.
    std::vector<MenuRef> made;
};

TEST_F(Menus, BarFromResourcesWithCommandIDs) {
    // The counter is compared with its starting value, since earlier tests may have drawn the bar
    // too. Three insertions and one DrawMenuBar must add just 1.
    UInt32 draws = MenuBarDrawCount();
    BuildBar();
    EXPECT_EQ(MenuBarDrawCount(), draws + 1);
    EXPECT_EQ(DrawnMenuBarTitles(), (std::vector<std::string>{"Ostrel", "File", "Edit"}));

    // This local hides the fixture's file, which is the resource file's reference number.
    MenuRef file = GetMenuHandle(129);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuID(file), 129);
    ASSERT_EQ(CountMenuItems(file), 3);
    struct Item {
        MenuID menu;
        MenuItemIndex item;
        const char* text;
        MenuCommand command;
        bool enabled;
    };
    // A separator counts as an item, so Copy is item 3 of menu 130, after Undo and the separator.
    // It reads back as a disabled "-" without a command. Select All has its command written as a
    // number in the fixture and must equal the four-character form.
    const Item items[] = {{128, 1, "About Ostrel", MakeFourCharCode("abou"), true},
                          {129, 1, "Open...", MakeFourCharCode("open"), true},
                          {129, 3, "Print...", MakeFourCharCode("prin"), true},
                          {130, 2, "-", 0, false},
                          {130, 3, "Copy", MakeFourCharCode("copy"), false},
                          {130, 4, "Select All", MakeFourCharCode("sall"), true},
                          {130, 5, "Help", 0, true}};
    for (const Item& expected : items) {
        MenuRef menu = GetMenuHandle(expected.menu);
        // Starts at 1, so an expected 0 passes only if the call really stored it.
        MenuCommand command = 1;
        EXPECT_EQ(ItemText(menu, expected.item), expected.text);
        EXPECT_EQ(GetMenuItemCommandID(menu, expected.item, &command), noErr);
        EXPECT_EQ(command, expected.command) << expected.text;
        EXPECT_EQ(IsMenuItemEnabled(menu, expected.item), expected.enabled) << expected.text;
    }
    MenuCommand command = 0;
    // Item 4 is one past the end now that menu 129 has 3 items.
    EXPECT_EQ(GetMenuItemCommandID(file, 4, &command), menuItemNotFoundErr);
    EXPECT_EQ(CountMenuItems(GetMenuHandle(130)), 5);

    // Deleting an item keeps the command IDs with their items.
    DeleteMenuItem(file, 2);
    // With Close gone, Print... moves up from item 3 to item 2 and must bring 'prin' along.
    EXPECT_EQ(ItemText(file, 2), "Print...");
    GetMenuItemCommandID(file, 2, &command);
    EXPECT_EQ(command, MakeFourCharCode("prin"));
}

TEST_F(Menus, KeyEquivalentsChooseItemsByKeyAndModifiers) {
    BuildBar();
    struct Case {
        unsigned char key;
        UInt32 modifiers;
        MenuID menu; // 0: no match
        MenuItemIndex item;
        const char* command;
        bool enabled;
    };
    // Letters match in either case and caps lock is ignored, but shift, option or control with
    // command stops 'o' from matching. '?' still matches with shift held. A disabled item is found
    // as well, and the match reports it as disabled.
    const Case cases[] = {
        {'o', kCommandModifier, 129, 1, "open", true},
        {'O', kCommandModifier, 129, 1, "open", true},
        {'W', kCommandModifier | kCapsLockModifier, 129, 2, "clos", true},
        {'c', kCommandModifier, 130, 3, "copy", false},
        {'?', kCommandModifier | kShiftModifier, 130, 5, "", true},
        {'o', 0, 0, 0, "", false},
        {'o', kCommandModifier | kShiftModifier, 0, 0, "", false},
        {'o', kCommandModifier | kOptionModifier, 0, 0, "", false},
        {'o', kCommandModifier | kControlModifier, 0, 0, "", false},
        {'k', kCommandModifier, 0, 0, "", false}, // its item was deleted
        {'q', kCommandModifier, 0, 0, "", false}, // likewise
    };
    for (const Case& test : cases) {
        std::optional<KeyEquivalentMatch> match = FindKeyEquivalent(test.key, test.modifiers);
        ASSERT_EQ(match.has_value(), test.menu != 0) << test.key << " " << test.modifiers;
        if (!match) continue;
        EXPECT_EQ(match->menuID, test.menu);
        EXPECT_EQ(match->menu, GetMenuHandle(test.menu));
        EXPECT_EQ(match->item, test.item);
        EXPECT_EQ(match->command, test.command[0] ? MakeFourCharCode(test.command) : 0u);
        EXPECT_EQ(match->enabled, test.enabled);
    }

    // Enabling and disabling, by item and for the whole menu.
    MenuRef edit = GetMenuHandle(130);
    // Copy is disabled in the resource, so its key equivalent turns enabled only through this
    // call.
    EnableMenuItem(edit, 3);
    EXPECT_TRUE(FindKeyEquivalent('c', kCommandModifier)->enabled);
    // Item 0 means the whole menu. Select All was never disabled itself, so its state at item 4
    // follows the menu's.
    DisableMenuItem(edit, 0);
    EXPECT_FALSE(FindKeyEquivalent('c', kCommandModifier)->enabled);
    EXPECT_FALSE(IsMenuItemEnabled(edit, 4));
    EnableMenuItem(edit, 0);
    EXPECT_TRUE(IsMenuItemEnabled(edit, 4));

    // A menu out of the bar is not searched; a hierarchical one is.
    DeleteMenu(129);
    EXPECT_FALSE(FindKeyEquivalent('o', kCommandModifier).has_value());
    MenuRef plain = GetMenu(131);
    // Menu 129 has left the bar but is still in this list, so TearDown disposes both it and menu
    // 131.
    made.push_back(plain);
    InsertMenu(plain, kInsertHierarchicalMenu);
    ASSERT_TRUE(FindKeyEquivalent('o', kCommandModifier).has_value());
    EXPECT_EQ(FindKeyEquivalent('o', kCommandModifier)->menuID, 131);
    EXPECT_EQ(FindKeyEquivalent('o', kCommandModifier)->command, 0u);
}

TEST_F(Menus, BarOrderAndDisposedMenus) {
    MenuRef apple = GetMenu(128), file = GetMenu(129), edit = GetMenu(130);
    made = {apple, file, edit};
    // 0 appends and an ID inserts before that menu, so the bar grows as Edit, then Ostrel Edit,
    // then Ostrel File Edit. Inserting File a second time neither moves nor repeats it.
    InsertMenu(edit, 0);
    InsertMenu(apple, 130);
    InsertMenu(file, 130);
    InsertMenu(file, 0); // already there
    DrawMenuBar();
    EXPECT_EQ(DrawnMenuBarTitles(), (std::vector<std::string>{"Ostrel", "File", "Edit"}));
    DisposeMenu(file);
    // File is already disposed and must not be disposed again by TearDown.
    made = {apple, edit};
    DrawMenuBar();
    EXPECT_EQ(DrawnMenuBarTitles(), (std::vector<std::string>{"Ostrel", "Edit"}));
    EXPECT_EQ(GetMenuHandle(129), nullptr);
    // The variable still holds the disposed reference. The calls recognise it as stale and answer
    // 0 or menuNotFoundErr.
    EXPECT_EQ(CountMenuItems(file), 0);
    EXPECT_EQ(GetMenuID(file), 0);
    MenuCommand command;
    EXPECT_EQ(GetMenuItemCommandID(file, 1, &command), menuNotFoundErr);
    EXPECT_EQ(GetMenu(999), nullptr);
    // Read straight after the failed GetMenu, before another resource call can replace the error.
    EXPECT_EQ(ResError(), resNotFound);
}

TEST(MenuResources, CommandIDsStayOutsideTheMenuBytes) {
    resource_test::ScratchFolder folder;
    ResFileRefNum file = OpenResFile(folder.Write("a.resources", kMenus));
    ASSERT_NE(file, kResFileNotOpened);
    Handle withCommands = GetResource(kMenuResourceType, 129);
    Handle without = GetResource(kMenuResourceType, 131);
    // Equal sizes come first, because the comparison below uses one length for both handles.
    ASSERT_EQ(GetHandleSize(withCommands), GetHandleSize(without));
    // Only the menu ID differs.
    EXPECT_EQ(
        std::memcmp(*withCommands + 2, *without + 2, static_cast<std::size_t>(GetHandleSize(without)) - 2),
        0);
    CloseResFile(file);

    const std::pair<const char*, const char*> bad[] = {
        {"item \"A\" command 0", "a command ID cannot be 0"},
        {"item \"A\" command 'open' command 'clos'", "option 'command' given twice"},
        {"item \"A\" command", ""},
    };
    for (auto [line, message] : bad) {
        std::string text = std::string("resource 'MENU' 1\n    title \"T\"\n    ") + line + "\nend\n";
        EXPECT_EQ(OpenResFile(folder.Write("bad.resources", text)), kResFileNotOpened) << line;
        EXPECT_NE(ResErrorMessage().find("bad.resources:3: "), std::string::npos) << ResErrorMessage();
        EXPECT_NE(ResErrorMessage().find(message), std::string::npos) << ResErrorMessage();
    }
}

} // namespace
