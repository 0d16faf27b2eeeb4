// cUIMenuBar's natives and oEditMenuBar's INITIALIZEMENUS: the menu bar built from
// 'MBAR' 128, the refresh of its item states through the qel item table, and the
// contextual menu.

#include <toolbox/controls.h>
#include <toolbox/gestalt.h>
#include <toolbox/gworld.h>
#include <toolbox/memory.h>
#include <toolbox/menus.h>
#include <toolbox/resources.h>
#include <toolbox/windows.h>

#include <vector>

#include "../views/views.h"
#include "../windows/window_handles.h"
#include "command_table.h"
#include "host_stub.h"
#include "menu_handles.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace {

constexpr SInt16 kMenuBarID = 128;
// IDs below this are submenus; this one and above belong to the bar.
constexpr MenuID kFirstBarMenu = 128;
// Menus whose last two items the program does not offer.
constexpr MenuID kTrimmedMenus[] = {129, 130};
// The contextual menu, and the choice its help item gives.
constexpr MenuID kContextualMenuID = 256;
constexpr int32_t kHelpChoice = 59;

// The menu IDs of an 'MBAR' resource: a 16-bit count, then that many 16-bit IDs
// (big-endian). IDs the resource's size does not hold are not read.
std::vector<MenuID> menuIDsOf(Handle list) {
    std::vector<MenuID> ids;
    const Size size = GetHandleSize(list);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*list);
    const SInt16 count = size >= 2 ? ReadBigEndianSigned16(bytes) : 0;
    for (SInt16 index = 0; index < count && 2 + 2 * (index + 1) <= size; ++index)
        ids.push_back(ReadBigEndianSigned16(bytes + 2 + 2 * index));
    return ids;
}

void sendToSelf(qel::Machine* machine, uint16_t id, std::initializer_list<qel::Value> arguments = {}) {
    qel::fqSend(machine, id, vessa::selfOf(machine), arguments);
}

// Deletes the last two items of menu (the last first).
void trimLastTwo(MenuRef menu) {
    const UInt16 items = CountMenuItems(menu);
    if (items >= 1) DeleteMenuItem(menu, items);
    if (items >= 2) DeleteMenuItem(menu, items - 1);
}

// The item's own enabled flag (IsMenuItemEnabled answers false for every item of a
// disabled menu), with the menu enabled for the question.
bool itemEnabled(MenuRef menu, MenuItemIndex item) {
    const bool menuWasEnabled = IsMenuItemEnabled(menu, 0);
    EnableMenuItem(menu, 0);
    const bool enabled = IsMenuItemEnabled(menu, item);
    if (!menuWasEnabled) DisableMenuItem(menu, 0);
    return enabled;
}

bool anyItemEnabled(MenuRef menu) {
    for (UInt16 item = 1; item <= CountMenuItems(menu); ++item)
        if (itemEnabled(menu, item)) return true;
    return false;
}

void disableAll(MenuRef menu) {
    DisableMenuItem(menu, 0);
    for (UInt16 item = 1; item <= CountMenuItems(menu); ++item)
        DisableMenuItem(menu, item);
}

// Asks the item table about every item of menu that has an item (UPDATEITEM to self); the
// items arrive disabled. The title is enabled when any item is.
void updateMenu(qel::Machine* machine, MenuRef menu) {
    disableAll(menu);
    for (UInt16 index = 1; index <= CountMenuItems(menu); ++index) {
        MenuCommand command = 0;
        GetMenuItemCommandID(menu, index, &command);
        std::optional<int32_t> item = editor::itemOf(command, [&] {
            return vessa::integerAnswer(machine, qel::fqFetch(machine, Q_GUIMENUBAR), Q_COUNT);
        });
        if (!item) continue;
        sendToSelf(machine, Q_UPDATEITEM,
                   {qel::makeInteger(*item), editor::menuHandle(machine, menu), qel::makeInteger(index)});
    }
    if (anyItemEnabled(menu)) EnableMenuItem(menu, 0);
}

