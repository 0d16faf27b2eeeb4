// The one-byte character sets against iconv's tables: every byte of Mac Roman, Windows
// Latin and Latin-1 must convert as iconv converts it, but for the bytes the table
// format gives other units (Mac Roman's euro and Apple sign; Windows Latin's five
// bytes iconv leaves undefined) and Mac Roman's 0xC6, where glibc keeps the Greek capital
// delta of the mapping Apple has since replaced by the increment sign.
#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <optional>

#include "table/byte_units.h"

namespace {

// iconv's unit for byte in encoding; none when iconv has no single unit for it.
std::optional<uint16_t> iconvUnit(const char* encoding, uint8_t byte) {
    iconv_t converter = iconv_open("UTF-16BE", encoding);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    size_t done = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1) || sizeof out - outLeft != 2) return std::nullopt;
    return static_cast<uint16_t>(out[0] << 8 | out[1]);
}

struct CharacterSet {
    const char* iconvName;
    void (*convert)(const uint8_t*, int32_t, uint16_t*);
    std::map<uint8_t, uint16_t> ownUnits; // the bytes the table format maps its own way
};

TEST(ByteUnits, EveryByteConvertsAsIconvOrAsTheFormatSays) {
    const CharacterSet sets[] = {
        {"MACINTOSH", gridle::textMacToUSC2, {{0xC6, 0x2206}, {0xDB, 0x20AC}, {0xF0, 0xF8FF}}},
        {"CP1252",
         gridle::textWinToUSC2,
         {{0x81, 0x2019}, {0x8D, 0x2248}, {0x8F, 0xF8FF}, {0x90, 0x02D8}, {0x9D, 0x02DA}}},
        {"ISO-8859-1", gridle::textLatin1ToUSC2, {}},
    };
    for (const CharacterSet& set : sets) {
        uint8_t bytes[256];
        uint16_t units[256];
        for (int byte = 0; byte < 256; ++byte)
            bytes[byte] = static_cast<uint8_t>(byte);
        set.convert(bytes, 256, units);
        for (int byte = 0; byte < 256; ++byte) {
            auto own = set.ownUnits.find(static_cast<uint8_t>(byte));
            if (own != set.ownUnits.end()) {
                EXPECT_EQ(units[byte], own->second) << set.iconvName << " byte " << byte;
                continue;
            }
            std::optional<uint16_t> expected = iconvUnit(set.iconvName, static_cast<uint8_t>(byte));
            ASSERT_TRUE(expected.has_value()) << set.iconvName << " has no unit for byte " << byte;
            EXPECT_EQ(units[byte], *expected) << set.iconvName << " byte " << byte;
        }
    }
}

TEST(ByteUnits, TheFormatsExamples) {
    const struct {
        void (*convert)(const uint8_t*, int32_t, uint16_t*);
        uint8_t byte;
        uint16_t unit;
    } cases[] = {
        {gridle::textWinToUSC2, 0xE9, 0x00E9},
        {gridle::textMacToUSC2, 0xAC, 0x00A8},
        {gridle::textMacToUSC2, 0xAD, 0x2260},
        {gridle::textLatin1ToUSC2, 0x41, 0x0041},
    };
    for (const auto& example : cases) {
        uint16_t unit = 0;
        example.convert(&example.byte, 1, &unit);
        EXPECT_EQ(unit, example.unit) << int(example.byte);
    }
}

} // namespace
