// The font natives: registering font equivalences and listing the installed fonts.
#include <toolbox/menus.h>
#include <toolbox/owned.h>

#include <memory>

#include "fonts/font_registry.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

using qel::Machine;

// Longest name, in bytes, with room for its NUL.
constexpr int32_t kNameSize = 256;
// The ID of the menu BUILDTEXTARRAY makes and disposes.
constexpr MenuID kTemporaryMenuID = 0x7E57;

// A STRING field of self as NUL-terminated system text of at most 255 bytes.
void nameField(Machine* machine, uint16_t field, char (&name)[kNameSize]) {
    qel::fqGetField(machine, *scribl::selfSlot(machine), field);
    fqToSystemCString(machine, name, kNameSize);
}

} // namespace

// REGISTER: a new registry entry for MACNAME and WINNAME (a pair registered twice makes
// two entries; a full registry ignores it).
QEL_NATIVE(cFontEquivalentRegister) {
    char macName[kNameSize];
    char windowsName[kNameSize];
    nameField(machine, Q_MACNAME, macName);
    nameField(machine, Q_WINNAME, windowsName);
    if (!scribl::textRegisterFont(macName, windowsName)) fqJump(machine, qel::kOutOfMemory);
}

// BUILDTEXTARRAY: APPEND(name) to self for every installed font, in the font menu's order.
QEL_NATIVE(oIOFontMenuBoxBuildTextArray) {
    OwnedMenu menu(NewMenu(kTemporaryMenuID, nullptr));
    if (menu == nullptr) fqJump(machine, qel::kOutOfMemory);
    AppendResMenu(menu.get(), kFontResourceType);
    UInt16 count = CountMenuItems(menu.get());
    for (MenuItemIndex item = 1; item <= count; ++item) {
        unsigned char text[256];
        GetMenuItemText(menu.get(), item, std::span<unsigned char, 256>(text));
        fqFromSystemPascalString(machine, text);
        qel::fqSend(machine, Q_APPEND, *scribl::selfSlot(machine), {machine->accumulator});
    }
}
