// The importers' cores over a memory target: the tables, the tokenizer and scanner on the
// documents whose results are exact, the ruled cases of malformed input.
#include <gtest/gtest.h>

#include <cstdio>

#include "fonts/font_registry.h"
#include "importers/bounded_numbers.h"
#include "importers/html_importer.h"
#include "importers/html_tables.h"
#include "importers/rtf_import.h"
#include "importers/rtf_importer.h"
#include "memory_import_target.h"

namespace scribl::importers {
namespace {

// Pairs are separated by single spaces with none in front, so the bytes 48 65 give "48 65". The
// four chars of digits are exactly a space, two hex digits and snprintf's closing NUL.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char digits[4];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", byte);
        text += digits;
    }
    return text;
}
// Lets actual and expected strings be compared as hex, so a mismatch in a byte such as 0xCA prints
// legibly in the failure message.
std::string hex(std::string_view bytes) {
    return hex(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Runs the HTML import on a fresh target and returns it for inspection. characterSet is what the
// field has before the import; a declared charset in the document may replace it.
MemoryImportTarget html(const std::string& document, int32_t characterSet = 0) {
    MemoryImportTarget target;
    target.fieldCharacterSet = characterSet;
    importHtml(target, std::span(reinterpret_cast<const uint8_t*>(document.data()), document.size()));
    return target;
}

// Takes the document by value because importRtf wants a span of writable bytes; the copy keeps the
// caller's string or literal out of its reach.
MemoryImportTarget rtfOf(std::string document) {
    MemoryImportTarget target;
    importRtf(target, std::span(reinterpret_cast<uint8_t*>(document.data()), document.size()));
    return target;
}

// The code an import raises, 0 when it succeeds.
template <typename Import> int32_t raised(Import import) {
    // Only ImportFailure is turned into a code. Another exception passes through and gtest reports
    // it as a failure of the test itself.
    try {
        import();
    } catch (const ImportFailure& failure) {
        return failure.code;
    }
    return 0;
}

// The text without its closing NUL, as a string.
std::string textOf(const MemoryImportTarget& target) {
    std::string text(target.text.begin(), target.text.end());
    // Removes one NUL at most. An RTF import ends its text with two, so one is still there in the
    // RTF tests, which add it to their expected strings.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// The 16-byte records of the block buffer as (offset, word, third, fourth).
std::vector<std::array<int32_t, 4>> blockRecords(const MemoryImportTarget& target) {
    std::vector<std::array<int32_t, 4>> out;
    // Headers and runs come back in one flat list, in buffer order. In a header the fourth number
    // is the count of run records that follow it, and the closing header has -1 there.
    for (size_t at = 0; at + 16 <= target.blocks.size(); at += 16) {
        std::array<int32_t, 4> record{};
        for (size_t n = 0; n < 4; ++n)
            record[n] = records::get32(target.blocks.data() + at, n * 4);
        out.push_back(record);
    }
    return out;
}

// Spot checks on the lookups. Entity names are case-sensitive (amp is found, AMP is not) and
// encoding labels must come in lower case. The counts 74 and 101 are exact, so a row added to
// either table has to change them here too.
TEST(ImporterTables, AreCompleteAndSorted) {
    EXPECT_EQ(html::findElement("A"), 0);
    EXPECT_EQ(html::findElement("H1"), 24); // H1 to H6 take size numbers 30 - index
    EXPECT_EQ(html::findElement("XMP"), 69);
    EXPECT_EQ(html::findElement("BLINK"), -1);
    EXPECT_EQ(html::findEntity("nbsp"), 0xA0);
    EXPECT_EQ(html::findEntity("yuml"), 0xFF);
    EXPECT_EQ(html::findEntity("AElig"), 0xC6);
    EXPECT_EQ(html::findEntity("amp"), '&');
    EXPECT_EQ(html::findEntity("AMP"), std::nullopt);
    EXPECT_EQ(html::kEncodingOptions.size(), 74u);
    EXPECT_EQ(html::findEncodingOption("koi8-r")->characterSet, 7);
    EXPECT_STREQ(html::findEncodingOption("koi8-r")->decoder, "KOI8-R");
    EXPECT_EQ(html::findEncodingOption("utf-8")->characterSet, -1);
    EXPECT_EQ(html::findEncodingOption("UTF-8"), nullptr);
    EXPECT_EQ(html::findColour("MAROON"), 0x800000u);
    // 1994 is 1000 + 900 + 90 + 4: m, cm, xc, iv.
    EXPECT_EQ(html::romanNumeral(1994), "mcmxciv");
    EXPECT_EQ(html::romanNumeral(4000), "");
    EXPECT_EQ(rtf::controlWordCount(), 101u);
    EXPECT_TRUE(rtf::controlWordsSorted());
}

// Numbers such as 146 and 159 are read as Windows-1252 codes, giving U+2019 and U+0178, while 128
// stays 128. Zero, the surrogates 55296 to 57343 and 65536 become U+FFFD; 65535 is still accepted.
TEST(ImporterTables, NumericEntitiesAndNumbers) {
    struct Case {
        int32_t number;
        char32_t character;
    } cases[] = {{65, 'A'},       {146, 0x2019},   {159, 0x0178},   {0, 0xFFFD}, {55296, 0xFFFD},
                 {57343, 0xFFFD}, {65535, 0xFFFF}, {65536, 0xFFFD}, {128, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(html::numericEntityCharacter(c.number), c.character) << c.number;
    // readDecimal skips the leading space and stops at the first character that is no digit. Too
    // many digits saturate at the int32_t limits instead of wrapping, and a sign without digits is
    // no number at all.
    EXPECT_EQ(readDecimal(" -12x"), -12);
    EXPECT_EQ(readDecimal("99999999999999999999"), INT32_MAX);
    EXPECT_EQ(readDecimal("-99999999999999999999"), INT32_MIN);
    EXPECT_EQ(readDecimal("+"), std::nullopt);
}

TEST(HtmlImport, ParagraphBlocksAndRuns) {
    MemoryImportTarget t = html("<p>Hello</p>");
    EXPECT_EQ(hex(t.text), "48 65 6C 6C 6F 00");
    auto blocks = blockRecords(t);
    // One paragraph makes three records: its header with a run count of 1, that run, and the
    // closing header. The closing offset is 6 because the five letters are followed by the NUL.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], (std::array<int32_t, 4>{0, 0, 0, 1}));
    EXPECT_EQ(blocks[1], (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(blocks[2], (std::array<int32_t, 4>{6, 0, 0, -1}));
    // Arial (Windows names first) at size number 3: 12 points.
    ASSERT_EQ(t.styles.size(), 16u);
    // Bytes 6 and 7 of a 16-byte style record hold the point size, high byte first.
    EXPECT_EQ(ReadBigEndian16(t.styles.data() + 6), 12);
}

// In the pre case the expected literal is split before "b", since "\xCAb" would be read as one
// longer hex escape. "< b >" is taken as a tag, so both spaces around it survive. List numbers
// with no letter form, 0 and -3, fall back to decimal, and 27 follows z as aa. A picture leaves
// the byte 0xA0 in the text.
TEST(HtmlImport, TextOfDocuments) {
    struct Case {
        std::string document;
        std::string text;
    } cases[] = {
        {"a  \n b", "a b"},
        {"<pre>a\tb\r\nc</pre>", "a\xCA\xCA\xCA\xCA"
                                 "b\rc"},
        {"&amp;", "&"},
        {"&AMP;", "&AMP"},
        {"&#65;", "A"},
        {"&#146;", "\xD5"},
        {"&#x41;", "&#x41;"},
        {"&#0;", "?"},
        {"&#99999999999;", "?"},
        {"a < b > c", "a  c"},
        {"<!-- x -- y -->z", "z"},
        {"<B>x</b><b>y</B>", "xy"},
        {"<title>T</title>body", "body"},
        {"<p>a</p><title>T</title>", "aT"},
        {"<ul><li>one<li>two</ul>", "\xA5 one\xA5 two"},
        {"<ol type=a start=26><li>x", "z. x"},
        {"<ol type=a start=27><li>x", "aa. x"},
        {"<ol type=I start=1994><li>x", "MCMXCIV. x"},
        {"<ol type=a start=0><li>x", "0. x"},
        {"<ol type=i start=-3><li>x", "-3. x"},
        {"a<br>b", "a\rb"},
        {"<img>", "\xA0"},
    };
    for (const Case& c : cases) {
        MemoryImportTarget t = html(c.document);
        EXPECT_EQ(hex(textOf(t)), hex(c.text)) << c.document;
    }
}

// The same title is imported twice, with the meta element after it and then before it: a declared
// charset works only on what follows it. The title is expected in UTF-8 both times, whichever
// charset its bytes were read in.
TEST(HtmlImport, TitleLinksPicturesAndColours) {
    MemoryImportTarget t = html("<title>Caf\xC3\xA9</title><meta content='text/html; charset=utf-8'>"
                                "<a href='x.html'>go</a> <img src=p.png width='100%' height=7 align=TOP>");
    EXPECT_EQ(t.title, "Caf\xE2\x88\x9A\xC2\xA9"); // before the charset: its bytes read as Mac Roman
    t = html("<meta content='text/html; charset=utf-8'><title>Caf\xC3\xA9</title>"
             "<a href='x.html'>go</a> <img src=p.png width='100%' height=7 align=TOP>");
    EXPECT_EQ(t.title, "Caf\xC3\xA9");
    // Items stand in document order, the link before the picture. The link's range is half open:
    // "go" is 0 to 2.
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].hotText, "x.html");
    EXPECT_EQ(t.items[0].from, 0);
    EXPECT_EQ(t.items[0].to, 2);
    EXPECT_TRUE(t.items[1].picture);
    EXPECT_EQ(t.items[1].url, "p.png");
    EXPECT_EQ(t.items[1].width, 0); // 100% of a field 0 wide
    EXPECT_EQ(t.items[1].height, 7);
    // An A still open at the end reaches the end of the text.
    t = html("<a href=u>open");
    ASSERT_EQ(t.items.size(), 1u);
    // Four letters, so the range stops before the closing NUL.
    EXPECT_EQ(t.items[0].to, 4);
    // FONT COLOR: '#FF8000', a name, a short value that changes nothing.
    for (auto [value, rgb] : {std::pair{"#FF8000", 0xFF8000u}, {"maroon", 0x800000u}, {"#F80", 0u}}) {
        t = html(std::string("<font color='") + value + "'>x</font>");
        ASSERT_GE(t.styles.size(), 16u);
        // Bytes 3, 4 and 5 of a style record are red, green and blue, one byte each. "#F80" is not
        // widened to six digits; the colour stays 0.
        uint32_t got = uint32_t(t.styles[3]) << 16 | uint32_t(t.styles[4]) << 8 | t.styles[5];
        EXPECT_EQ(got, rgb) << value;
    }
}

// Ruled cases: size numbers beyond 0 to 7, a title cut within a character, a link in the
// field's hot-text style, relative FONT SIZE from BASEFONT.
TEST(HtmlImport, RuledCases) {
    struct Case {
        std::string document;
        int16_t points;
    } sizes[] = {{"<big><big><big><big><big><big>x", 36},  {"<small><small><small><small>x", 9},
                 {"<basefont size=6><font size=+1>x", 36}, {"<basefont size=6><font size=-9>x", 9},
                 {"<font size=99999999999>x", 36},         {"<h1><tt>x", 18}};
    for (const Case& c : sizes) {
        MemoryImportTarget t = html(c.document);
        ASSERT_GE(t.styles.size(), 16u) << c.document;
        EXPECT_EQ(int16_t(ReadBigEndian16(t.styles.data() + 6)), c.points) << c.document;
    }
    // 300 two-byte characters: the 255-byte cut keeps 127 whole ones.
    std::string title;
    for (int n = 0; n < 300; ++n)
        title += "\xC3\xA9";
    MemoryImportTarget t = html("<meta content='charset=utf-8'><title>" + title + "</title>");
    // 255 is odd and each character takes two bytes, so the last byte that would fit is given up:
    // 127 * 2 = 254.
    EXPECT_EQ(t.title.size(), 254u);
    EXPECT_EQ(t.title.substr(0, 2), "\xC3\xA9");

    // The html helper starts from a default target, so this case builds its own: the hot-text
    // style has to be set before the import runs.
    MemoryImportTarget field;
    field.hot.coloured = true;
    field.hot.red = 1;
    field.hot.bold = true;
    std::string document = "<a href=x>y</a>";
    importHtml(field, std::span(reinterpret_cast<const uint8_t*>(document.data()), document.size()));
    ASSERT_GE(field.styles.size(), 16u);
    // Byte 2 is the face, where 01 is bold, and bytes 3 to 5 are the colour. Both come from the
    // field's hot style set above.
    EXPECT_EQ(hex(std::vector<uint8_t>(field.styles.begin() + 2, field.styles.begin() + 6)), "01 01 00 00");
}

// Implicit closes and refusals, counted in block headers and style records.
TEST(HtmlImport, StackDiscipline) {
    struct Case {
        std::string document;
        std::string text;
        size_t headers; // the closing one included
        size_t styles;
    } cases[] = {
        {"<p>a<p>b", "ab", 3, 1},
        {"<b>a<i>b</b>c</i>d", "abcd", 2, 3}, // </b> waits for </i>: c stays bold italic
        {"<li>x<dd>y<td>z<option>w", "xyzw", 2, 1},
        {"<table><tr><td>a<td>b</table>c", "abc", 4, 1},
        {"<dl><dt>t<dd>d</dl>", "td", 3, 1},
    };
    for (const Case& c : cases) {
        MemoryImportTarget t = html(c.document);
        EXPECT_EQ(textOf(t), c.text) << c.document;
        size_t headers = 0;
        // Walks from header to header, stepping over the runs of each. For "<p>Hello</p>" the
        // header at 0 has one run, so the next header is at 32, the closing one, and the count is
        // 2. The closing header's -1 must not reach the cast to size_t, hence the test for runs >
        // 0.
        for (size_t at = 0; at < t.blocks.size(); at += 16) {
            int32_t runs = records::get32(t.blocks.data() + at, 12);
            ++headers;
            if (runs > 0) at += 16 * size_t(runs);
        }
        EXPECT_EQ(headers, c.headers) << c.document;
        // Equal styles share a record, so this counts distinct styles: the two paragraphs of the
        // first case need one, while bold, bold italic and plain text need three.
        EXPECT_EQ(t.styles.size() / 16, c.styles) << c.document;
    }
}

// 255 open elements are accepted and the 256th raises, with a code of its own rather than
// kMalformedDocument.
TEST(HtmlImport, ElementStackLimits) {
    std::string deep;
    for (int n = 0; n < 255; ++n)
        deep += "<b>";
    EXPECT_EQ(raised([&] { html(deep + "x"); }), 0);
    EXPECT_EQ(raised([&] { html(deep + "<b>x"); }), kElementStackFailure);
}

// Raw bytes and entities must land in the same script: in the first case the UTF-8 pair C3 A9 and
// &eacute; both become the Mac Roman byte 8E. A space in pre becomes the no-break space CA in Mac
// Roman but stays a plain space in Shift-JIS, where CA is a katakana letter.
TEST(HtmlImport, DeclaredCharsetsConvertIntoOneScript) {
    struct Case {
        std::string document;
        int32_t characterSet;
        std::string text;
    } cases[] = {
        {"<meta content='charset=utf-8'>\xC3\xA9&eacute;<pre> </pre>", 0, "\x8E\x8E\xCA"},
        {"<meta content='charset=windows-1252'>\xE9\x80&eacute;", 0, "\x8E\xDB\x8E"},
        {"<meta content='charset=windows-1251'>\xC0&#1041;", 7, "\x80\x81"},
        {"<meta content='charset=shift_jis'>\x82\xA0&#12354;<pre> </pre>", 1, "\x82\xA0\x82\xA0 "},
        {"\xE9", 0, "\xE9"}, // undeclared: unconverted
    };
    for (const Case& c : cases) {
        MemoryImportTarget t = html(c.document);
        EXPECT_EQ(hex(textOf(t)), hex(c.text)) << c.document;
        // Each import starts with character set 0, so the 7 and the 1 were written by the import
        // itself.
        EXPECT_EQ(t.fieldCharacterSet, c.characterSet) << c.document;
    }
    // A Japanese document takes the Japanese point sizes: size number 3 is 16 points.
    MemoryImportTarget japanese = html("<meta content='charset=shift_jis'>x<tt>y</tt>");
    ASSERT_EQ(japanese.styles.size(), 32u);
    EXPECT_EQ(ReadBigEndian16(japanese.styles.data() + 6), 16);
    // The second style record, that of the TT text, starts at byte 16.
    EXPECT_EQ(ReadBigEndian16(japanese.styles.data() + 16 + 6), 12);
    // A character split by a pending-buffer flush stays whole.
    std::string split = "<meta content='charset=utf-8'>" + std::string(2046, 'a') + "\xC3\xA9";
    MemoryImportTarget t = html(split);
    // Each "a" gives one byte, so the character that starts at input byte 2046 is found at the
    // same place in the output, its two UTF-8 bytes now a single one.
    EXPECT_EQ(t.text[2046], 0x8E);
    // A script without a converter raises.
    EXPECT_EQ(raised([] { html("<meta content='charset=windows-1258'>x"); }), 0x20000001);
}

TEST(RtfImport, Documents) {
    MemoryImportTarget t = rtfOf("{\\rtf1\\ansi Hello\\par World}");
    EXPECT_EQ(hex(t.text), "48 65 6C 6C 6F 0D 57 6F 72 6C 64 00 00");
    auto blocks = blockRecords(t);
    // Two paragraphs, each a header and one run, then the closing header. The second starts at 6,
    // just after the 0D at 5, and the closing offset 13 counts both NULs.
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0][3], 1);
    EXPECT_EQ(blocks[2][0], 6);
    EXPECT_EQ(blocks[4], (std::array<int32_t, 4>{13, 0, 0, -1}));

    struct Case {
        std::string document;
        std::string text;
    } cases[] = {
        {"{\\rtf1 \\u8364?x}", "\xDB"
                               "x"},
        {"{\\rtf1 \\uc2\\u8364?yx}", "\xDB"
                                     "x"},
        {"{\\rtf1\\ansi \\'e9}", "\x8E"},
        {"{\\rtf1\\mac\\plain \\'e9}", "\xE9"},
        {"{\\rtf1 a\\'00b\\uc0\\u0 c}", "abc"},
        {"{\\rtf1 \\u0 cd}", "d"},             // \u0 makes nothing, but its fallback is skipped
        {"{\\rtf1 \\u-10179?\\u-8704?}", "?"}, // a pair: U+1F600, which Mac Roman lacks
        {"{\\rtf1 \\u55357?x}", "?x"},         // a lone high surrogate
        {"{\\rtf1 a\\tab b\\bullet}", "a\tb\xA5"},
        {"{\\rtf1 \\{\\}\\\\}", "{}\\"},
    };
    for (const Case& c : cases) {
        MemoryImportTarget r = rtfOf(c.document);
        // The added NUL is the second of the two that end an RTF text; textOf has removed only the
        // last.
        EXPECT_EQ(hex(textOf(r)), hex(c.text + std::string(1, '\0'))) << c.document;
    }
}

TEST(RtfImport, LinksColoursTabsAndPictures) {
    // Struck text is the link, and the hidden text after it becomes its target without entering
    // the field's text, so the link covers 1 to 5.
    MemoryImportTarget t = rtfOf("{\\rtf1 a{\\strike link}{\\v target} b}");
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].from, 1);
    EXPECT_EQ(t.items[0].to, 5);
    EXPECT_EQ(t.items[0].hotText, "target");

    t = rtfOf("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 x}");
    ASSERT_EQ(t.styles.size(), 32u); // x's, then the closing NUL's in the outer style
    // The lone ";" that opens the colour table makes entry 0, so red is entry 1, which \cf1 picks.
    EXPECT_EQ(hex(std::vector<uint8_t>(t.styles.begin() + 3, t.styles.begin() + 6)), "FF 00 00");
    // This table has entries 0 and 1 only, so \cf2 is out of range. Without a table even \cf0
    // raises, and a negative index does too.
    EXPECT_EQ(raised([] { rtfOf("{\\rtf1{\\colortbl;\\red255;}\\cf2 x}"); }), kMalformedDocument);
    EXPECT_EQ(raised([] { rtfOf("{\\rtf1\\cf0 x}"); }), kMalformedDocument);
    EXPECT_EQ(raised([] { rtfOf("{\\rtf1\\cf-1 x}"); }), kMalformedDocument);

    t = rtfOf("{\\rtf1\\pard\\tldot\\tqr\\tx5760\\tx720 x}");
    ASSERT_EQ(t.paragraphs.size(), 96u); // the closing header takes the outer group's paragraph
    EXPECT_EQ(ReadBigEndian16(t.paragraphs.data() + 10), 2);
    // Each tab takes four bytes: alignment, leader, then the position in points, with 20 twips to
    // a point. 5760 gives 288 (01 20) and 720 gives 36 (00 24). They keep the order of the
    // document, and \tldot and \tqr apply only to the next \tx: the second tab is back to 10 and a
    // blank leader.
    EXPECT_EQ(hex(std::vector<uint8_t>(t.paragraphs.begin() + 16, t.paragraphs.begin() + 24)),
              "20 2E 01 20 10 20 00 24");

    t = rtfOf("{\\rtf1 {\\macpict\\picw20\\pich10 0a0b0}{\\*x}c}");
    ASSERT_EQ(t.items.size(), 1u);
    // 512 bytes precede the picture's own. The five digits 0a0b0 make two bytes, and the odd last
    // digit is dropped.
    EXPECT_EQ(t.items[0].data.size(), 514u);
    EXPECT_EQ(t.items[0].data[512], 0x0A);
    EXPECT_EQ(t.items[0].data[513], 0x0B);
    EXPECT_EQ(t.items[0].width, 20);
    EXPECT_EQ(hex(textOf(t)), "A0 63 00");
}

// Font names keep their escaped bytes; colour components past a full table are ignored.
TEST(RtfImport, FullTablesAndWholeFontNames) {
    MemoryImportTarget t = rtfOf("{\\rtf1{\\fonttbl{\\f3\\fswiss Caf\\'e9 Sans;}}\\f3 x}");
    ASSERT_GE(t.styles.size(), 16u);
    // The first two bytes of a style record are the font's index in the registry.
    const scribl::FontEntry* font = scribl::fontRegistryEntry(int16_t(ReadBigEndian16(t.styles.data())));
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->windowsName.get(), "Caf\xE9 Sans");

    std::string colours = "{\\rtf1{\\colortbl";
    for (int n = 0; n < 256; ++n)
        colours += "\\red1;";
    // The 256 entries fill the table, indexes 0 to 255, so \cf255 is still valid. Components left
    // without a ";" add no entry; the ";" in the next check would make a 257th and raises.
    EXPECT_EQ(raised([&] { rtfOf(colours + "\\red2\\green3}\\cf255 x}"); }), 0);
    EXPECT_EQ(raised([&] { rtfOf(colours + ";}x}"); }), kMalformedDocument);
}

