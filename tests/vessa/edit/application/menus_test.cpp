// The menu bar from the program's resources, its refresh through the item table, the
// dynamic lists, single items, the opener lookup, and the handles menus travel as.

#include <toolbox/display.h>

#include "../../../../editor/menus/menu_handles.h"
#include "edit_fixture.h"
#include "scratch_folder.h"

namespace harness {
namespace {

// Checks the menu code from both ends: the tests send messages to the menu objects and the
// application, then read the result back through the Menu Manager or from the recorded notes.
// setUpProgram builds the real bar first, so tests work on menus loaded from resources, such as
// 129 (File) and 130 (Edit). setRow fills the item table that UPDATE consults, and menuObject
// wraps a menu in a list or item object whose DATA is a handle. Values made along the way are
// parked in numbered roots, and a helper reuses its own slot on its next call.
class EditMenus : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        setUpProgram();
    }
    static std::string itemText(MenuRef menu, MenuItemIndex item) {
        // A Pascal string: the length byte comes first, so 256 bytes hold the longest text of 255.
        unsigned char text[256];
        GetMenuItemText(menu, item, text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }
    // gUIMenuBar's row for item: trigger TRIGGER and update POSSIBLE of gApplication with
    // value (NONE for no update).
    void setRow(int32_t item, const char* value) {
        roots[1] = value == nullptr ? gqVoid : string(value);
        Value trigger{}, update{};
        // Both messages come back through the accumulator, so the trigger has to be copied out
        // before the second call replaces it.
        run([&] {
            fqFromMessage(machine, Q_TRIGGER);
            trigger = machine->accumulator;
            fqFromMessage(machine, Q_POSSIBLE);
            update = machine->accumulator;
        });
        send(Q_SETITEM, global(Q_GUIMENUBAR),
             {integer(item), global(Q_GAPPLICATION), trigger, value == nullptr ? gqVoid : update, roots[1]});
    }
    // A menu object of class id whose DATA is menu's handle (and an item's DATAINDEX item).
    Value menuObject(uint16_t id, MenuRef menu, int32_t item) {
        // The next call overwrites roots[2], so callers that keep the object store it in a root of
        // their own.
        roots[2] = create(id);
        Value handle{};
        run([&] { handle = editor::menuHandle(machine, menu); });
        setField(roots[2], Q_DATA, handle);
        if (id == Q_CUIMENUITEM) setField(roots[2], Q_DATAINDEX, integer(item));
        return roots[2];
    }
};

TEST_F(EditMenus, TheBarComesFromTheProgramsResources) {
    EXPECT_EQ(toolbox::menus::DrawnMenuBarTitles(),
              (std::vector<std::string>{"Ostrel Editor", "File", "Edit", "Find", "Window"}));
    // Submenus do not appear among the drawn titles, so they are looked up by ID instead.
    for (MenuID submenu : {125, 126, 127})
        EXPECT_NE(GetMenuHandle(submenu), nullptr) << submenu << " is a submenu";
    EXPECT_EQ(CountMenuItems(GetMenuHandle(129)), 12) << "two items shorter";
    EXPECT_EQ(itemText(GetMenuHandle(129), 12), "Quit");
    EXPECT_EQ(CountMenuItems(GetMenuHandle(130)), 9) << "two items shorter";
    EXPECT_EQ(field(global(Q_GUIMENUBAR), Q_DIRTY), gqTrue);
    // The lists know their menus and the fixed items above them.
    Value list = field(global(Q_GUIMENUBAR), Q_OPENRECENTMENU);
    // Two fixed items stay at the top, so the list's own entries begin at item 3.
    EXPECT_EQ(field(list, Q_DATACOUNT), integer(2));
    EXPECT_EQ(send(Q_COUNT, global(Q_GUIMENUBAR)), integer(1100));
    // The titles show on the desktop: the bar's strip is not the desktop's colour.
    std::vector<std::uint32_t> pixels;
    SInt16 width = 0, height = 0;
    ASSERT_EQ(toolbox::display::ReadDesktopPixels(pixels, width, height), noErr);
    int drawn = 0;
    // Samples one pixel row halfway down the bar and counts the pixels that differ from the
    // desktop; more than half the width must.
    for (int x = 0; x < width; ++x)
        drawn += pixels[static_cast<std::size_t>(GetMBarHeight() / 2) * width + x] !=
                 toolbox::display::kDesktopColor;
    EXPECT_GT(drawn, width / 2);
}

TEST_F(EditMenus, UpdateAsksTheTableAboutEveryItemThatHasOne) {
    MenuRef file = GetMenuHandle(129);
    // Rows go by command ID, not by position: row 2 is File's item 1, row 3 its item 2 and row 14
    // its item 12, Quit.
    setRow(2, "no");  // New Project
    setRow(3, "yes"); // Open
    // A row with a trigger but no update method is enabled without being asked, so Quit ends up
    // enabled and leaves no POSSIBLE note.
    setRow(14, nullptr);
    // An ID just past COUNT has no row, so UPDATE asks nothing about it and leaves the item
    // disabled.
    SetMenuItemCommandID(file, 7, 1101); // Revert: COUNT + 1
    const UInt32 draws = toolbox::menus::MenuBarDrawCount();
    send(Q_UPDATE, global(Q_GUIMENUBAR));
    EXPECT_EQ(notes(), (Notes{"POSSIBLE no", "POSSIBLE yes"}));
    struct ItemCase {
        MenuItemIndex item;
        bool enabled;
    };
    for (ItemCase c : {ItemCase{1, false}, {2, true}, {4, false}, {7, false}, {12, true}})
        EXPECT_EQ(bool(IsMenuItemEnabled(file, c.item)), c.enabled) << itemText(file, c.item);
    // Item 0 stands for the menu as a whole, which is enabled here because Open and Quit are.
    EXPECT_TRUE(IsMenuItemEnabled(file, 0)) << "File has an enabled item";
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(131), 0)) << "Find has none";
    EXPECT_EQ(toolbox::menus::MenuBarDrawCount(), draws + 1);
    // Not dirty: nothing asked, nothing drawn.
    editNotes().clear();
    // The first UPDATE left the bar no longer dirty, so this one returns without asking or
    // redrawing.
    send(Q_UPDATE, global(Q_GUIMENUBAR));
    EXPECT_EQ(notes(), Notes{});
    EXPECT_EQ(toolbox::menus::MenuBarDrawCount(), draws + 1);
}

