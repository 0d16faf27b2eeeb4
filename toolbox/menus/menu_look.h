// The look of the menu bar and the menus: our own plain, flat design (light bar, one
// accent colour for the highlighted title or item, grey for what cannot be chosen), its
// measures, and the layout that places titles and items in global coordinates.
//
// Drawing and measuring use the system font at kMenuTextSize through the toolbox's own
// text calls (FreeType). Layout and painting work on snapshots (MenuView), taken under
// the Menu Manager's lock, so no display call is ever made while that lock is held.
#pragma once

#include "menus/menu_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace toolbox::menus {

// Measures, in pixels.
inline constexpr SInt16 kMenuTextSize = 12;
inline constexpr SInt16 kBarLeftMargin = 8;   // before the first title
inline constexpr SInt16 kTitlePadding = 10;   // each side of a title's text
inline constexpr SInt16 kMenuBorder = 1;      // a menu's outline
inline constexpr SInt16 kMenuPadding = 4;     // above the first and below the last item
inline constexpr SInt16 kItemHeight = 20;     // an item's row
inline constexpr SInt16 kSeparatorHeight = 9; // a separator's row
inline constexpr SInt16 kMarkColumn = 22;     // left of the item text: the check mark
inline constexpr SInt16 kRightColumn = 18;    // right of the text: the submenu arrow
inline constexpr SInt16 kShortcutGap = 28;    // between an item's text and its shortcut
inline constexpr SInt16 kMinimumMenuWidth = 120;

// Colours, opaque ARGB.
inline constexpr std::uint32_t kBarColor = 0xFFEEEEEE;
inline constexpr std::uint32_t kBarLineColor = 0xFFB8B8B8;
inline constexpr std::uint32_t kTextColor = 0xFF1E1E1E;
inline constexpr std::uint32_t kDisabledTextColor = 0xFF9C9C9C;
inline constexpr std::uint32_t kHighlightColor = 0xFF2E6BC6;
inline constexpr std::uint32_t kHighlightTextColor = 0xFFFFFFFF;
inline constexpr std::uint32_t kMenuColor = 0xFFFBFBFB;
inline constexpr std::uint32_t kMenuBorderColor = 0xFF8E8E8E;
inline constexpr std::uint32_t kSeparatorColor = 0xFFD2D2D2;

// One title of the bar where it shows.
struct TitleSlot {
    MenuID id = 0;
    std::string title;
    Rect bounds; // global
};

// What an item shows.
struct ItemView {
    std::string text;
    bool enabled = false; // the item and its menu are enabled, and it is no separator
    bool separator = false;
    unsigned char mark = 0;
    unsigned char key = 0; // key equivalent, 0 for none
    MenuID submenu = 0;
};

// What a menu shows.
struct MenuView {
    MenuID id = 0;
    std::vector<ItemView> items;
};

// The view of a live menu; caller holds the state's mutex.
MenuView ViewOf(const MenuRecord& menu);

// Where the bar shows (global), or nothing while it does not (no DrawMenuBar yet, or height 0).
std::optional<Rect> MenuBarBounds();
// The titles of the bar as they show now (empty while it does not).
std::vector<TitleSlot> BarTitleSlots();

// Where the bar's titles lie on a bar at barBounds.
std::vector<TitleSlot> LayOutBar(const std::vector<MenuID>& ids, const std::vector<std::string>& titles,
                                 const Rect& barBounds);
// Paints the bar into the current port (local (0, 0) at the bar's top-left).
void PaintBar(const std::vector<TitleSlot>& titles, MenuID hilited, const Rect& barBounds);

// A menu's outer size.
SInt16 MenuWidth(const MenuView& menu);
SInt16 MenuHeight(const MenuView& menu);
// The rows of the items of a menu whose outline starts at topLeft (global), in item order.
std::vector<Rect> ItemRows(const MenuView& menu, Point topLeft);
// Paints the menu into the current port (local (0, 0) at its outline's top-left), item hot
// (1-based, 0 for none) highlighted.
void PaintMenu(const MenuView& menu, MenuItemIndex hot);

} // namespace toolbox::menus
