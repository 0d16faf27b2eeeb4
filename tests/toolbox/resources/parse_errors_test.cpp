// Malformed resource files: each is refused whole, with file name, line and reason.
#include "resources/resource_parser.h"

#include <gtest/gtest.h>

namespace {

using namespace toolbox::resources;

struct ErrorCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* title;
    // A std::string and not a C string because one case has a zero byte in the middle of the text.
    // That case passes its length explicitly; without it the text would stop at the zero and the
    // parser would never meet it.
    std::string text;
    const char* expected; // the start of the message: "<file>:<line>: ..." or a part of it
};

// Serves "good.png" as bytes that are not a PNG, and nothing else.
bool ServeFiles(std::string_view path, std::vector<unsigned char>& bytes, std::string& error) {
    // Gives the picture cases two different failures. "good.png" can be read, so the parse gets as
    // far as decoding and fails there; any other name fails in the loader itself.
    if (path == "good.png") {
        bytes = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
        return true;
    }
    // The parser puts this reason at the end of its own message, after the picture's name, and the
    // PictureMissingFile case expects it there.
    error = "No such file or directory";
    return false;
}

// Adds nothing to gtest's parameterised base; it exists so that the table below can be attached to
// this suite by name.
class ParseErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorTest, RefusesTheFileNamingLineAndReason) {
    std::vector<ResourceEntry> entries;
    std::string error;
    // The name given here is only a label for messages, since the text itself is passed in. It is
    // what the expected "Show.resources:" prefixes match.
    EXPECT_FALSE(ParseResourceFile(GetParam().text, "Show.resources", ServeFiles, entries, error));
    // Refusal is all or nothing: blocks that were complete before the mistake are not handed out
    // either, so a caller never works with half a file.
    EXPECT_TRUE(entries.empty());
    // Looks for the expected text anywhere in the message, so a case may give just the part that
    // matters, as "must be a relative path" does. A shortened text also passes if the rest of the
    // message changes.
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << "message: " << error;
}

