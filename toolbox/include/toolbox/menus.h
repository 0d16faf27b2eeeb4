// Menu Manager: menus made from 'MENU' resources, the menu bar, and the lookup of key
// equivalents that turns a Command key press into a menu command.
//
// A MenuRef is a menu model of ours: ID, title, enabled state and items (text, icon,
// key equivalent, mark, style, enabled state, command ID). GetMenu makes a new one from
// a 'MENU' resource and the command IDs that the resource file gives its items (see
// toolbox/resources/FORMAT.md); the caller owns it until DisposeMenu. Every call checks
// its MenuRef against the live menus, so a disposed or forged one is ignored. Item
// numbers count from 1; item 0 stands for the whole menu in the enable calls. Text is
// UTF-8, as everywhere in the toolbox.
//
// The menu bar is a list of menus, plus the hierarchical menus inserted with
// kInsertHierarchicalMenu (searched for key equivalents, never shown in the bar). No
// window system we run on has a global menu bar, so DrawMenuBar records what the bar
// would show (DrawnMenuBarTitles) and draws nothing.
//
// Key equivalents: FindKeyEquivalent searches the bar's menus in order, then the
// hierarchical ones, for the first item whose key equivalent is the character; letters
// match in either case. The modifier word uses the bits of the event loop (Command
// 0x0100, Shift 0x0200, Caps Lock 0x0400, Option 0x0800, Control 0x1000): Command must
// be down and Option and Control up; Shift must be up for a letter and may be down for
// any other character (it is what typed "?" or "!"); Caps Lock does not matter. Calls
// are safe from any thread.
#pragma once

#include <toolbox/types.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

using MenuID = SInt16;
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;
struct MenuRecord;
using MenuRef = MenuRecord*;
using MenuHandle = MenuRef;

// InsertMenu's beforeID that puts a menu among the hierarchical (sub)menus.
inline constexpr MenuID kInsertHierarchicalMenu = -1;

enum : OSStatus {
    menuNotFoundErr = -5623,    // not a live menu, or no menu of that ID in the bar
    menuItemNotFoundErr = -5620 // no item of that number
};

// Resource types whose installed things AppendResMenu lists: the font families.
inline constexpr ResType kFontResourceType = MakeFourCharCode("FONT");
inline constexpr ResType kFontFamilyResourceType = MakeFourCharCode("FOND");

// A new empty menu of that ID, titled by a length-prefixed string (null for no title);
// null when no memory is left. The caller owns it until DisposeMenu.
TOOLBOX_API MenuRef NewMenu(MenuID menuID, const unsigned char* title);
// Appends an item for each installed thing of a resource type: for 'FONT' (and 'FOND') the
// installed font families, sorted without regard to case, each once. Other types add nothing.
TOOLBOX_API void AppendResMenu(MenuRef menu, ResType type);
// A new menu from the 'MENU' resource of that ID; null when it is missing (ResError says
// resNotFound) or its bytes are malformed.
TOOLBOX_API MenuRef GetMenu(SInt16 resourceID);
// Removes the menu from the bar when it is there and releases it.
TOOLBOX_API void DisposeMenu(MenuRef menu);
// Puts a menu into the bar before the menu of beforeID (at the end for 0 or an ID not in
// the bar), or among the hierarchical menus for kInsertHierarchicalMenu. A menu whose ID
// is already there is not inserted again.
TOOLBOX_API void InsertMenu(MenuRef menu, MenuID beforeID);
// Takes the menu of that ID out of the bar (it stays alive).
TOOLBOX_API void DeleteMenu(MenuID menuID);
// Takes every menu out of the bar.
TOOLBOX_API void ClearMenuBar();
// The menu of that ID in the bar or among the hierarchical menus, or null.
TOOLBOX_API MenuRef GetMenuHandle(MenuID menuID);
// Records the bar's titles as the bar's contents (see DrawnMenuBarTitles).
TOOLBOX_API void DrawMenuBar();

// The menu's ID (0 for a menu that is not live).
TOOLBOX_API MenuID GetMenuID(MenuRef menu);
// Number of items.
TOOLBOX_API UInt16 CountMenuItems(MenuRef menu);
// Item text as a length-prefixed string (empty for an item that does not exist).
TOOLBOX_API void GetMenuItemText(MenuRef menu, MenuItemIndex item, std::span<unsigned char, 256> text);
// The item's key equivalent character (0 for none; 0x1B marks a hierarchical item).
TOOLBOX_API void GetItemCmd(MenuRef menu, MenuItemIndex item, SInt16* character);
// Removes an item; later items move up.
TOOLBOX_API void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
// Enables or disables an item, or the whole menu for item 0.
TOOLBOX_API void EnableMenuItem(MenuRef menu, MenuItemIndex item);
TOOLBOX_API void DisableMenuItem(MenuRef menu, MenuItemIndex item);
// Whether the item (or the menu, for 0) is enabled; an item of a disabled menu is not.
TOOLBOX_API Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
// The item's command ID (0 for none).
TOOLBOX_API OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* command);
TOOLBOX_API OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand command);

namespace toolbox::menus {

// Modifier bits of the event loop's modifier word that key equivalents look at.
inline constexpr UInt32 kCommandModifier = 0x0100, kShiftModifier = 0x0200, kCapsLockModifier = 0x0400,
                        kOptionModifier = 0x0800, kControlModifier = 0x1000;

// The item a key equivalent chose.
struct KeyEquivalentMatch {
    MenuRef menu = nullptr;
    MenuID menuID = 0;
    MenuItemIndex item = 0;
    MenuCommand command = 0; // 0 when the item has no command ID
    bool enabled = false;    // the item and its menu are enabled
};

// The item whose key equivalent is character under modifiers, or nothing.
TOOLBOX_API std::optional<KeyEquivalentMatch> FindKeyEquivalent(unsigned char character, UInt32 modifiers);

// The titles of the bar's menus at the last DrawMenuBar, in order.
TOOLBOX_API std::vector<std::string> DrawnMenuBarTitles();
// How many times DrawMenuBar ran.
TOOLBOX_API UInt32 MenuBarDrawCount();

} // namespace toolbox::menus
