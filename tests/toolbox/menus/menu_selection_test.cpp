// Choosing from the menus: the visible bar in the desktop picture, MenuSelect through the
// event loop driven by input scripts, submenus, pop-up and contextual menus, and the item
// calls that change what menus show.
#include "../events/event_support.h"
#include "../resources/resource_fixture.h"

#include <toolbox/display.h>
#include <toolbox/input_script.h>
#include <toolbox/menus.h>
#include <toolbox/resources.h>

#include <gtest/gtest.h>
#include <png.h>

#include <optional>

namespace {

using namespace toolbox::menus;
using toolbox::events::InputScript;

constexpr const char* kMenus = R"(
resource 'MENU' 129 "File"
    title "File"
    item "Open..." key "O" command 'open'
    separator
    item "Recent" submenu 5
    item "Quit" key "Q" command 'quit'
end

resource 'MENU' 130 "Edit"
    title "Edit"
    item "Undo" key "Z" command 'undo'
    item "Copy" key "C" command 'copy' disabled
    item "Select All" key "A" command 'sall'
end

resource 'MENU' 5 "Recent"
    title "Recent"
    item "a.txt" command 'rec1'
    item "b.txt" command 'rec2'
end
)";

// Colours of the desktop picture.
constexpr std::uint32_t kBar = 0xFFEEEEEE, kBarLine = 0xFFB8B8B8, kHighlight = 0xFF2E6BC6;

// One command event a handler saw.
struct CommandSeen {
    UInt32 kind = 0;
    UInt32 command = 0;
    MenuID menu = 0;
    MenuItemIndex item = 0;
    bool operator==(const CommandSeen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CommandSeen& seen) {
    return out << "{kind " << seen.kind << ", command " << std::hex << seen.command << std::dec << ", menu "
               << seen.menu << ", item " << seen.item << "}";
}

class MenuSelection : public test::EventTest {
  protected:
    void SetUp() override {
        test::EventTest::SetUp();
        const Rect screen{0, 0, 600, 800};
        ASSERT_EQ(toolbox::display::ConfigureScreens(std::span(&screen, 1), 22), noErr);
        ClearMenuBar();
        file = OpenResFile(folder.Write("Menus.resources", kMenus));
        ASSERT_NE(file, kResFileNotOpened) << ResErrorMessage();
        for (MenuID id : {129, 130}) {
            made.push_back(GetMenu(id));
            InsertMenu(made.back(), 0);
        }
        made.push_back(GetMenu(5));
        InsertMenu(made.back(), kInsertHierarchicalMenu);
        DrawMenuBar();
    }
    void TearDown() override {
        ClearMenuBar();
        DrawMenuBar();
        for (MenuRef menu : made)
            DisposeMenu(menu);
        CloseResFile(file);
        test::EventTest::TearDown();
    }
    MenuRef Menu(MenuID id) { return GetMenuHandle(id); }
    // The middle of a title of the bar.
    Point TitleMiddle(const char* title) {
        std::optional<Rect> bounds = MenuTitleBounds(title);
        EXPECT_TRUE(bounds.has_value()) << title;
        if (!bounds) return Point{};
        return Point{static_cast<SInt16>((bounds->top + bounds->bottom) / 2),
                     static_cast<SInt16>((bounds->left + bounds->right) / 2)};
    }
    // Runs the application loop under the script until it ends at the script's last second;
    // answers the command events the application saw.
    std::vector<CommandSeen> RunLoop(InputScript& script, double end) {
        std::vector<CommandSeen> seen;
        test::ScopedHandler commands(
            GetApplicationEventTarget(),
            {{kEventClassCommand, kEventCommandProcess}, {kEventClassCommand, kEventCommandUpdateStatus}},
            [&](EventHandlerCallRef, EventRef event) {
                HICommand command;
                GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                                  nullptr, &command);
                seen.push_back(CommandSeen{GetEventKind(event), command.commandID,
                                           GetMenuID(command.menu.menuRef), command.menu.menuItemIndex});
                return OSStatus{noErr};
            });
        script.Call(end, [] { QuitApplicationEventLoop(); });
        RunApplicationEventLoop();
        return seen;
    }
    // One pixel of the desktop picture.
    static std::uint32_t DesktopPixel(SInt16 h, SInt16 v) {
        std::vector<std::uint32_t> pixels;
        SInt16 width = 0, height = 0;
        EXPECT_EQ(toolbox::display::ReadDesktopPixels(pixels, width, height), noErr);
        if (h < 0 || v < 0 || h >= width || v >= height) return 0;
        return pixels[std::size_t(v) * width + h];
    }

