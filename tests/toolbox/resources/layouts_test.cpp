// The bytes each resource type is built into, checked against hand-assembled layouts.
#include "resource_fixture.h"
#include "resources/resource_parser.h"

#include <toolbox/resource_layouts.h>
#include <toolbox/resources.h>

#include <gtest/gtest.h>

namespace {

using namespace toolbox::resources;
using resource_test::Hex;

// Parses text with no picture files available; fails the test on a parse error.
std::vector<ResourceEntry> Parse(std::string_view text) {
    // The helper returns a value, so it can only use EXPECT. After a parse error the list may be
    // empty, which is why the tests here assert the entry count before they index into it.
    std::vector<ResourceEntry> entries;
    std::string error;
    // A loader that always fails, so a 'PICT' block would make the parse fail; the picture type is
    // not covered by these tests.
    ResourceFileLoader noFiles = [](std::string_view, std::vector<unsigned char>&, std::string& reason) {
        reason = "no files in this test";
        return false;
    };
    EXPECT_TRUE(ParseResourceFile(text, "test.resources", noFiles, entries, error)) << error;
    return entries;
}

// Blanks in the expected text only group the digits into fields. "0003 02 4162 00 03 780079" is a
// big-endian count of 3, then three strings, each behind its length byte: "Ab", the empty string,
// and "x", a zero byte and "y". The zero byte is counted like any other and does not end the
// string.
struct LayoutCase {
    // Also used as the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* title;
    const char* text;     // one resource block
    const char* expected; // its bytes in hex
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

// Compares the built data alone; type, ID and name are checked in the header test further down.
TEST_P(LayoutTest, BuildsTheClassicBytes) {
    std::vector<ResourceEntry> entries = Parse(GetParam().text);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].data, Hex(GetParam().expected));
}

