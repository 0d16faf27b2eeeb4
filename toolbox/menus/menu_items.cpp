// Changing items after a menu is made: literal texts, check marks and submenus.
#include "menus/menu_record.h"

#include <toolbox/resource_layouts.h>

#include <new>

using toolbox::menus::MenuState;

namespace {

// The text of a length-prefixed string.
std::string TextOf(const unsigned char* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

} // namespace

// Appends an item whose text is taken as it is.
OSStatus AppendMenuItemText(MenuRef menu, const unsigned char* text) {
    if (text == nullptr) return paramErr;
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    if (!record) return menuNotFoundErr;
    try {
        MenuItemRecord item;
        item.text = TextOf(text);
        record->items.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Replaces an item's text.
void SetMenuItemText(MenuRef menu, MenuItemIndex item, const unsigned char* text) {
    if (text == nullptr) return;
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuItemRecord* found = nullptr;
    if (state.LiveItem(menu, item, found) == noErr) found->text = TextOf(text);
}

// Puts the check mark on an item or takes its mark away.
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuItemRecord* found = nullptr;
    if (state.LiveItem(menu, item, found) == noErr) found->mark = checked ? kMenuCheckMark : 0;
}

// The item's mark character.
void GetItemMark(MenuRef menu, MenuItemIndex item, SInt16* markCharacter) {
    if (markCharacter == nullptr) return;
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuItemRecord* found = nullptr;
    *markCharacter = state.LiveItem(menu, item, found) == noErr ? found->mark : 0;
}

// Gives an item a submenu (0: none); the key byte says so, as in 'MENU' resources.
OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierarchicalID) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuItemRecord* found = nullptr;
    if (OSStatus status = state.LiveItem(menu, item, found); status != noErr) return status;
    found->submenu = hierarchicalID;
    found->key = hierarchicalID != 0 ? resource_layout::kMenuSubmenuKey : 0;
    return noErr;
}

// The item's submenu.
OSStatus GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* hierarchicalID) {
    if (hierarchicalID == nullptr) return paramErr;
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuItemRecord* found = nullptr;
    if (OSStatus status = state.LiveItem(menu, item, found); status != noErr) return status;
    *hierarchicalID = found->submenu;
    return noErr;
}