    resource_test::ScratchFolder folder;
    ResFileRefNum file = kResFileNotOpened;
    std::vector<MenuRef> made;
};

// Choices made by the hand through the bar reach the application as the key equivalents'
// do: update status, then the command for an item still enabled; others send nothing.
TEST_F(MenuSelection, ChoicesThroughTheBarBecomeCommands) {
    struct Case {
        const char* name;
        std::vector<std::string> path;
        std::vector<CommandSeen> expected;
    };
    const UInt32 quit = MakeFourCharCode("quit"), recent = MakeFourCharCode("rec1"),
                 all = MakeFourCharCode("sall");
    const Case cases[] = {
        {"quit", {"File", "Quit"}, {{2, quit, 129, 4}, {1, quit, 129, 4}}},
        {"submenu item", {"File", "Recent", "a.txt"}, {{2, recent, 5, 1}, {1, recent, 5, 1}}},
        {"across titles", {"Edit", "File", "Edit", "Select All"}, {{2, all, 130, 3}, {1, all, 130, 3}}},
        {"disabled item", {"Edit", "Copy"}, {}},
        {"separator", {"File", "-"}, {}},
        {"submenu's own item", {"File", "Recent"}, {}},
    };
    for (const Case& c : cases) {
        InputScript script;
        script.PressMenuTitle(0.1, c.path.front());
        double at = 0.2;
        for (std::size_t index = 1; index < c.path.size(); ++index, at += 0.1) {
            const std::string& step = c.path[index];
            if (index + 1 == c.path.size())
                script.ReleaseOnMenuItem(at, step);
            else if (MenuTitleBounds(step))
                script.MoveMouse(at, TitleMiddle(step.c_str()));
            else
                script.MoveToMenuItem(at, step);
        }
        // A release that leaves the menus open is followed by a click on the desktop.
        script.PressMouse(at + 0.1, test::At(700, 500)).ReleaseMouse(at + 0.15, test::At(700, 500));
        std::vector<CommandSeen> seen = RunLoop(script, at + 0.3);
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_TRUE(OpenMenuIDs().empty()) << c.name;
        EXPECT_EQ(DesktopPixel(TitleMiddle("File").h - 12, 3), kBar)
            << c.name << ": no title stays highlighted";
    }
}