// Expected bytes are assembled by hand from the layouts in FORMAT.md.
const LayoutCase kLayoutCases[] = {
    {"StringListCountThenPascalStrings",
     "resource 'STR#' 9000\n string \"Ab\"\n string \"\"\n string \"x\\x00y\"\nend\n",
     "0003 02 4162 00 03 780079"},
    {"StringListEmpty", "resource 'STR#' 1\nend\n", "0000"},
    {"StringListEscapesAndUtf8", "resource 'STR#' 2\n string \"\\\"\\\\\\t\xC3\xA9\"\nend\n",
     "0001 05 225C09C3A9"},
    {"SingleString", "resource 'STR ' 3\n string \"Hello\"\nend\n", "05 48656C6C6F"},
    {"ErrorRangesPackedRowsWithoutCount",
     "resource 'QERR' 10000\n range -43 -43 2\n range -32768 32767 1\n range 0x10 0x20 7\nend\n",
     "FFD5 FFD5 0002  8000 7FFF 0001  0010 0020 0007"},
    {"ErrorRangesEmpty", "resource 'QERR' 10001\nend\n", ""},
    {"MenuBarCountThenIds", "resource 'MBAR' 128\n menu 128\n menu 129\n menu -1\nend\n",
     "0003 0080 0081 FFFF"},
    {"MenuWithKeysStylesMarksAndSeparator",
     "resource 'MENU' 129 \"File\"\n title \"File\"\n item \"New\" key \"N\"\n separator\n"
     " item \"Quit\" key \"Q\" style bold italic mark 18 icon 3\nend\n",
     "0081 0000 0000 0000 0000 FFFFFFFB 04 46696C65"
     " 03 4E6577 00 4E 00 00"
     " 01 2D 00 00 00 00"
     " 04 51756974 03 51 12 03"
     " 00"},
    {"DisabledMenuWithSubmenuIdAndProc",
     "resource 'MENU' 300\n id 125\n proc 7\n disabled\n title \"\\x14\"\n item \"More\" submenu 126\nend\n",
     "007D 0000 0000 0007 0000 FFFFFFFE 01 14 04 4D6F7265 00 1B 7E 00 00"},
    {"MenuItemMarkAsCharacter",
     "resource 'MENU' 131\n title \"V\"\n item \"A\" mark \"\\x12\" disabled\nend\n",
     "0083 0000 0000 0000 0000 FFFFFFFD 01 56 01 41 00 00 12 00 00"},
    {"DialogOddTitlePadded",
     "resource 'DLOG' 128\n bounds 10 20 310 420\n proc 1\n invisible\n goaway\n refcon 0x01020304\n"
     " items 129\n title \"Hi\"\nend\n",
     "000A 0014 0136 01A4 0001 00 00 01 00 01020304 0081 02 4869 00"},
    {"DialogDefaultsWithPosition",
     "resource 'DLOG' 133\n bounds 0 0 100 200\n items 133\n position center-main-screen\nend\n",
     "0000 0000 0064 00C8 0000 01 00 00 00 00000000 0085 00 00 280A"},
    {"DialogEvenTitleNotPadded",
     "resource 'DLOG' 134\n bounds 0 0 1 1\n items -5\n title \"Abc\"\n position alert-parent-window\n"
     " refcon -2\nend\n",
     "0000 0000 0001 0001 0000 01 00 00 00 FFFFFFFE FFFB 03 416263 B00A"},
    {"AlertDefaultStages", "resource 'ALRT' 204\n bounds 40 40 140 340\n items 204\nend\n",
     "0028 0028 008C 0154 00CC 5555"},
    {"AlertStagesAndPosition",
     "resource 'ALRT' 205\n bounds 0 0 10 10\n items 205\n stages 0x1234\n position alert-main-screen\nend\n",
     "0000 0000 000A 000A 00CD 1234 300A"},
    {"ItemListKindsPaddingAndIds",
     "resource 'DITL' 128\n item button 10 20 30 80 \"OK\"\n item text 40 20 60 200 \"Hello\" disabled\n"
     " item user 0 0 300 400 disabled\n item control 5 6 7 8 130\n item picture 1 2 3 4 -2\nend\n",
     "0004"
     " 00000000 000A 0014 001E 0050 04 02 4F4B"
     " 00000000 0028 0014 003C 00C8 88 05 48656C6C6F 00"
     " 00000000 0000 0000 012C 0190 80 00"
     " 00000000 0005 0006 0007 0008 07 02 0082"
     " 00000000 0001 0002 0003 0004 40 02 FFFE"},
    {"ItemListOtherKinds",
     "resource 'DITL' 129\n item checkbox 0 0 1 1 \"\"\n item radio 0 0 1 1 \"R\"\n item edit 0 0 1 1 \"E\"\n"
     " item icon 0 0 1 1 1\nend\n",
     "0003"
     " 00000000 0000 0000 0001 0001 05 00"
     " 00000000 0000 0000 0001 0001 06 01 52 00"
     " 00000000 0000 0000 0001 0001 10 01 45 00"
     " 00000000 0000 0000 0001 0001 20 02 0001"},
    {"ControlTemplate",
     "resource 'CNTL' 130\n bounds 1 2 3 4\n value 1\n minimum 0\n maximum 10\n proc 400\n invisible\n"
     " refcon -1\n title \"Pop\"\nend\n",
     "0001 0002 0003 0004 0001 00 00 000A 0000 0190 FFFFFFFF 03 506F70"},
    {"RawBytesOfOtherTypes", "resource 'qel ' 1\n hex 00 1F a0 FF\n hex 7e\nend\n", "00 1F A0 FF 7E"},
};

// Two rules are easy to miss in the table. A dialog title is padded only when a position follows
// or its bytes are odd in number: see the cases themselves, where "Hi" takes 3 bytes and gets a
// zero, while "Abc" takes 4 and gets none. A submenu item stores 1B in its key byte and the
// submenu's ID in its mark byte, 126 becoming 7E.
INSTANTIATE_TEST_SUITE_P(Resources, LayoutTest, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.title; });

// Bit 0 of the 32 enable flags stands for the menu and bit n for item n, so item 31 is the last
// with a bit of its own. The suite name can be shared with the table's tests because those are
// listed as Resources/LayoutTest.
TEST(LayoutTest, MenuItemsPastThirtyOneHaveNoFlagAndStayEnabled) {
    std::string text = "resource 'MENU' 128\n title \"Many\"\n separator\n";
    // Counting starts at 2 because the separator is item 1. The menu ends up with 33 items, two
    // more than there are flags for.
    for (int item = 2; item <= 33; ++item)
        text += " item \"I" + std::to_string(item) + "\"\n";
    text += "end\n";
    std::vector<ResourceEntry> entries = Parse(text);
    ASSERT_EQ(entries.size(), 1u);
    const std::vector<unsigned char>& data = entries[0].data;
    // Menu and items 2..31 enabled, item 1 (the separator) not.
    EXPECT_EQ(std::vector<unsigned char>(data.begin() + 10, data.begin() + 14), Hex("FFFFFFFD"));
    // A zero where the next item's length byte would stand ends the item list.
    EXPECT_EQ(data.back(), 0);
}

