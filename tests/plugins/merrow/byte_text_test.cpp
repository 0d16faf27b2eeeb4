// The lower-case rules of a search blind to case: Windows Latin-1 directly, Mac Roman
// through the shared code page tables and back.
#include "strings/byte_text.h"

#include <gtest/gtest.h>

#include "mac_latin1.h"

namespace {

using namespace merrow;

TEST(CaseRules, MacRomanLowersThroughLatin1) {
    struct Case {
        uint8_t mac, lowered;
        const char* name;
    };
    const Case cases[] = {
        {'A', 'a', "ASCII capital"},
        {'z', 'z', "ASCII small"},
        {0x80, 0x8A, "A diaeresis"},
        {0xCB, 0x88, "A grave"},
        {0x83, 0x8E, "E acute"},
        {0xAF, 0xBF, "O slash"},
        {0x8A, 0x8A, "a diaeresis stays"},
        {0xA7, 0xA7, "sharp s stays"},
        {0xD7, 0xD7, "the lozenge pairs with the multiplication sign, which stays"},
        {0xDB, 0xDB, "the euro"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(chrMacLower(test.mac), test.lowered) << test.name;
}

// Every byte lowered in Mac Roman is the Windows lowering of the same character.
TEST(CaseRules, BothCodePagesLowerTheSameCharacters) {
    for (int byte = 0; byte < 256; ++byte) {
        auto mac = static_cast<uint8_t>(byte);
        EXPECT_EQ(codepages::kMacToWin[chrMacLower(mac)], chrWinLower(codepages::kMacToWin[mac])) << byte;
    }
}

} // namespace
