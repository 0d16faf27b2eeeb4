// Layer name options: the name's cut, the tokens and what each sets.
#include "layers/name_options.h"

#include <gtest/gtest.h>

#include <string>

namespace stratum {
namespace {

// A record whose name is text, parsed.
LayerRecord Parsed(const std::string& text) {
    LayerRecord record;
    record.name[0] = static_cast<unsigned char>(text.size());
    text.copy(reinterpret_cast<char*>(record.name + 1), text.size());
    ImageLayer_ParseName(record.name, record);
    return record;
}

std::string NameOf(const LayerRecord& record) {
    return std::string(reinterpret_cast<const char*>(record.name + 1), record.name[0]);
}

struct NameCase {
    const char* name;
    const char* keptName;
    UInt32 flags;
    SInt32 format;
    SInt16 regionWanted;
    SInt16 regionExplicit;
    SInt16 ignore;
    UInt8 jpegQuality;
};

class NameOptions : public testing::TestWithParam<NameCase> {};

TEST_P(NameOptions, CutsTheNameAndAppliesTheTokens) {
    const NameCase& expected = GetParam();
    const LayerRecord record = Parsed(expected.name);
    EXPECT_EQ(NameOf(record), expected.keptName);
    EXPECT_EQ(record.flags, expected.flags);
    EXPECT_EQ(record.format, expected.format);
    EXPECT_EQ(record.regionWanted, expected.regionWanted);
    EXPECT_EQ(record.regionExplicit, expected.regionExplicit);
    EXPECT_EQ(record.ignore, expected.ignore);
    EXPECT_EQ(record.jpegQuality, expected.jpegQuality);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameOptions,
    testing::Values(
        NameCase{"Button [RO, PNG8C]", "Button", 0x90000, 3, 0, 0, 0, 0},
        NameCase{"Button   [ro]", "Button", 0x90000, 0, 0, 0, 0, 0},
        NameCase{"Plain layer", "Plain layer", 0, 0, 0, 0, 0, 0}, NameCase{"[RE]", "", 0, 0, 1, 1, 0, 0},
        NameCase{"   [RE]", "", 0, 0, 1, 1, 0, 0}, NameCase{"a [x] b [LO]", "a [x] b", 0x2, 0, 0, 0, 0, 0},
        NameCase{"[NR RE]", "", 0, 0, 1, 1, 0, 0}, NameCase{"[RE NR]", "", 0x8, 0, 0, 1, 0, 0},
        NameCase{"[LOCKED]", "", 0, 0, 0, 0, 0, 0}, NameCase{"[LOCKS]", "", 0x2, 0, 0, 0, 0, 0},
        NameCase{"[LOCK]", "", 0x2, 0, 0, 0, 0, 0},
        NameCase{"[TOGGLE_DISABLEDX]", "", 0x2210000, 0, 0, 0, 0, 0},
        NameCase{"[toggle_rollover]", "", 0xA10000, 0, 0, 0, 0, 0},
        NameCase{"[TOGGLE_PRESSED]", "", 0x1210000, 0, 0, 0, 0, 0},
        NameCase{"[TOGGLE_PRESSEDX]", "", 0, 0, 0, 0, 0, 0},
        NameCase{"[TOGGLE_ENABLED]", "", 0x610000, 0, 0, 0, 0, 0},
        NameCase{"[NO_REGIONS]", "", 0x8, 0, 0, 1, 0, 0},
        NameCase{"[NO_REGION_LONGER]", "", 0, 0, 0, 0, 0, 0},
        NameCase{"[ENABLED,DISABLED]", "", 0x70000, 0, 0, 0, 0, 0},
        NameCase{"[NO_IMAGE ROLLOVER PRESSED]", "", 0x190004, 0, 0, 0, 0, 0},
        NameCase{"[en di ni ro pr]", "", 0x1F0004, 0, 0, 0, 0, 0},
        NameCase{"[TE TR TP TD]", "", 0x3E10000, 0, 0, 0, 0, 0}, NameCase{"[IG]", "", 0, 0, 0, 0, 1, 0},
        NameCase{"[IGNORE]", "", 0, 0, 0, 0, 1, 0}, NameCase{"[REGION]", "", 0, 0, 1, 1, 0, 0},
        NameCase{"[XY QQQ]", "", 0, 0, 0, 0, 0, 0}, NameCase{"x [RO] LO", "x", 0x90002, 0, 0, 0, 0, 0},
        NameCase{"x [RO,,  LO", "x", 0x90002, 0, 0, 0, 0, 0}, NameCase{"[PNG32]", "", 0, 1, 0, 0, 0, 0},
        NameCase{"[png24]", "", 0, 2, 0, 0, 0, 0}, NameCase{"[PNG8G]", "", 0, 4, 0, 0, 0, 0},
        NameCase{"[PNG4C]", "", 0, 5, 0, 0, 0, 0}, NameCase{"[PNG4G]", "", 0, 6, 0, 0, 0, 0},
        NameCase{"[PNG2C]", "", 0, 7, 0, 0, 0, 0}, NameCase{"[PNG2G]", "", 0, 8, 0, 0, 0, 0},
        NameCase{"[PNGBWXYZ]", "", 0, 9, 0, 0, 0, 0}, NameCase{"[PNG8]", "", 0, 0, 0, 0, 0, 0},
        NameCase{"[PNG99]", "", 0, 0, 0, 0, 0, 0}, NameCase{"[JPG]", "", 0, 10, 0, 0, 0, 100},
        NameCase{"[jpg5]", "", 0, 10, 0, 0, 0, 5}, NameCase{"[JPG75]", "", 0, 10, 0, 0, 0, 75},
        NameCase{"[JPG750]", "", 0, 10, 0, 0, 0, 75}, NameCase{"[JPG7x]", "", 0, 0, 0, 0, 0, 7},
        NameCase{"[PNG24 JPG7x]", "", 0, 2, 0, 0, 0, 7}, NameCase{"[JPG JPGx9]", "", 0, 10, 0, 0, 0, 100}));

TEST(StringEqual, ComparesAsciiLettersWithoutCaseAndOtherBytesExactly) {
    struct Case {
        const char* a;
        const char* b;
        SInt32 n;
        int equal;
    } cases[] = {
        {"td", "TD", 2, 1},  {"Td", "tD", 2, 1},     {"ta", "TB", 2, 0},     {"ab", "xy", 0, 1},
        {"ab", "xy", -3, 1}, {"\xE9", "\xC9", 1, 0}, {"\xE9", "\xE9", 1, 1}, {"[", "{", 1, 0},
        {"@", "`", 1, 0},    {"_", "\x7F", 1, 0},    {"abcz", "ABCY", 3, 1}, {"abcz", "ABCY", 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OS_StringEqual(reinterpret_cast<const unsigned char*>(c.a),
                                 reinterpret_cast<const unsigned char*>(c.b), c.n),
                  c.equal)
            << c.a << " / " << c.b << " / " << c.n;
}

TEST(ByteSwaps, ReverseTheBytes) {
    EXPECT_EQ(OS_Int16PCTranslate(0x1234), 0x3412);
    EXPECT_EQ(OS_Int16PCTranslate(0x0080), -32768);
    EXPECT_EQ(OS_Int32PCTranslate(0x12345678), 0x78563412);
    EXPECT_EQ(OS_Int32PCTranslate(static_cast<SInt32>(0x000000FF)), static_cast<SInt32>(0xFF000000));
}

} // namespace
} // namespace stratum