// first and last count from 1 and are both included: 3 to 4 picks "c" and "d".
struct ChangeCase {
    const char* name;
    int32_t first, last;
    std::vector<std::string> texts; // of the list's items afterwards
};

TEST_F(EditMenus, ChangeItemsReplacesTheListWithinItsCommandIDs) {
    MenuRef recent = GetMenuHandle(126);
    roots[3] = menuObject(Q_CUIMENULIST, recent, 0);
    setField(roots[3], Q_DATACOUNT, integer(2));
    // Entries take the IDs after FIRSTID up to LASTID. With 940 and 945 that is 941 to 945, so ten
    // titles are cut to five.
    setField(roots[3], Q_FIRSTID, integer(940));
    setField(roots[3], Q_LASTID, integer(945));
    roots[4] = send(Q_LETTERS, global(Q_GAPPLICATION));
    // The cases share one menu and run in order, so they also show that old entries are removed:
    // five, then two, then none.
    const ChangeCase cases[] = {
        {"ten titles, room for five", 1, 10, {"a", "b", "c", "d", "e"}},
        {"two of them", 3, 4, {"c", "d"}},
        {"last below first", 5, 4, {}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        send(Q_CHANGEITEMS, roots[3],
             {global(Q_GUIMENUBAR), integer(c.first), integer(c.last), roots[4], roots[4]});
        // An assertion that stops the test, since the loop below reads items that must exist.
        ASSERT_EQ(CountMenuItems(recent), 2 + c.texts.size());
        for (std::size_t n = 0; n < c.texts.size(); ++n) {
            const auto item = static_cast<MenuItemIndex>(3 + n);
            EXPECT_EQ(itemText(recent, item), c.texts[n]);
            MenuCommand command = 0;
            GetMenuItemCommandID(recent, item, &command);
            EXPECT_EQ(command, 941 + n);
        }
    }
}

TEST_F(EditMenus, SingleItemsToggleCheckEnableAndLink) {
    MenuRef edit = GetMenuHandle(130);
    roots[3] = menuObject(Q_CUIMENUITEM, edit, 3);
    setField(roots[3], Q_ID, integer(180));
    // The argument picks which of two texts the item shows; running true and then false proves
    // that the second call replaces the first text.
    for (auto [on, text] : {std::pair{true, "Please type a number."}, {false, "The value is too small."}}) {
        send(Q_TOGGLEDATA, roots[3], {qel::makeBoolean(on)});
        EXPECT_EQ(itemText(edit, 3), text);
    }
    SInt16 mark = 0;
    send(Q_CHECKDATA, roots[3], {gqTrue});
    GetItemMark(edit, 3, &mark);
    EXPECT_EQ(mark, kMenuCheckMark);
    send(Q_ENABLEDATA, roots[3], {gqFalse});
    EXPECT_FALSE(IsMenuItemEnabled(edit, 3));
    // roots[3] still holds the item, so the submenu's list object goes into another root before
    // LINKDATA joins the two.
    roots[5] = menuObject(Q_CUIMENULIST, GetMenuHandle(125), 0);
    send(Q_LINKDATA, roots[3], {roots[5]});
    MenuID submenu = 0;
    GetMenuItemHierarchicalID(edit, 3, &submenu);
    EXPECT_EQ(submenu, 125);
}

TEST_F(EditMenus, StaleForgedAndWrongKindHandlesAreRefused) {
    roots[3] = create(Q_CUIMENUITEM);
    // The index is a valid one, so a refusal can only be due to the handle.
    setField(roots[3], Q_DATAINDEX, integer(1));
    const Value list = field(global(Q_GUIMENUBAR), Q_DATA);
    // In turn: a genuine handle to the bar's own data rather than a menu, a handle value that was
    // never issued, and a plain integer.
    for (Value handle : {list, qel::makeValue(qel::kTagHandle, 0x7FFF1234), integer(3)}) {
        setField(roots[3], Q_DATA, handle);
        EXPECT_EQ(raised(Q_ENABLEDATA, roots[3], {gqTrue}), qel::kRuntimeFailure);
    }
    MenuRef menu = NewMenu(300, nullptr);
    Value handle{};
    run([&] { handle = editor::menuHandle(machine, menu); });
    // The handle is released while the menu still exists. The copy kept in the local outlives
    // both, and using it must raise.
    run([&] { editor::releaseMenuHandle(machine, menu); });
    DisposeMenu(menu);
    setField(roots[3], Q_DATA, handle);
    EXPECT_EQ(raised(Q_ENABLEDATA, roots[3], {gqTrue}), qel::kRuntimeFailure) << "stale";
}

struct LookupCase {
    const char* name;
    std::string path;
    Notes asked;
    const char* answer; // null for NONE
};

TEST_F(EditMenus, LookupOpenerAsksByExtensionThenByFinderType) {
    ScratchFolder folder;
    // The file must exist, because the question by type follows only for a file that can be found.
    const std::string text = folder.write("notes.txt", "x");
    roots[3] = create(Q_CRECORDINGTYPEMAP);
    roots[4] = string("qp");
    setField(roots[3], Q_WINTYPE, roots[4]);
    send(Q_SETTYPEMAP, global(Q_GAPPLICATION), {roots[3]});
    // The extension is whatever follows the last dot, even one in a folder name: "/a.b/file" gives
    // "b/file". At 16 bytes it counts as empty, while 15 are kept. The first path need not exist,
    // since its extension already finds an answer.
    const LookupCase cases[] = {
        {"by extension", "/shows/Show.qp", {"LOOKUPWINTYPE qp"}, "by extension"},
        {"the last dot of the whole path", "/a.b/file", {"LOOKUPWINTYPE b/file"}, nullptr},
        {"an existing file by its type", text, {"LOOKUPWINTYPE txt", "LOOKUPMACTYPE 0"}, "by type"},
        {"an extension of 16 bytes is none", "/a/x.abcdefghijklmnop", {"LOOKUPWINTYPE "}, nullptr},
        {"15 bytes are one", "/a/x.abcdefghijklmno", {"LOOKUPWINTYPE abcdefghijklmno"}, nullptr},
        {"a path too long for 255 bytes",
         folder.pathOf(std::string(300, 'n') + ".txt"),
         {"LOOKUPWINTYPE txt"},
         nullptr},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        editNotes().clear();
        roots[5] = string(c.path);
        const Value answer = send(Q_LOOKUPOPENER, global(Q_OUIAPPLICATION), {roots[5]});
        EXPECT_EQ(notes(), c.asked);
        if (c.answer == nullptr)
            EXPECT_EQ(answer.tag, qel::kTagNone);
        else
            EXPECT_EQ(textOf(answer), c.answer);
    }
    // Takes the recording map out of the application again before the fixture is torn down.
    send(Q_SETTYPEMAP, global(Q_GAPPLICATION), {gqVoid});
}

} // namespace
} // namespace harness
