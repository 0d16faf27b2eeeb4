// cUIMenuItem's natives (check mark, enabled state, submenu and text of one item) and
// cUIMenuList's CHANGEITEMS, which replaces a dynamic list at the end of its menu.

#include <toolbox/menus.h>
#include <toolbox/resources.h>

#include "host_stub.h"
#include "menu_handles.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

// The item a cUIMenuItem stands for: its menu (DATA) and its index there (DATAINDEX).
struct ItemPlace {
    MenuRef menu;
    MenuItemIndex index;
};

ItemPlace placeOfSelf(qel::Machine* machine) {
    MenuRef menu = editor::menuOfHandle(machine, qel::fqGetField(machine, vessa::selfOf(machine), Q_DATA));
    const auto index =
        static_cast<MenuItemIndex>(vessa::integerField(machine, vessa::selfOf(machine), Q_DATAINDEX));
    return {menu, index};
}

qel::Value selfField(qel::Machine* machine, uint16_t id) {
    return qel::fqGetField(machine, vessa::selfOf(machine), id);
}

} // namespace

QEL_NATIVE(cUIMenuItemCheckData) {
    const bool checked = vessa::booleanArgument(machine, 1);
    const ItemPlace place = placeOfSelf(machine);
    CheckMenuItem(place.menu, place.index, checked);
}

QEL_NATIVE(cUIMenuItemEnableData) {
    const bool enabled = vessa::booleanArgument(machine, 1);
    const ItemPlace place = placeOfSelf(machine);
    if (enabled)
        EnableMenuItem(place.menu, place.index);
    else
        DisableMenuItem(place.menu, place.index);
}

// LINKDATA(menu object): the item's submenu becomes the menu in that object's DATA.
QEL_NATIVE(cUIMenuItemLinkData) {
    MenuRef submenu =
        editor::menuOfHandle(machine, qel::fqGetField(machine, vessa::argumentAt(machine, 1), Q_DATA));
    const ItemPlace place = placeOfSelf(machine);
    SetMenuItemHierarchicalID(place.menu, place.index, GetMenuID(submenu));
}

// TOGGLEDATA(on): the item's text becomes item 1 (on) or 2 (off) of 'STR#' ID.
QEL_NATIVE(cUIMenuItemToggleData) {
    const bool on = vessa::booleanArgument(machine, 1);
    const auto list = static_cast<SInt16>(vessa::integerField(machine, vessa::selfOf(machine), Q_ID));
    const ItemPlace place = placeOfSelf(machine);
    unsigned char text[256] = {};
    GetIndString(std::span<unsigned char, 256>(text), list, on ? 1 : 2);
    SetMenuItemText(place.menu, place.index, text);
}

// CHANGEITEMS(bar, first, last, titles, values): the list's items after the DATACOUNT
// fixed ones are removed (REMOVEITEM to bar, last first), then titles and values first to
// last are added, command IDs FIRSTID + 1 on, at most up to LASTID (PUTITEM to bar).
QEL_NATIVE(cUIMenuListChangeItems) {
    const int32_t first = vessa::integerArgument(machine, 2);
    const int32_t last = vessa::integerArgument(machine, 3);
    MenuRef menu = editor::menuOfHandle(machine, selfField(machine, Q_DATA));
    const auto fixed = static_cast<SInt16>(vessa::integerField(machine, vessa::selfOf(machine), Q_DATACOUNT));
    const int32_t firstID = vessa::integerField(machine, vessa::selfOf(machine), Q_FIRSTID);
    const int32_t lastID = vessa::integerField(machine, vessa::selfOf(machine), Q_LASTID);

    for (int32_t item = CountMenuItems(menu) - fixed; item >= 1; --item) {
        qel::fqSend(machine, Q_REMOVEITEM, vessa::argumentAt(machine, 1), {qel::makeInteger(firstID + item)});
        DeleteMenuItem(menu, static_cast<MenuItemIndex>(fixed + item));
    }

    const auto count = static_cast<SInt16>(last - first + 1);
    for (SInt16 added = 1; added <= count; ++added) {
        const int32_t command = firstID + added;
        if (static_cast<uint32_t>(command) > static_cast<uint32_t>(lastID)) break;
        const qel::Value at = qel::makeInteger(first - 1 + added);
        qel::fqSend(machine, Q_GETAT, vessa::argumentAt(machine, 4), {at});
        unsigned char title[256];
        fqToSystemPascalString(machine, title, sizeof title);
        AppendMenuItemText(menu, title);
        SetMenuItemCommandID(menu, static_cast<MenuItemIndex>(fixed + added),
                             static_cast<MenuCommand>(command));
        const qel::Value value = qel::fqSend(machine, Q_GETAT, vessa::argumentAt(machine, 5), {at});
        machine->frame->slots[qel::kSlotResult] = value;
        const qel::Value trigger = selfField(machine, Q_TRIGGERMESSAGE);
        const qel::Value update = selfField(machine, Q_UPDATEMESSAGE);
        qel::fqSend(machine, Q_PUTITEM, vessa::argumentAt(machine, 1),
                    {qel::makeInteger(command), machine->frame->slots[qel::kSlotResult], trigger, update});
    }
    qel::fqAnswer(machine, gqVoid);
}
