// Choosing from menus: MenuSelect, the pop-up and contextual menus, and where titles and
// items lie. (First step: declarations only; the engine follows.)
#include "menus/menu_record.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void NotBuiltYet(const char* name) {
    std::fprintf(stderr, "ostrel: %s is not built yet\n", name);
    std::abort();
}

} // namespace

OSStatus InitContextualMenus() {
    return noErr;
}

SInt32 MenuSelect(Point) {
    NotBuiltYet("MenuSelect");
}

void HiliteMenu(MenuID) {
    NotBuiltYet("HiliteMenu");
}

SInt32 PopUpMenuSelect(MenuRef, SInt16, SInt16, MenuItemIndex) {
    NotBuiltYet("PopUpMenuSelect");
}

OSStatus ContextualMenuSelect(MenuRef, Point, Boolean, UInt32, const unsigned char*, const void*, UInt32*,
                              MenuID*, MenuItemIndex*) {
    NotBuiltYet("ContextualMenuSelect");
}

namespace toolbox::menus {

std::optional<Rect> MenuTitleBounds(std::string_view) {
    NotBuiltYet("MenuTitleBounds");
}

std::optional<Rect> OpenMenuItemBounds(std::string_view) {
    NotBuiltYet("OpenMenuItemBounds");
}

std::vector<MenuID> OpenMenuIDs() {
    NotBuiltYet("OpenMenuIDs");
}

} // namespace toolbox::menus