TEST(LayoutTest, HeaderNamesCommentsBlankLinesAndCarriageReturns) {
    // The text mixes what a reader of lines can trip over: CRLF and plain line ends, blank lines,
    // a tab as indent, '#' inside and outside quotes, and a last 'end' without a line end. A '#'
    // starts a comment only outside quotes.
    std::vector<ResourceEntry> entries =
        Parse("# bundle resources\r\n\r\nresource 'STR#' -7 \"Labels # not a comment\"  # a comment\r\n"
              "    string \"a # b\"   # trailing\r\nend\r\n\r\nresource 'MBAR' 128\n\tmenu 1\nend");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, kStringListResourceType);
    EXPECT_EQ(entries[0].id, -7);
    EXPECT_EQ(entries[0].name, "Labels # not a comment");
    // The string keeps its '#': 61 20 23 20 62 is "a # b", five bytes, and the trailing comment
    // adds nothing.
    EXPECT_EQ(entries[0].data, Hex("0001 05 61202320 62"));
    EXPECT_EQ(entries[1].type, kMenuBarResourceType);
    EXPECT_EQ(entries[1].data, Hex("0001 0001"));
}

TEST(LayoutTest, SameIdOfDifferentTypesIsNoDuplicate) {
    // Uniqueness goes by type and ID together. A dialog and its item list commonly share a number,
    // so comparing IDs alone would refuse this file.
    std::vector<ResourceEntry> entries = Parse("resource 'DLOG' 128\n bounds 0 0 1 1\n items "
                                               "128\nend\nresource 'DITL' 128\n item user 0 0 1 1\nend\n");
    EXPECT_EQ(entries.size(), 2u);
}