// The bar in the desktop picture: its strip and line across the main screen, dark title
// text, the highlighted title and the open menu over a window, and nothing at height 0.
TEST_F(MenuSelection, TheBarAndOpenMenusShowInTheDesktopPicture) {
    test::OwnedWindow window = test::MakeWindow(Rect{40, 10, 300, 400}, kPlainWindowClass);
    SetPort(GetWindowPort(window.get()));
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect all{0, 0, 260, 390};
    PaintRect(&all);
    ShowWindow(window.get());
    QDFlushPortBuffer(GetWindowPort(window.get()), nullptr);

    EXPECT_EQ(DesktopPixel(790, 5), kBar);
    EXPECT_EQ(DesktopPixel(790, 21), kBarLine);
    EXPECT_EQ(DesktopPixel(790, 22), toolbox::display::kDesktopColor);
    EXPECT_EQ(DesktopPixel(100, 100), 0xFFFF0000u) << "the window's content";
    std::optional<Rect> file = MenuTitleBounds("File"), edit = MenuTitleBounds("Edit");
    ASSERT_TRUE(file && edit);
    EXPECT_EQ(file->top, 0);
    EXPECT_EQ(file->bottom, 22);
    EXPECT_LT(file->right, edit->left + 1) << "titles left to right";
    auto darkPixels = [&](const Rect& area) {
        std::vector<std::uint32_t> pixels;
        SInt16 width = 0, height = 0;
        EXPECT_EQ(toolbox::display::ReadDesktopPixels(pixels, width, height), noErr);
        int dark = 0;
        for (SInt16 v = area.top; v < area.bottom; ++v)
            for (SInt16 h = area.left; h < area.right; ++h)
                if ((pixels[std::size_t(v) * width + h] & 0xFF) < 0x60) ++dark;
        return dark;
    };
    EXPECT_GT(darkPixels(*file), 10) << "the title's text";

    // While File is open with Open... under the pointer: title and item highlighted, the
    // menu over the window.
    std::uint32_t titlePixel = 0, itemPixel = 0, menuPixel = 0;
    std::optional<Rect> open;
    std::vector<MenuID> ids;
    std::vector<std::uint32_t> shown;
    SInt16 shownWidth = 0, shownHeight = 0;
    const std::string picturePath = folder.Write("desktop.png", "");
    {
        InputScript script;
        script.PressMenuTitle(0.1, "File").MoveToMenuItem(0.2, "Open...");
        script.Call(0.3, [&] {
            ids = OpenMenuIDs();
            open = OpenMenuItemBounds("Open...");
            titlePixel = DesktopPixel(static_cast<SInt16>(file->left + 2), 2);
            if (open)
                itemPixel =
                    DesktopPixel(static_cast<SInt16>(open->right - 3), static_cast<SInt16>(open->top + 2));
            if (open)
                menuPixel = DesktopPixel(static_cast<SInt16>(open->right - 3),
                                         static_cast<SInt16>(open->bottom + 20));
            EXPECT_EQ(toolbox::display::ReadDesktopPixels(shown, shownWidth, shownHeight), noErr);
            EXPECT_EQ(toolbox::display::WriteDesktopPNG(picturePath), noErr);
        });
        script.ReleaseMouse(0.4, test::At(700, 500));
        RunLoop(script, 0.5);
    }
    EXPECT_EQ(ids, std::vector<MenuID>{129});
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->top, 22 + 1 + 4) << "under the title, after the outline and padding";
    EXPECT_EQ(titlePixel, kHighlight);
    EXPECT_EQ(itemPixel, kHighlight);
    EXPECT_NE(menuPixel, 0xFFFF0000u) << "the menu lies over the window";
    EXPECT_EQ(DesktopPixel(100, 100), 0xFFFF0000u) << "closed again";

    // The PNG holds the same pixels.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, picturePath.c_str()));
    image.format = PNG_FORMAT_BGRA; // memory order of ARGB words on this machine
    std::vector<std::uint32_t> read(PNG_IMAGE_SIZE(image) / 4);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    EXPECT_EQ(int(image.width), shownWidth);
    EXPECT_EQ(int(image.height), shownHeight);
    EXPECT_TRUE(read == shown) << "the PNG differs from the pixels";

    // No bar while its height is 0, as in full screen; it comes back with its height.
    const Rect screen{0, 0, 600, 800};
    ASSERT_EQ(toolbox::display::ConfigureScreens(std::span(&screen, 1), 0), noErr);
    EXPECT_EQ(DesktopPixel(790, 5), toolbox::display::kDesktopColor);
    EXPECT_FALSE(MenuTitleBounds("File").has_value());
    EXPECT_NE(FindWindow(test::At(790, 5), nullptr), inMenuBar);
    ASSERT_EQ(toolbox::display::ConfigureScreens(std::span(&screen, 1), 22), noErr);
    EXPECT_EQ(DesktopPixel(790, 5), kBar);
    EXPECT_EQ(FindWindow(test::At(790, 5), nullptr), inMenuBar);
    EXPECT_EQ(GetWindowList(), window.get()) << "the bar is no window of the list";
    EXPECT_EQ(GetNextWindow(window.get()), nullptr);
}