// Covers an unclosed group, surplus closing braces, \' without two hex digits, and \pc.
TEST(RtfImport, MalformedDocumentsRaise) {
    const char* cases[] = {"{\\rtf1 no end", "}",           "{\\rtf1 a}}", "{\\rtf1 \\'4}",
                           "{\\rtf1 \\pc}",  "{\\rtf1 \\'}"};
    for (const char* document : cases)
        EXPECT_EQ(raised([&] { rtfOf(document); }), kMalformedDocument) << document;
    // The same \pc does no harm within a \* group, whose content is skipped.
    EXPECT_EQ(raised([] { rtfOf("{\\rtf1 {\\*\\pc}x}"); }), 0);
    // With the outer group this is 257 levels, all properly closed, so it is the depth alone that
    // raises.
    std::string deep = "{\\rtf1 " + std::string(256, '{') + std::string(256, '}') + "}";
    EXPECT_EQ(raised([&] { rtfOf(deep); }), kMalformedDocument);
    std::string fonts = "{\\rtf1{\\fonttbl";
    for (int n = 0; n < 1025; ++n)
        fonts += "{\\f" + std::to_string(n) + " F;}";
    // 1025 fonts with distinct numbers are too many for the font table.
    EXPECT_EQ(raised([&] { rtfOf(fonts + "}x}"); }), kMalformedDocument);
}

} // namespace
} // namespace scribl::importers
