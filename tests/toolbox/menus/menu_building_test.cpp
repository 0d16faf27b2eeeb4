// Menus made by code: NewMenu and AppendResMenu's font list.
#include "text/installed_families.h"

#include <toolbox/menus.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads the item into a length-prefixed string: text[0] holds the count and the characters start
// at text[1], so 256 bytes fit the longest text, 255 characters.
std::string ItemText(MenuRef menu, MenuItemIndex item) {
    unsigned char text[256];
    GetMenuItemText(menu, item, std::span<unsigned char, 256>(text));
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST(MenuBuilding, NewMenuIsEmptyAndLiveUntilDisposed) {
    // The literal is split because a hex escape takes every hex digit after it: joined, the F of
    // Fonts would become part of the number.
    const unsigned char title[] = "\x05"
                                  "Fonts";
    MenuRef menu = NewMenu(300, title);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuID(menu), 300);
    EXPECT_EQ(CountMenuItems(menu), 0);
    DisposeMenu(menu);
    EXPECT_EQ(GetMenuID(menu), 0);
    AppendResMenu(menu, kFontResourceType); // a disposed menu is ignored
    EXPECT_EQ(CountMenuItems(menu), 0);
}

// 'FONT' lists the installed families in their order; other types list nothing.
TEST(MenuBuilding, AppendResMenuListsTheInstalledFamilies) {
    const auto& families = toolbox::text::InstalledFamilies();
    // With no families, the count and the loop below would pass without testing anything.
    ASSERT_FALSE(families.empty());
    MenuRef menu = NewMenu(301, nullptr);
    AppendResMenu(menu, MakeFourCharCode("snd "));
    EXPECT_EQ(CountMenuItems(menu), 0);
    AppendResMenu(menu, kFontResourceType);
    ASSERT_EQ(CountMenuItems(menu), families.size());
    // Menu items count from 1, so families[0] is compared with item 1.
    for (std::size_t index = 0; index < families.size(); ++index)
        EXPECT_EQ(ItemText(menu, static_cast<MenuItemIndex>(index + 1)), families[index].name);
    DisposeMenu(menu);
}

} // namespace