const ErrorCase kErrorCases[] = {
    {"MissingEnd", "resource 'STR#' 1\n string \"a\"\n", "Show.resources:1: 'STR#' 1: missing 'end'"},
    {"NestedBlock", "resource 'STR#' 1\nresource 'STR#' 2\nend\n",
     "Show.resources:2: missing 'end' of the resource begun at line 1"},
    {"TopLevelGarbage", "\n\nhello\n", "Show.resources:3: expected 'resource', found 'hello'"},
    {"ShortTypeCode", "resource 'STR' 1\nend\n", "Show.resources:1: a type code has exactly four characters"},
    {"MissingTypeCode", "resource STR# 1\nend\n", "Show.resources:1: expected a type code"},
    {"IdOutOfRange", "resource 'STR#' 40000\nend\n",
     "Show.resources:1: number 40000 is outside -32768 to 32767"},
    {"IdNotANumber", "resource 'STR#' 12ab\nend\n", "Show.resources:1: expected a number, found '12ab'"},
    {"MissingId", "resource 'STR#'\nend\n", "Show.resources:1: missing a number"},
    {"HeaderTrailingToken", "resource 'STR#' 1 \"n\" extra\nend\n", "Show.resources:1: unexpected 'extra'"},
    {"EndTrailingToken", "resource 'STR#' 1\nend now\n", "Show.resources:2: unexpected 'now'"},
    {"Duplicate", "resource 'STR#' 1\nend\n\nresource 'STR#' 1\nend\n",
     "Show.resources:4: 'STR#' 1: defined twice (first at line 1)"},
    {"UnknownField", "resource 'STR#' 1\n strin \"x\"\nend\n",
     "Show.resources:2: unknown field 'strin' in a 'STR#' resource"},
    {"FieldStartsWithString", "resource 'STR#' 1\n \"x\"\nend\n",
     "Show.resources:2: a line starts with a field"},
    {"StringTooLong", "resource 'STR#' 1\n string \"" + std::string(256, 'a') + "\"\nend\n",
     "Show.resources:2: string of 256 bytes is longer than 255"},
    {"NameTooLong", "resource 'STR#' 1 \"" + std::string(256, 'a') + "\"\nend\n",
     "Show.resources:1: string of 256"},
    {"UnterminatedString", "resource 'STR#' 1\n string \"abc\nend\n",
     "Show.resources:2: unterminated string"},
    {"UnknownEscape", "resource 'STR#' 1\n string \"\\q\"\nend\n", "Show.resources:2: unknown escape \\q"},
    {"ShortHexEscape", "resource 'STR#' 1\n string \"\\x4\"\nend\n", "Show.resources:2: \\x needs two"},
    {"RawControlCharacter", "resource 'STR#' 1\n string \x01\nend\n",
     "Show.resources:2: unexpected byte 0x01"},
    {"ControlCharacterInString", "resource 'STR#' 1\n string \"a\x02\"\nend\n",
     "Show.resources:2: control character byte 0x02 inside quotes"},
    {"NulInFile", std::string("resource 'STR#' 1\n\0\nend\n", 22), "Show.resources:2: unexpected byte 0x00"},
    {"TokensRunTogether", "resource 'STR#' 1\n string \"a\"\"b\"\nend\n", "Show.resources:2: missing blank"},
    {"StringListNumberInsteadOfString", "resource 'STR#' 1\n string 5\nend\n",
     "Show.resources:2: expected a string, found '5'"},
    {"SingleStringTwice", "resource 'STR ' 1\n string \"a\"\n string \"b\"\nend\n",
     "Show.resources:3: field 'string' given twice"},
    {"SingleStringMissing", "resource 'STR ' 1\nend\n",
     "Show.resources:1: 'STR ' 1: needs one 'string' line"},
    {"RangeReversed", "resource 'QERR' 1\n range 5 4 1\nend\n",
     "Show.resources:2: range low 5 is above high 4"},
    {"RangeItemZero", "resource 'QERR' 1\n range 1 2 0\nend\n",
     "Show.resources:2: number 0 is outside 1 to 32767"},
    {"RangeMissingItem", "resource 'QERR' 1\n range 1 2\nend\n",
     "Show.resources:2: missing a value after 'range'"},
    {"RangeBoundTooLarge", "resource 'QERR' 1\n range 1 70000 1\nend\n", "Show.resources:2: number 70000"},
    {"HugeNumber", "resource 'QERR' 1\n range 1 99999999999999999999999 1\nend\n",
     "Show.resources:2: expected a number"},
    {"MenuWithoutTitle", "resource 'MENU' 1\n item \"A\"\nend\n",
     "Show.resources:1: 'MENU' 1: needs a 'title' line"},
    {"MenuEmptyItem", "resource 'MENU' 1\n title \"T\"\n item \"\"\nend\n",
     "Show.resources:3: an item's text cannot be empty"},
    {"MenuSubmenuWithKey", "resource 'MENU' 1\n title \"T\"\n item \"A\" submenu 2 key \"K\"\nend\n",
     "Show.resources:3: a submenu item has no 'key' or 'mark'"},
    {"MenuKeyTooLong", "resource 'MENU' 1\n title \"T\"\n item \"A\" key \"KK\"\nend\n",
     "Show.resources:3: expected a string of one byte"},
    {"MenuUnknownOption", "resource 'MENU' 1\n title \"T\"\n item \"A\" blinking\nend\n",
     "Show.resources:3: unknown item option 'blinking'"},
    {"MenuStyleWithoutWords", "resource 'MENU' 1\n title \"T\"\n item \"A\" style\nend\n",
     "Show.resources:3: 'style' needs at least one style word"},
    {"MenuSubmenuOutOfRange", "resource 'MENU' 1\n title \"T\"\n item \"A\" submenu 300\nend\n",
     "Show.resources:3: number 300 is outside 1 to 255"},
    {"MenuItem32Disabled",
     [] {
         std::string text = "resource 'MENU' 1\n title \"T\"\n";
         for (int item = 1; item <= 31; ++item)
             text += " item \"x\"\n";
         return text + " item \"x\" disabled\nend\n";
     }(),
     "Show.resources:34: item 32 cannot be disabled: only items 1 to 31 have an enable flag"},
    {"MenuTitleTwice", "resource 'MENU' 1\n title \"T\"\n title \"U\"\nend\n",
     "Show.resources:3: field 'title' given twice"},
    {"MenuBarWithString", "resource 'MBAR' 1\n menu \"x\"\nend\n", "Show.resources:2: expected a number"},
    {"DialogWithoutBounds", "resource 'DLOG' 1\n items 1\nend\n",
     "Show.resources:1: 'DLOG' 1: needs a 'bounds' line"},
    {"DialogWithoutItems", "resource 'DLOG' 1\n bounds 0 0 1 1\nend\n",
     "Show.resources:1: 'DLOG' 1: needs an 'items'"},
    {"DialogShortBounds", "resource 'DLOG' 1\n bounds 0 0 1\n items 1\nend\n",
     "Show.resources:2: missing a value"},
    {"DialogUnknownPosition", "resource 'DLOG' 1\n bounds 0 0 1 1\n items 1\n position middle\nend\n",
     "Show.resources:4: unknown position 'middle'"},
    {"DialogVisibleTwice", "resource 'DLOG' 1\n bounds 0 0 1 1\n items 1\n visible\n invisible\nend\n",
     "Show.resources:5: field 'invisible' given twice"},
    {"DialogRefconTooLarge", "resource 'DLOG' 1\n bounds 0 0 1 1\n items 1\n refcon 0x100000000\nend\n",
     "Show.resources:4: number 0x100000000 is outside"},
    {"AlertUnknownField", "resource 'ALRT' 1\n bounds 0 0 1 1\n items 1\n title \"x\"\nend\n",
     "Show.resources:4: unknown field 'title' in a 'ALRT' resource"},
    {"ItemListEmpty", "resource 'DITL' 1\nend\n",
     "Show.resources:1: 'DITL' 1: an item list needs at least one"},
    {"ItemListUnknownKind", "resource 'DITL' 1\n item slider 0 0 1 1\nend\n",
     "Show.resources:2: unknown item kind 'slider'"},
    {"ItemListButtonWithoutText", "resource 'DITL' 1\n item button 0 0 1 1\nend\n",
     "Show.resources:2: missing a string after 'item'"},
    {"ItemListUserWithText", "resource 'DITL' 1\n item user 0 0 1 1 \"x\"\nend\n",
     "Show.resources:2: unexpected string \"x\" after 'item'"},
    {"ItemListControlWithText", "resource 'DITL' 1\n item control 0 0 1 1 \"x\"\nend\n",
     "Show.resources:2: expected a number, found string \"x\""},
    {"ControlWithoutBounds", "resource 'CNTL' 1\n value 1\nend\n",
     "Show.resources:1: 'CNTL' 1: needs a 'bounds'"},
    {"RawBadHex", "resource 'abcd' 1\n hex 1\nend\n",
     "Show.resources:2: expected two hexadecimal digits, found '1'"},
    {"RawNoBytes", "resource 'abcd' 1\n hex\nend\n", "Show.resources:2: missing a value after 'hex'"},
    {"RawUnknownField", "resource 'abcd' 1\n string \"x\"\nend\n",
     "Show.resources:2: unknown field 'string'"},
    {"PictureWithoutFile", "resource 'PICT' 1\nend\n", "Show.resources:1: 'PICT' 1: needs a 'file' line"},
    {"PictureAbsolutePath", "resource 'PICT' 1\n file \"/etc/passwd\"\nend\n",
     "Show.resources:2: picture file '/etc/passwd' must be a relative path inside the resource folder"},
    {"PictureParentPath", "resource 'PICT' 1\n file \"art/../../x.png\"\nend\n", "must be a relative path"},
    {"PictureMissingFile", "resource 'PICT' 1\n file \"missing.png\"\nend\n",
     "Show.resources:2: cannot read picture file 'missing.png': No such file or directory"},
    {"PictureNotPNG", "resource 'PICT' 1\n file \"good.png\"\nend\n",
     "Show.resources:2: picture file 'good.png': not a PNG stream"},
};

// Names each test after its case, for example
// Resources/ParseErrorTest.RefusesTheFileNamingLineAndReason/MissingEnd, so a single case can be
// picked with a gtest filter. With the default naming the cases would be numbered, and the numbers
// would shift whenever a case is inserted.
INSTANTIATE_TEST_SUITE_P(Resources, ParseErrorTest, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.title; });

TEST(ParseErrorTest, LaterBlocksDoNotSurviveAnEarlierMistake) {
    std::vector<ResourceEntry> entries;
    std::string error;
    // Uses another label than the table does, which shows that the name in the message comes from
    // the argument.
    EXPECT_FALSE(ParseResourceFile("resource 'STR#' 1\nend\nresource 'MBAR' 2\n menu x\nend\n", "a",
                                   ServeFiles, entries, error));
    EXPECT_TRUE(entries.empty());
    // Compares the whole message, unlike the table's search for a part, and so pins down its exact
    // form: label, line and reason, with nothing before or after.
    EXPECT_EQ(error, "a:4: expected a number, found 'x'");
}

} // namespace