// MenuSelect called by a program after a press in the bar (the script's press comes first in
// the queue): the menu ID and item in one number, the title left highlighted until
// HiliteMenu(0); a click on a title leaves the menu open for a click.
TEST_F(MenuSelection, MenuSelectAnswersMenuAndItem) {
    std::optional<Rect> file = MenuTitleBounds("File");
    ASSERT_TRUE(file);
    const Point title = TitleMiddle("File");
    SInt32 chosen = 0;
    {
        InputScript script;
        script.PressMenuTitle(0.05, "File").MoveToMenuItem(0.1, "Recent").MoveToMenuItem(0.2, "b.txt");
        script.ReleaseOnMenuItem(0.3, "b.txt");
        chosen = MenuSelect(title);
    }
    EXPECT_EQ(chosen, (5 << 16) | 2);
    EXPECT_EQ(DesktopPixel(static_cast<SInt16>(file->left + 2), 2), kHighlight) << "still highlighted";
    HiliteMenu(0);
    EXPECT_EQ(DesktopPixel(static_cast<SInt16>(file->left + 2), 2), kBar);

    // Press and release on the title: the menu stays open; a click on an item chooses it.
    {
        InputScript script;
        script.PressMouse(0.05, title).ReleaseMouse(0.1, title).ClickMenuItem(0.3, "Open...");
        chosen = MenuSelect(title);
    }
    EXPECT_EQ(chosen, (129 << 16) | 1);
    HiliteMenu(0);
    // A release away from every menu chooses nothing.
    {
        InputScript script;
        script.PressMouse(0.05, title).MoveToMenuItem(0.1, "Open...").ReleaseMouse(0.2, test::At(700, 500));
        chosen = MenuSelect(title);
    }
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(OpenMenuIDs().empty());
}

// Pop-up menus put the item asked for at the point; contextual menus add a help item unless
// told not to, and answer what was chosen.
TEST_F(MenuSelection, PopUpAndContextualMenus) {
    std::optional<Rect> undo, all;
    SInt32 chosen = 0;
    {
        InputScript script;
        script.Call(0.1, [&] { all = OpenMenuItemBounds("Select All"); }).ClickMenuItem(0.2, "Select All");
        chosen = PopUpMenuSelect(Menu(130), 200, 300, 3);
    }
    EXPECT_EQ(chosen, (130 << 16) | 3);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->top, 200);
    EXPECT_EQ(all->left, 301) << "inside the outline";

    struct Case {
        const char* name;
        UInt32 helpType;
        const char* click; // item to click, or null for the desktop
        OSStatus expectedStatus;
        UInt32 expectedSelection;
        MenuID expectedMenu;
        MenuItemIndex expectedItem;
    };
    const Case cases[] = {
        {"item", kCMHelpItemRemoveHelp, "Undo", noErr, kCMMenuItemSelected, 130, 1},
        {"help", kCMHelpItemOtherHelp, "Help", noErr, kCMShowHelpSelected, 0, 0},
        {"disabled then away", kCMHelpItemOtherHelp, "Copy", userCanceledErr, kCMNothingSelected, 0, 0},
        {"nothing", kCMHelpItemRemoveHelp, nullptr, userCanceledErr, kCMNothingSelected, 0, 0},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::optional<Rect> help;
        script.Call(0.1, [&] { help = OpenMenuItemBounds("Help"); });
        if (c.click != nullptr) script.ClickMenuItem(0.2, c.click);
        script.PressMouse(0.4, test::At(700, 500)).ReleaseMouse(0.45, test::At(700, 500));
        UInt32 selection = 99;
        MenuID menu = 99;
        MenuItemIndex item = 99;
        EXPECT_EQ(ContextualMenuSelect(Menu(130), test::At(250, 150), false, c.helpType, nullptr, nullptr,
                                       &selection, &menu, &item),
                  c.expectedStatus)
            << c.name;
        EXPECT_EQ(selection, c.expectedSelection) << c.name;
        EXPECT_EQ(menu, c.expectedMenu) << c.name;
        EXPECT_EQ(item, c.expectedItem) << c.name;
        EXPECT_EQ(help.has_value(), c.helpType != kCMHelpItemRemoveHelp) << c.name;
        FlushEventQueue(GetMainEventQueue());
    }
}

