// The menu bar, its drawing record, and the key-equivalent lookup.
#include "menus/menu_record.h"

#include <algorithm>

using toolbox::menus::MenuState;

namespace {

// The menu of an ID in a list, or null.
MenuRecord* FindByID(const std::vector<MenuRecord*>& menus, MenuID menuID) {
    for (MenuRecord* menu : menus)
        if (menu->id == menuID) return menu;
    return nullptr;
}

// An ASCII letter folded to its capital; other characters unchanged.
unsigned char Capital(unsigned char character) {
    return character >= 'a' && character <= 'z' ? static_cast<unsigned char>(character - 'a' + 'A')
                                                : character;
}

bool IsLetter(unsigned char character) {
    return Capital(character) >= 'A' && Capital(character) <= 'Z';
}

} // namespace

// Puts a menu into the bar or among the hierarchical menus.
void InsertMenu(MenuRef menu, MenuID beforeID) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    if (!record) return;
    if (beforeID == kInsertHierarchicalMenu) {
        if (!FindByID(state.hierarchical, record->id)) state.hierarchical.push_back(record);
        return;
    }
    if (FindByID(state.bar, record->id)) return;
    auto before = std::find_if(state.bar.begin(), state.bar.end(), [beforeID](MenuRecord* other) {
        return beforeID != 0 && other->id == beforeID;
    });
    state.bar.insert(before, record);
}

// Takes a menu out of the bar and the hierarchical menus.
void DeleteMenu(MenuID menuID) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.bar, [menuID](MenuRecord* menu) { return menu->id == menuID; });
    std::erase_if(state.hierarchical, [menuID](MenuRecord* menu) { return menu->id == menuID; });
}

// Empties the bar.
void ClearMenuBar() {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    state.bar.clear();
    state.hierarchical.clear();
}

// The menu of an ID in the bar or among the hierarchical menus.
MenuRef GetMenuHandle(MenuID menuID) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* menu = FindByID(state.bar, menuID);
    return menu ? menu : FindByID(state.hierarchical, menuID);
}

// Records what the bar shows.
void DrawMenuBar() {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    state.drawnTitles.clear();
    for (MenuRecord* menu : state.bar)
        state.drawnTitles.push_back(menu->title);
    ++state.drawCount;
}

namespace toolbox::menus {

// The first item of the bar (then the submenus) whose key equivalent the key chooses.
std::optional<KeyEquivalentMatch> FindKeyEquivalent(unsigned char character, UInt32 modifiers) {
    if ((modifiers & kCommandModifier) == 0 || (modifiers & (kOptionModifier | kControlModifier)) != 0)
        return std::nullopt;
    if (character == 0 || (IsLetter(character) && (modifiers & kShiftModifier) != 0)) return std::nullopt;
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    for (const std::vector<MenuRecord*>* menus : {&state.bar, &state.hierarchical}) {
        for (MenuRecord* menu : *menus) {
            for (std::size_t index = 0; index < menu->items.size(); ++index) {
                const MenuItemRecord& item = menu->items[index];
                if (item.key == 0x1B || Capital(item.key) != Capital(character)) continue;
                return KeyEquivalentMatch{menu, menu->id, static_cast<MenuItemIndex>(index + 1), item.command,
                                          menu->enabled && item.enabled};
            }
        }
    }
    return std::nullopt;
}

// The bar's titles at the last drawing.
std::vector<std::string> DrawnMenuBarTitles() {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    return state.drawnTitles;
}

// How often the bar was drawn.
UInt32 MenuBarDrawCount() {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    return state.drawCount;
}

} // namespace toolbox::menus
