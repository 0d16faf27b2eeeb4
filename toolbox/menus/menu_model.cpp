// Menus: making them from 'MENU' resources, releasing them, and their items.
#include "menus/menu_record.h"
#include "resources/resource_chain.h"

#include <toolbox/resource_layouts.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace toolbox::menus {

namespace {

using namespace resource_layout;

// Reads a length-prefixed string at offset; false when it runs past the end.
bool ReadPascal(std::span<const unsigned char> bytes, std::size_t& offset, std::string& text) {
    if (offset >= bytes.size() || bytes.size() - offset - 1 < bytes[offset]) return false;
    text.assign(reinterpret_cast<const char*>(bytes.data() + offset + 1), bytes[offset]);
    offset += 1 + bytes[offset];
    return true;
}

// The menu a 'MENU' layout and its command IDs describe; nothing when the bytes are
// malformed (every size is checked: the layout is read as outside data).
std::optional<MenuRecord> ReadMenu(const resources::ResourceEntry& entry) {
    std::span<const unsigned char> bytes = entry.data;
    MenuRecord menu;
    if (bytes.size() < std::size_t(kMenuTitleOffset) + 1) return std::nullopt;
    menu.id = ReadBigEndianSigned16(bytes.data() + kMenuIDOffset);
    UInt32 flags = ReadBigEndian32(bytes.data() + kMenuEnableFlagsOffset);
    menu.enabled = (flags & 1) != 0;
    std::size_t offset = kMenuTitleOffset;
    if (!ReadPascal(bytes, offset, menu.title)) return std::nullopt;
    while (true) {
        if (offset >= bytes.size()) return std::nullopt; // the final zero byte is missing
        if (bytes[offset] == 0) break;
        MenuItemRecord item;
        if (!ReadPascal(bytes, offset, item.text) ||
            bytes.size() - offset < std::size_t(kMenuItemTrailerSize))
            return std::nullopt;
        item.icon = bytes[offset + kMenuItemIconByte];
        item.key = bytes[offset + kMenuItemKeyByte];
        item.mark = bytes[offset + kMenuItemMarkByte];
        item.style = bytes[offset + kMenuItemStyleByte];
        item.separator = item.text == "-";
        if (item.key == kMenuSubmenuKey) { // the mark byte names the submenu
            item.submenu = item.mark;
            item.mark = 0;
        }
        offset += kMenuItemTrailerSize;
        std::size_t number = menu.items.size() + 1;
        item.enabled = number > std::size_t(kMenuLastFlaggedItem) || (flags >> number & 1) != 0;
        if (menu.items.size() < entry.itemCommands.size())
            item.command = entry.itemCommands[menu.items.size()];
        menu.items.push_back(std::move(item));
    }
    return menu;
}

} // namespace

MenuState& MenuState::Shared() {
    static MenuState state;
    return state;
}

// The record of a live menu.
MenuRecord* MenuState::Live(MenuRef menu) {
    if (menu == nullptr) return nullptr;
    for (const auto& record : live)
        if (record.get() == menu) return menu;
    return nullptr;
}

// An item of a live menu, or why there is none.
OSStatus MenuState::LiveItem(MenuRef menu, MenuItemIndex item, MenuItemRecord*& found) {
    MenuRecord* record = Live(menu);
    if (!record) return menuNotFoundErr;
    found = record->Item(item);
    return found ? OSStatus{noErr} : OSStatus{menuItemNotFoundErr};
}

} // namespace toolbox::menus

using toolbox::menus::MenuState;

// A new menu from its resource.
MenuRef GetMenu(SInt16 resourceID) {
    try {
        std::optional<MenuRecord> read;
        toolbox::resources::ReadResourceEntry(
            kMenuResourceType, resourceID,
            [&](const toolbox::resources::ResourceEntry& entry) { read = toolbox::menus::ReadMenu(entry); });
        if (!read) return nullptr;
        MenuState& state = MenuState::Shared();
        std::lock_guard lock(state.mutex);
        state.live.push_back(std::make_unique<MenuRecord>(std::move(*read)));
        return state.live.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Releases a menu, taking it out of the bar first.
void DisposeMenu(MenuRef menu) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    if (!state.Live(menu)) return;
    std::erase(state.bar, menu);
    std::erase(state.hierarchical, menu);
    std::erase_if(state.live, [menu](const auto& record) { return record.get() == menu; });
}

// The menu's ID.
MenuID GetMenuID(MenuRef menu) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    return record ? record->id : 0;
}

// Number of items.
UInt16 CountMenuItems(MenuRef menu) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    return record ? static_cast<UInt16>(std::min<std::size_t>(record->items.size(), 0xFFFF)) : 0;
}

// Item text, cut to 255 bytes.
void GetMenuItemText(MenuRef menu, MenuItemIndex item, std::span<unsigned char, 256> text) {
    text[0] = 0;
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    MenuItemRecord* found = record ? record->Item(item) : nullptr;
    if (!found) return;
    std::size_t length = std::min<std::size_t>(found->text.size(), 255);
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(&text[1], found->text.data(), length);
}

// The item's key equivalent.
void GetItemCmd(MenuRef menu, MenuItemIndex item, SInt16* character) {
    if (character == nullptr) return;
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    MenuItemRecord* found = record ? record->Item(item) : nullptr;
    *character = found ? found->key : 0;
}

// Removes an item.
void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    if (record && record->Item(item)) record->items.erase(record->items.begin() + (item - 1));
}

namespace {

// Sets the enabled state of an item, or of the menu for item 0.
void SetEnabled(MenuRef menu, MenuItemIndex item, bool enabled) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    if (!record) return;
    if (item == 0)
        record->enabled = enabled;
    else if (MenuItemRecord* found = record->Item(item))
        found->enabled = enabled;
}

} // namespace

void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
    SetEnabled(menu, item, true);
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
    SetEnabled(menu, item, false);
}

// Whether an item and its menu are enabled (the menu alone for item 0).
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    if (!record || !record->enabled) return false;
    if (item == 0) return true;
    MenuItemRecord* found = record->Item(item);
    return found && found->enabled;
}

// The item's command ID.
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* command) {
    if (command == nullptr) return paramErr;
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuItemRecord* found = nullptr;
    if (OSStatus status = state.LiveItem(menu, item, found); status != noErr) return status;
    *command = found->command;
    return noErr;
}

// Sets the item's command ID.
OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand command) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuItemRecord* found = nullptr;
    if (OSStatus status = state.LiveItem(menu, item, found); status != noErr) return status;
    found->command = command;
    return noErr;
}