// The item number a contextual item's command ID asks the table about: the standard
// commands' own, any other ID itself.
int32_t contextualItemOf(MenuCommand command) {
    return editor::standardItemOf(command).value_or(static_cast<int32_t>(command));
}

// Asks the item table about each item of the contextual menu (UPDATEITEM; they arrive
// disabled) and deletes those that stay disabled, and separators that would come first,
// last or right after another.
void keepPossibleItems(qel::Machine* machine, MenuRef menu) {
    MenuItemIndex pendingSeparator = 0;
    for (MenuItemIndex index = 1; index <= CountMenuItems(menu);) {
        MenuCommand command = 0;
        GetMenuItemCommandID(menu, index, &command);
        if (command == 0) {
            if (index == 1 || pendingSeparator != 0) {
                DeleteMenuItem(menu, index);
            } else {
                pendingSeparator = index;
                ++index;
            }
            continue;
        }
        sendToSelf(machine, Q_UPDATEITEM,
                   {qel::makeInteger(contextualItemOf(command)), editor::menuHandle(machine, menu),
                    qel::makeInteger(index)});
        if (!itemEnabled(menu, index)) {
            DeleteMenuItem(menu, index);
            continue;
        }
        pendingSeparator = 0;
        ++index;
    }
    if (pendingSeparator != 0) DeleteMenuItem(menu, pendingSeparator);
}

} // namespace

// INITIALIZE: the item table, the menus of 'MBAR' 128 (submenus below 128, 129 and 130
// without their last two items), then the menus' own set-up; the states are refreshed at
// the next UPDATE.
QEL_NATIVE(cUIMenuBarInitialize) {
    sendToSelf(machine, Q_INITIALIZEITEMS);
    Handle list = GetResource(MakeFourCharCode("MBAR"), kMenuBarID);
    if (list == nullptr) fqJump(machine, qel::kOutOfMemory);
    HLock(list);
    for (MenuID id : menuIDsOf(list)) {
        MenuRef menu = GetMenu(id);
        if (menu == nullptr) {
            HUnlock(list);
            fqJump(machine, qel::kOutOfMemory);
        }
        if (id < kFirstBarMenu) {
            InsertMenu(menu, kInsertHierarchicalMenu);
            continue;
        }
        for (MenuID trimmed : kTrimmedMenus)
            if (id == trimmed) trimLastTwo(menu);
        InsertMenu(menu, 0);
    }
    HUnlock(list);
    qel::fqPutField(machine, vessa::selfOf(machine), Q_DATA, editor::menuBarListHandle(machine, list));
    sendToSelf(machine, Q_INITIALIZEMENUS);
    DrawMenuBar();
    qel::fqPutField(machine, vessa::selfOf(machine), Q_DIRTY, gqTrue);
}

// UPDATE: when DIRTY, every menu of the bar's list is refreshed through UPDATEITEM and the
// bar is drawn again; otherwise nothing.
QEL_NATIVE(cUIMenuBarUpdate) {
    if (!vessa::booleanField(machine, vessa::selfOf(machine), Q_DIRTY)) return;
    qel::fqPutField(machine, vessa::selfOf(machine), Q_DIRTY, gqFalse);
    Handle list =
        editor::menuBarListOfHandle(machine, qel::fqGetField(machine, vessa::selfOf(machine), Q_DATA));
    for (MenuID id : menuIDsOf(list)) {
        MenuRef menu = GetMenuHandle(id);
        if (menu != nullptr) updateMenu(machine, menu);
    }
    DrawMenuBar();
}

// TERMINATE: the menus' and the item table's own ends; the menus' ids are released, as
// nothing in qel holds them any more.
QEL_NATIVE(cUIMenuBarTerminate) {
    sendToSelf(machine, Q_TERMINATEMENUS);
    sendToSelf(machine, Q_TERMINATEITEMS);
    editor::releaseAllMenuHandles(machine);
}

QEL_NATIVE(cUIMenuBarShowMaximized) {}

