// The styled text plug-in's kernel-free parts: the font registry's lookups, the character
// set table and the Mac Roman / Windows Latin-1 tables, and plain-text folding.

#include <gtest/gtest.h>
#include <toolbox/fonts.h>
#include <toolbox/gworld.h>
#include <toolbox/text.h>

#include <string>
#include <vector>

#include "field/plain_text.h"
#include "field/records.h"
#include "fonts/character_sets.h"
#include "fonts/font_registry.h"

namespace scribl {
namespace {

class FontRegistry : public ::testing::Test {
  protected:
    void SetUp() override { clearFontRegistry(); }
    void TearDown() override {
        failFontNameCopies(false);
        clearFontRegistry();
    }
};

// Entries {A, B}, {B, C}, {C, A}: each kind searches in its own order, last entry first.
TEST_F(FontRegistry, LookupKindsSearchInTheirOrder) {
    ASSERT_TRUE(textRegisterFont("A", "B"));
    ASSERT_TRUE(textRegisterFont("B", "C"));
    ASSERT_TRUE(textRegisterFont("C", "A"));
    struct Case {
        const char* name;
        int32_t kind;
        int32_t index;
    } cases[] = {
        {"A", kLookupEachEntry, 2}, {"A", kLookupMacFirst, 0}, {"A", kLookupWindowsFirst, 2},
        {"B", kLookupEachEntry, 1}, {"B", kLookupMacFirst, 1}, {"B", kLookupWindowsFirst, 0},
        {"C", kLookupEachEntry, 2}, {"C", kLookupMacFirst, 2}, {"C", kLookupWindowsFirst, 1},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(textLookupFont(entry.name, entry.kind), entry.index)
            << entry.name << " kind " << entry.kind;
    EXPECT_EQ(fontRegistryCount(), 3);
    // Any other kind searches nothing: the name is registered again.
    EXPECT_EQ(textLookupFont("A", 3), 3);
    EXPECT_EQ(fontRegistryCount(), 4);
    EXPECT_STREQ(fontRegistryEntry(3)->macName.get(), "A");
    EXPECT_STREQ(fontRegistryEntry(3)->windowsName.get(), "A");
    // Names compare byte for byte.
    EXPECT_EQ(textLookupFont("a", kLookupEachEntry), 4);
}

TEST_F(FontRegistry, APairIsFoundByEitherNameWithEveryKind) {
    ASSERT_TRUE(textRegisterFont("Courier New", "Arial"));
    for (int32_t kind : {kLookupEachEntry, kLookupMacFirst, kLookupWindowsFirst}) {
        EXPECT_EQ(textLookupFont("Arial", kind), 0) << kind;
        EXPECT_EQ(textLookupFont("Courier New", kind), 0) << kind;
    }
    EXPECT_EQ(fontRegistryCount(), 1);
}

// A full registry ignores new entries and answers 255 for unknown names.
TEST_F(FontRegistry, AFullRegistryAnswersItsLastEntry) {
    for (int index = 0; index < kFontRegistryCapacity; ++index) {
        std::string macName = "M";
        std::string winName = "W";
        macName += std::to_string(index);
        winName += std::to_string(index);
        ASSERT_TRUE(textRegisterFont(macName.c_str(), winName.c_str()));
    }
    EXPECT_TRUE(textRegisterFont("extra", "extra"));
    EXPECT_EQ(textLookupFont("unknown", kLookupMacFirst), 255);
    EXPECT_EQ(fontRegistryCount(), 256);
    EXPECT_STREQ(fontRegistryEntry(255)->macName.get(), "M255");
    EXPECT_EQ(clearFontRegistry(), 512);
    EXPECT_EQ(clearFontRegistry(), 0);
    EXPECT_EQ(fontRegistryCount(), 0);
}

// Families come from the Font Manager; a name it does not know draws with the Japanese
// application font (Osaka). Character sets follow the family's script.
TEST_F(FontRegistry, FamiliesAndTheirCharacterSets) {
    ASSERT_TRUE(textRegisterFont("Geneva", "Verdana"));
    ASSERT_TRUE(textRegisterFont("No Such Font", "Nor This"));
    ASSERT_TRUE(textRegisterFont("IPAPGothic", "MS PGothic"));
    EXPECT_EQ(fontRegistryEntry(0)->family, kFontGeneva);
    EXPECT_EQ(fontRegistryEntry(1)->family, kFontOsaka);
    SInt16 installed = 0;
    GetFNum(reinterpret_cast<const unsigned char*>("\x0AIPAPGothic"), &installed);
    EXPECT_EQ(fontRegistryEntry(2)->family, installed);
    EXPECT_EQ(textFontToCharacterSet(0), 0);
    EXPECT_EQ(textFontToCharacterSet(1), 1);
    EXPECT_EQ(textFontToCharacterSet(2), 1);
    EXPECT_EQ(textFontToCharacterSet(3), -1);
    EXPECT_EQ(textFontToCharacterSet(-1), -1);
}

// A name that cannot be copied leaves the registry as it was.
TEST_F(FontRegistry, AFailedCopyChangesNothing) {
    ASSERT_TRUE(textRegisterFont("Kept", "Kept"));
    failFontNameCopies(true);
    EXPECT_FALSE(textRegisterFont("New", "New"));
    EXPECT_EQ(textLookupFont("Other", kLookupEachEntry), -1);
    EXPECT_EQ(textLookupFont("Kept", kLookupEachEntry), 0);
    EXPECT_EQ(fontRegistryCount(), 1);
    failFontNameCopies(false);
    EXPECT_EQ(textLookupFont("Other", kLookupEachEntry), 1);
}

TEST(CharacterSets, TableAndConversionScripts) {
    for (int index = 0; index < kCharacterSetCount; ++index)
        EXPECT_EQ(textCharacterSetInfoArray[index].code, index);
    struct Case {
        int32_t code;
        int16_t script;
    } cases[] = {{0, 0}, {1, 1}, {2, 2},  {3, 29},  {4, 25},  {5, 4},   {6, 29}, {7, 7},
                 {8, 6}, {9, 5}, {10, 3}, {11, 33}, {12, 21}, {13, 35}, {14, 30}};
    for (const Case& entry : cases)
        EXPECT_EQ(textScript(entry.code), entry.script) << entry.code;
    EXPECT_EQ(textCharacterSetInfoArray[11].drawingScript, 8);
    EXPECT_EQ(textCharacterSetInfoArray[1].doubleByte, 1);
}

// Codes outside the table answer the script of the current port's font.
TEST(CharacterSets, UnknownCodesTakeThePortFontsScript) {
    EXPECT_EQ(textScript(-1), 0); // no port: Roman
    GWorldPtr world = nullptr;
    Rect bounds{0, 0, 4, 4};
    ASSERT_EQ(QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr saved = nullptr;
    GetGWorld(&saved, nullptr);
    SetGWorld(world, nullptr);
    TextFont(kFontOsaka);
    EXPECT_EQ(textScript(-1), 1);
    EXPECT_EQ(textScript(15), 1);
    TextFont(kFontTimes);
    EXPECT_EQ(textScript(-5), 0);
    SetGWorld(saved, nullptr);
    DisposeGWorld(world);
}

// The two tables are inverse permutations following both code pages, the euro included.
TEST(CharacterSets, MacAndWindowsTablesRoundTrip) {
    uint8_t bytes[256];
    for (int byte = 0; byte < 256; ++byte)
        bytes[byte] = static_cast<uint8_t>(byte);
    textMacToWin(bytes, 256);
    for (int byte = 0; byte < 128; ++byte)
        EXPECT_EQ(bytes[byte], byte);
    textWinToMac(bytes, 256);
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(bytes[byte], byte);
    struct Pair {
        uint8_t mac;
        uint8_t windows;
    } pairs[] = {{0x8E, 0xE9}, {0xDB, 0x80}, {0xDE, 0xA4}, {0xA5, 0x95},
                 {0xCA, 0xA0}, {0xD0, 0x96}, {0xFF, 0xBE}};
    for (Pair pair : pairs) {
        EXPECT_EQ(textMacToWinCharacters[pair.mac], pair.windows) << int(pair.mac);
        EXPECT_EQ(textWinToMacCharacters[pair.windows], pair.mac) << int(pair.windows);
    }
    uint8_t untouched = 0x80;
    textWinToMac(&untouched, 0);
    EXPECT_EQ(untouched, 0x80);
}

TEST(PlainText, LineEndsFoldToCr) {
    struct Case {
        std::string in;
        std::string out;
        LineEnd last;
    } cases[] = {
        {"a\r\nb\r\n", "a\rb\r", LineEnd::CrLf},
        {"a\r\nb\r", "a\rb\r", LineEnd::LoneCr},
        {"ab", "ab", LineEnd::None},
        {"a\nb", "a\rb", LineEnd::CrLf},
        {"\r\r\n", "\r\r", LineEnd::CrLf},
        {"\n\r", "\r\r", LineEnd::LoneCr},
        {"", "", LineEnd::None},
        {"\r\n\r\n", "\r\r", LineEnd::CrLf},
    };
    for (const Case& entry : cases) {
        std::string bytes = entry.in;
        FoldedText folded = foldLineEnds(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(bytes.substr(0, folded.kept), entry.out);
        EXPECT_EQ(folded.lastEnd, entry.last);
    }
}

TEST(PlainText, Utf8IsToldFromOlderBytes) {
    struct Case {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"plain", true},
        {"caf\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"", true},
        {"caf\xE9", false},
        {"\xC0\x80", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xE6\x97", false},
        {"\x80", false},
        {"\xF8\x88\x80\x80\x80", false},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(isUtf8(reinterpret_cast<const uint8_t*>(entry.bytes.data()), entry.bytes.size()),
                  entry.utf8)
            << entry.bytes;
}

// Records are kept unique: the first identical record counts, searched from index 0; a
// partial record at the end is no record.
TEST(Records, FindRecordTakesTheFirstIdenticalOne) {
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 3, 4, 3, 4, 9};
    struct Case {
        std::vector<uint8_t> record;
        int32_t index;
    } cases[] = {{{1, 2}, 0}, {{3, 4}, 1}, {{5, 6}, 2}, {{2, 3}, -1}, {{9, 0}, -1}, {{4, 5}, -1}, {{}, -1}};
    for (const Case& entry : cases)
        EXPECT_EQ(records::findRecord(data, entry.record), entry.index) << entry.record.size();
    EXPECT_EQ(records::findRecord({}, std::vector<uint8_t>{1}), -1);
    EXPECT_EQ(records::blockRecord(1, -1, 0x01020304, 16)[7], 0xFF);
}

} // namespace
} // namespace scribl
