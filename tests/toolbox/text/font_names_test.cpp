// Family numbers and names: the classic table both ways, installed names, unknowns.
#include "text_support.h"

#include <toolbox/fonts.h>

using test::Pascal;

namespace {

struct NameCase {
    const char* name;
    SInt16 number;
};

class FamilyNames : public ::testing::TestWithParam<NameCase> {};

// The name of the number, as a string.
std::string NameOf(SInt16 number) {
    unsigned char name[256];
    GetFontName(number, std::span<unsigned char, 256>(name));
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

} // namespace

// Classic names answer their numbers and the numbers their names.
TEST_P(FamilyNames, NumberAndNameRoundTrip) {
    const auto [name, number] = GetParam();
    SInt16 found = -1;
    GetFNum(Pascal(name).c_str(), &found);
    EXPECT_EQ(found, number);
    EXPECT_EQ(NameOf(number), name);
}

INSTANTIATE_TEST_SUITE_P(Classic, FamilyNames,
                         ::testing::Values(NameCase{"Chicago", 0}, NameCase{"New York", 2},
                                           NameCase{"Geneva", 3}, NameCase{"Monaco", 4},
                                           NameCase{"Times", 20}, NameCase{"Helvetica", 21},
                                           NameCase{"Courier", 22}, NameCase{"Symbol", 23},
                                           NameCase{"Osaka", 16384}));

// Installed names and other spellings find the family that draws them; unknowns give 0.
TEST(FamilyLookup, InstalledNamesCaseAndUnknowns) {
    const NameCase cases[] = {{"DejaVu Serif", kFontNewYork}, {"liberation mono", kFontCourier},
                              {"GENEVA", kFontGeneva},        {"IPAGothic", kFontOsaka},
                              {"No Such Font", systemFont},   {"", systemFont}};
    for (const NameCase& entry : cases) {
        SInt16 found = -1;
        GetFNum(Pascal(entry.name).c_str(), &found);
        EXPECT_EQ(found, entry.number) << entry.name;
    }
    EXPECT_EQ(NameOf(applFont), "Geneva");
    EXPECT_EQ(NameOf(999), "");
    EXPECT_EQ(GetAppFont(), 1);
    EXPECT_EQ(GetSysFont(), 0);
    SInt16 untouched = 7;
    GetFNum(nullptr, &untouched);
    EXPECT_EQ(untouched, 0);
}

// Unknown family numbers draw like the application font.
TEST(FamilyLookup, UnknownNumbersDrawWithTheApplicationFont) {
    test::TextWorld world(8, 8);
    TextSize(15);
    TextFont(applFont);
    SInt16 application = StringWidth(Pascal("Hamburgefonts").c_str());
    TextFont(12345);
    EXPECT_EQ(StringWidth(Pascal("Hamburgefonts").c_str()), application);
}
