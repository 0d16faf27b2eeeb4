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
// kInsertHierarchicalMenu (searched for key equivalents, never shown in the bar). The
// toolbox draws the bar itself, in its own plain, flat look: a strip GetMBarHeight() tall
// across the top of the main screen (none while the height is 0, as in full screen),
// titles in the system font. It is no window of the window list: under the sdl backend
// it is a borderless window kept above the others; headless it is part of the virtual
// desktop and shows in the desktop picture (display.h). DrawMenuBar redraws it and
// records its titles (DrawnMenuBarTitles).
//
// Choosing: MenuSelect tracks the mouse from a press in the bar. The menu under the
// pointer opens below its title in a pop-up surface drawn the same way (and over the
// other windows); an item with a submenu opens it beside itself while the pointer rests
// on it. Releasing on an enabled item chooses it; releasing anywhere else chooses
// nothing; a press and release on a title without moving leaves the menu open until the
// next click. The loop runs on the real event queue, so timers keep firing and a headless
// input script drives it (input_script.h has entries that click titles and items by their
// text). PopUpMenuSelect and ContextualMenuSelect open one menu at a point with the same
// engine. The event loop's own handling of a press in the bar runs MenuSelect and turns
// a chosen item into kEventCommandProcess with its HICommand, as a key equivalent does.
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
#include <string_view>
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

// The mark CheckMenuItem puts on an item.
inline constexpr unsigned char kMenuCheckMark = 0x12;

// ContextualMenuSelect's help item (helpType) and what the user chose (outUserSelectionType).
enum : UInt32 {
    kCMHelpItemNoHelp = 0,
    kCMHelpItemAppleGuide = 1,
    kCMHelpItemOtherHelp = 2,
    kCMHelpItemRemoveHelp = 3
};
enum : UInt32 { kCMNothingSelected = 0, kCMMenuItemSelected = 1, kCMShowHelpSelected = 3 };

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

// Contextual menus are always offered here; noErr.
TOOLBOX_API OSStatus InitContextualMenus();
// Tracks the mouse from a press at startPoint (global) through the bar's menus and
// their submenus (see above) and answers the choice as the menu ID in the high 16 bits
// and the item number in the low 16, or 0 when nothing was chosen. The chosen menu's
// title stays highlighted until HiliteMenu(0).
TOOLBOX_API SInt32 MenuSelect(Point startPoint);
// Highlights the title of the bar's menu of that ID (0: none) and redraws the bar.
TOOLBOX_API void HiliteMenu(MenuID menuID);
// Shows the menu with item popUpItem's top-left at (left, top) global (moved to stay on
// the screen), tracks until a release or a click, and answers as MenuSelect does.
TOOLBOX_API SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, MenuItemIndex popUpItem);
// Shows the menu at a global point, with a help item at its end unless helpType is
// kCMHelpItemRemoveHelp (its text helpItemString, "Help" when null). A chosen item gives
// kCMMenuItemSelected with its menu ID and item number; the help item gives
// kCMShowHelpSelected; nothing chosen answers userCanceledErr. selection is not used.
TOOLBOX_API OSStatus ContextualMenuSelect(MenuRef menu, Point globalLocation, Boolean reserved,
                                          UInt32 helpType, const unsigned char* helpItemString,
                                          const void* selection, UInt32* outUserSelectionType,
                                          MenuID* outMenuID, MenuItemIndex* outMenuItem);

// Appends an item whose text (length-prefixed) is taken literally: no metacharacters.
// memFullErr when it cannot be added; paramErr for a null text.
TOOLBOX_API OSStatus AppendMenuItemText(MenuRef menu, const unsigned char* text);
// Replaces an item's text (length-prefixed, literal).
TOOLBOX_API void SetMenuItemText(MenuRef menu, MenuItemIndex item, const unsigned char* text);
// Puts the check mark on the item (kMenuCheckMark) or takes its mark away.
TOOLBOX_API void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
// The item's mark character (0 for none).
TOOLBOX_API void GetItemMark(MenuRef menu, MenuItemIndex item, SInt16* markCharacter);
// Makes the item open the menu of hierarchicalID (inserted with kInsertHierarchicalMenu)
// as its submenu; 0 takes the submenu away. menuNotFoundErr or menuItemNotFoundErr.
TOOLBOX_API OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierarchicalID);
// The item's submenu ID (0 for none).
TOOLBOX_API OSStatus GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* hierarchicalID);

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

// Where things of the menus lie on the screen, in global coordinates, so that tests and
// input scripts can click them by their text.
// The title of the bar's menu with that text; nothing when the bar has none or is hidden.
TOOLBOX_API std::optional<Rect> MenuTitleBounds(std::string_view title);
// The item with that text in the menus open now, the most recently opened first; nothing
// when no open menu has one.
TOOLBOX_API std::optional<Rect> OpenMenuItemBounds(std::string_view itemText);
// The IDs of the menus open now, in the order they opened (empty outside a menu loop).
TOOLBOX_API std::vector<MenuID> OpenMenuIDs();

} // namespace toolbox::menus
