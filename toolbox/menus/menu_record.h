// Menu Manager internals: the menu model, the live menus and the bar, under one lock.
#pragma once

#include <toolbox/menus.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One item of a menu.
struct MenuItemRecord {
    std::string text;
    unsigned char icon = 0;
    unsigned char key = 0; // key equivalent, 0 for none, 0x1B for a hierarchical item
    unsigned char mark = 0;
    unsigned char style = 0;
    bool enabled = true;
    MenuCommand command = 0;
    MenuID submenu = 0;     // the menu this item opens (key 0x1B), 0 for none
    bool separator = false; // a dividing line: the resource's item text "-"
};

// A menu: what GetMenu read from its resource, changed by the item calls since.
struct MenuRecord {
    MenuID id = 0;
    std::string title;
    bool enabled = true;
    std::vector<MenuItemRecord> items;

    // The item of a 1-based number, or null.
    MenuItemRecord* Item(MenuItemIndex number) {
        return number >= 1 && number <= items.size() ? &items[number - 1] : nullptr;
    }
};

namespace toolbox::menus {

// Every live menu and the bar; guarded by mutex.
struct MenuState {
    std::mutex mutex;
    std::vector<std::unique_ptr<MenuRecord>> live;
    std::vector<MenuRecord*> bar;          // in order, left to right
    std::vector<MenuRecord*> hierarchical; // submenus, searched after the bar
    std::vector<std::string> drawnTitles;  // the bar at the last DrawMenuBar
    std::vector<MenuID> drawnIDs;          // the IDs of those menus, in the same order
    bool barDrawn = false;                 // DrawMenuBar ran: the bar shows
    MenuID hilited = 0;                    // the title drawn highlighted, 0 for none
    UInt32 drawCount = 0;

    static MenuState& Shared();
    // The record of a live menu, or null; caller holds mutex.
    MenuRecord* Live(MenuRef menu);
    // An item of a live menu: noErr, menuNotFoundErr or menuItemNotFoundErr; caller holds mutex.
    OSStatus LiveItem(MenuRef menu, MenuItemIndex item, MenuItemRecord*& found);
};

} // namespace toolbox::menus