// The item calls: literal texts, check marks, submenus set and taken away.
TEST_F(MenuSelection, ItemCallsChangeWhatMenusShow) {
    MenuRef edit = Menu(130);
    const unsigned char literal[] = "\x04(-^0";
    ASSERT_EQ(AppendMenuItemText(edit, literal), noErr);
    EXPECT_EQ(CountMenuItems(edit), 4);
    unsigned char text[256];
    GetMenuItemText(edit, 4, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "(-^0") << "taken literally";
    EXPECT_TRUE(IsMenuItemEnabled(edit, 4));
    SetMenuItemText(edit, 4, reinterpret_cast<const unsigned char*>("\x05Paste"));
    GetMenuItemText(edit, 4, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Paste");

    SInt16 mark = -1;
    CheckMenuItem(edit, 1, true);
    GetItemMark(edit, 1, &mark);
    EXPECT_EQ(mark, kMenuCheckMark);
    CheckMenuItem(edit, 1, false);
    GetItemMark(edit, 1, &mark);
    EXPECT_EQ(mark, 0);

    MenuID submenu = -1;
    ASSERT_EQ(GetMenuItemHierarchicalID(Menu(129), 3, &submenu), noErr);
    EXPECT_EQ(submenu, 5) << "from the resource";
    EXPECT_EQ(SetMenuItemHierarchicalID(edit, 4, 5), noErr);
    SInt16 key = 0;
    GetItemCmd(edit, 4, &key);
    EXPECT_EQ(key, 0x1B);
    std::vector<MenuID> ids;
    {
        InputScript script;
        script.PressMenuTitle(0.05, "Edit").MoveToMenuItem(0.1, "Paste").Call(0.2, [&] {
            ids = OpenMenuIDs();
        });
        script.ReleaseMouse(0.3, test::At(700, 500));
        EXPECT_EQ(MenuSelect(TitleMiddle("Edit")), 0) << "an item with a submenu is not chosen";
    }
    EXPECT_EQ(ids, (std::vector<MenuID>{130, 5}));
    HiliteMenu(0);
    EXPECT_EQ(SetMenuItemHierarchicalID(edit, 4, 0), noErr);
    GetMenuItemHierarchicalID(edit, 4, &submenu);
    EXPECT_EQ(submenu, 0);

    EXPECT_EQ(SetMenuItemHierarchicalID(edit, 9, 5), menuItemNotFoundErr);
    EXPECT_EQ(AppendMenuItemText(reinterpret_cast<MenuRef>(&mark), literal), menuNotFoundErr);
    EXPECT_EQ(AppendMenuItemText(edit, nullptr), paramErr);
}

using MenuSelectionDeathTest = MenuSelection;

// A script that runs out while a menu is open, or looks for what is not there, stops the
// program with a message instead of hanging.
TEST_F(MenuSelectionDeathTest, ScriptsThatRunOutOrMissStopLoudly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Point title = TitleMiddle("File");
    EXPECT_DEATH(
        {
            InputScript script;
            script.MoveToMenuItem(0.1, "Open...");
            MenuSelect(title);
        },
        "ended at 0.100 s and a loop waits for input forever");
    EXPECT_DEATH(
        {
            InputScript script;
            script.MoveToMenuItem(0.1, "Print...");
            MenuSelect(title);
        },
        "looks for the open menu item \"Print...\"");
    EXPECT_DEATH(
        {
            InputScript script;
            script.PressMenuTitle(0.1, "View");
            RunApplicationEventLoop();
        },
        "looks for the menu title \"View\"");
}

} // namespace