// TRACKCONTEXTUALMENU(view, x, y): menu 256 with only the items the item table enables
// now (no separator first, last or twice), shown at x, y of the view; the choice goes to
// POSTITEM. The menu goes again whatever happens, also when UPDATEITEM raises.
QEL_NATIVE(cUIMenuBarTrackContextualMenu) {
    SInt32 contextual = 0;
    if (Gestalt(gestaltContextualMenuAttr, &contextual) != noErr) return;
    ControlRef control =
        editor::controlOfHandle(machine, qel::fqGetField(machine, vessa::argumentAt(machine, 1), Q_DATA));
    const SInt16 x = vessa::coordinateArgument(machine, 2), y = vessa::coordinateArgument(machine, 3);
    MenuRef menu = GetMenu(kContextualMenuID);
    if (menu == nullptr) fqJump(machine, qel::kOutOfMemory);
    InsertMenu(menu, kInsertHierarchicalMenu);
    struct Removal {
        qel::Machine* machine;
        MenuRef menu;
        ~Removal() {
            editor::releaseMenuHandle(machine, menu);
            DeleteMenu(kContextualMenuID);
            DisposeMenu(menu);
        }
    } removal{machine, menu};
    disableAll(menu);
    keepPossibleItems(machine, menu);
    if (anyItemEnabled(menu)) EnableMenuItem(menu, 0);
    Point where{};
    {
        SavedGWorld saved;
        const Rect bounds = editor::controlBounds(control);
        where = Point{static_cast<SInt16>(bounds.top + y), static_cast<SInt16>(bounds.left + x)};
        SetPortWindowPort(GetControlOwner(control));
        LocalToGlobal(&where);
    }
    UInt32 selection = kCMNothingSelected;
    MenuID chosenMenu = 0;
    MenuItemIndex chosenItem = 0;
    int32_t chosen = 0;
    if (ContextualMenuSelect(menu, where, false, kCMHelpItemRemoveHelp, nullptr, nullptr, &selection,
                             &chosenMenu, &chosenItem) == noErr) {
        if (selection == kCMShowHelpSelected) {
            chosen = kHelpChoice;
        } else if (selection == kCMMenuItemSelected) {
            MenuCommand command = 0;
            GetMenuItemCommandID(menu, chosenItem, &command);
            chosen = contextualItemOf(command);
        }
    }
    if (chosen != 0) sendToSelf(machine, Q_POSTITEM, {qel::makeInteger(chosen)});
}

// INITIALIZEMENUS of oEditMenuBar: cUIMenuBar's own, the item table sized to 1100 items,
// and each dynamic list given its menu and the number of fixed items above it.
QEL_NATIVE(oEditMenuBarInitializeMenus) {
    fqOverflow(machine, -2);
    *--machine->stack = qel::makeInteger(0);
    *--machine->stack = vessa::selfOf(machine);
    fqRecallID(machine, Q_CUIMENUBAR, Q_INITIALIZEMENUS);
    machine->stack += 2;
    sendToSelf(machine, Q_RESIZE, {qel::makeInteger(1100)});
    const struct {
        MenuID id;
        uint16_t field;
    } lists[] = {{127, Q_ABOUTPLUGINMENU},
                 {126, Q_OPENRECENTMENU},
                 {131, Q_FINDMENU},
                 {125, Q_HELPPLUGINMENU},
                 {134, Q_WINDOWMENU}};
    for (const auto& entry : lists) {
        MenuRef menu = GetMenuHandle(entry.id);
        if (menu == nullptr) fqJump(machine, qel::kOutOfMemory);
        const qel::Value handle = editor::menuHandle(machine, menu);
        qel::Value list = qel::fqGetField(machine, vessa::selfOf(machine), entry.field);
        qel::fqPutField(machine, list, Q_DATA, handle);
        list = qel::fqGetField(machine, vessa::selfOf(machine), entry.field);
        qel::fqPutField(machine, list, Q_DATACOUNT, qel::makeInteger(CountMenuItems(menu)));
    }
}