TEST(LayoutTest, LongestStringAndNameFit) {
    // 255 is the most a single length byte can state; 256 is refused, as the parse error tests
    // check.
    std::string longest(255, 'z');
    std::vector<ResourceEntry> entries =
        Parse("resource 'STR#' 1 \"" + longest + "\"\n string \"" + longest + "\"\nend\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, longest);
    // Two bytes of count, one length byte and the 255 characters make 258.
    ASSERT_EQ(entries[0].data.size(), 2u + 1u + 255u);
    EXPECT_EQ(entries[0].data[2], 255);
}

// Reads a big-endian signed 16-bit field of a built resource.
SInt16 Field16(const std::vector<unsigned char>& data, Size offset) {
    // There is no bounds check: offset and offset + 1 must lie inside data. Values with the top
    // bit set come back negative.
    return ReadBigEndianSigned16(data.data() + offset);
}

// The offsets published for the menu and dialog managers find the fields the builders wrote.
TEST(LayoutTest, PublishedOffsetsFindTheBuiltFields) {
    using namespace resource_layout;
    // Neighbouring fields mostly get different values, so an offset that is off by one field reads
    // a wrong number instead of passing by chance.
    std::vector<ResourceEntry> entries =
        Parse("resource 'MENU' 7\n id 126\n proc 3\n title \"Edit\"\n"
              " item \"Cut\" key \"X\" style underline\nend\n"
              "resource 'DLOG' 8\n bounds 1 2 3 4\n proc 5\n goaway\n refcon 77\n"
              " items 9\n title \"T\"\n position alert-parent-screen\nend\n"
              "resource 'ALRT' 9\n bounds 5 6 7 8\n items 10\n stages 0x4321\n"
              " position none\nend\n"
              "resource 'DITL' 10\n item text 1 2 3 4 \"abc\" disabled\n"
              " item picture 5 6 7 8 128\nend\n"
              "resource 'CNTL' 11\n bounds 1 2 3 4\n value 5\n maximum 6\n"
              " minimum -7\n proc 8\n refcon 9\n title \"C\"\nend\n");
    ASSERT_EQ(entries.size(), 5u);

    const std::vector<unsigned char>& menu = entries[0].data;
    EXPECT_EQ(Field16(menu, kMenuIDOffset), 126);
    EXPECT_EQ(Field16(menu, kMenuDefinitionOffset), 3);
    // Nothing is disabled, so all 32 bits are set, including those of items the menu does not
    // have.
    EXPECT_EQ(ReadBigEndian32(menu.data() + kMenuEnableFlagsOffset), 0xFFFFFFFFu);
    EXPECT_EQ(menu[kMenuTitleOffset], 4);
    Size item = kMenuTitleOffset + 1 + 4 + 1 + 3; // after the title and the item's text
    // An item's text is followed by four bytes: icon, key, mark and style. In the table, "03 51 12
    // 03" is icon 3, key 'Q', mark 18 and bold with italic.
    EXPECT_EQ(menu[item + kMenuItemKeyByte], 'X');
    EXPECT_EQ(menu[item + kMenuItemStyleByte], kStyleUnderline);
    // The first byte after the only item's trailer is the zero that ends the list.
    EXPECT_EQ(menu[item + kMenuItemTrailerSize], 0);

    const std::vector<unsigned char>& dialog = entries[1].data;
    // The rectangle is four 16-bit fields, top, left, bottom, right, so 6 bytes in is the right
    // edge.
    EXPECT_EQ(Field16(dialog, kDialogBoundsOffset + 6), 4);
    EXPECT_EQ(Field16(dialog, kDialogDefinitionOffset), 5);
    // The block does not mention visibility; a dialog is visible unless it says 'invisible'.
    EXPECT_EQ(dialog[kDialogVisibleOffset], 1);
    EXPECT_EQ(dialog[kDialogGoAwayOffset], 1);
    EXPECT_EQ(ReadBigEndian32(dialog.data() + kDialogReferenceOffset), 77u);
    EXPECT_EQ(Field16(dialog, kDialogItemsOffset), 9);
    EXPECT_EQ(dialog[kDialogTitleOffset], 1);
    // The title "T" takes two bytes with its length, which is even, so the position follows
    // without padding. The cast is needed because position codes may have the top bit set, as B00A
    // in the table does, and Field16 would return them negative.
    EXPECT_EQ(UInt16(Field16(dialog, kDialogTitleOffset + 2)), kPositionAlertParentScreen);

    const std::vector<unsigned char>& alert = entries[2].data;
    EXPECT_EQ(Field16(alert, kAlertItemsOffset), 10);
    EXPECT_EQ(Field16(alert, kAlertStagesOffset), 0x4321);
    EXPECT_EQ(Field16(alert, kAlertPositionOffset), kPositionNone);
    // Bounds 8, items 2, stages 2 and position 2. An alert without a position line ends after 12
    // bytes, so 'position none' still adds its word.
    EXPECT_EQ(alert.size(), 14u);

    const std::vector<unsigned char>& items = entries[3].data;
    // The list stores the number of items less one.
    EXPECT_EQ(Field16(items, 0), 1); // two items
    Size first = kItemListFirstItemOffset;
    EXPECT_EQ(Field16(items, first + kItemRectOffset + 2), 2);
    // Disabling adds the high bit to the kind: 08 for static text becomes 88.
    EXPECT_EQ(items[first + kItemTypeOffset], kStaticTextItem | kItemDisabled);
    // The length leaves out the padding byte, so a reader must round it up to even to reach the
    // next item.
    EXPECT_EQ(items[first + kItemDataLengthOffset], 3);
    EXPECT_EQ(items[first + kItemDataOffset], 'a');
    Size second = first + kItemDataOffset + 3 + 1; // odd data is padded
    EXPECT_EQ(items[second + kItemTypeOffset], kPictureItem);
    // A picture item's data is the two-byte ID of its picture, not text.
    EXPECT_EQ(Field16(items, second + kItemDataOffset), 128);

    const std::vector<unsigned char>& control = entries[4].data;
    EXPECT_EQ(Field16(control, kControlValueOffset), 5);
    EXPECT_EQ(control[kControlVisibleOffset], 1);
    EXPECT_EQ(Field16(control, kControlMaximumOffset), 6);
    // In the bytes the maximum comes before the minimum, whichever the block names first: the
    // ControlTemplate case gives minimum 0 first and still builds 000A 0000.
    EXPECT_EQ(Field16(control, kControlMinimumOffset), -7);
    EXPECT_EQ(Field16(control, kControlDefinitionOffset), 8);
    EXPECT_EQ(ReadBigEndian32(control.data() + kControlReferenceOffset), 9u);
    EXPECT_EQ(control[kControlTitleOffset], 1);
}

} // namespace
