// Menus built by code rather than read from a resource: NewMenu, and AppendResMenu's
// lists of installed things.
#include "menus/menu_record.h"
#include "text/installed_families.h"

#include <toolbox/menus.h>

#include <new>

using toolbox::menus::MenuState;

// A new empty menu titled by a length-prefixed string.
MenuRef NewMenu(MenuID menuID, const unsigned char* title) {
    try {
        auto record = std::make_unique<MenuRecord>();
        record->id = menuID;
        if (title != nullptr) record->title.assign(reinterpret_cast<const char*>(title + 1), title[0]);
        MenuState& state = MenuState::Shared();
        std::lock_guard lock(state.mutex);
        state.live.push_back(std::move(record));
        return state.live.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Appends one item per installed font family for 'FONT' and 'FOND'; nothing for other types.
void AppendResMenu(MenuRef menu, ResType type) {
    if (type != kFontResourceType && type != kFontFamilyResourceType) return;
    const auto& families = toolbox::text::InstalledFamilies();
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    if (record == nullptr) return;
    for (const auto& family : families) {
        MenuItemRecord item;
        item.text = family.name;
        record->items.push_back(std::move(item));
    }
}
