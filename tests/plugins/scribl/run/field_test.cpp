// The field model natives: PARSEDATA builds the four buffers from plain text (line ends,
// encodings, character sets), PARAGRAPHTODATA, STYLETODATA and TEXTTODATA keep a
// one-block field in step with its attributes.

#include "scribl_fixture.h"

namespace scribl_test {
namespace {

using qel::makeInteger;

// Root slots of these tests.
constexpr int kField = 1, kStyle = 2, kScratch = 3;

class Fields : public ScriblTest {
  protected:
    void SetUp() override {
        ScriblTest::SetUp();
        send(S::Q_TERMINATE, fetch(S::Q_OTEXTPLUGIN)); // an empty font registry
        roots[kField] = make(S::Q_CFIELD);
        roots[kStyle] = make(S::Q_CTEXTSTYLE);
        struct Setting {
            int root;
            uint16_t field;
            Value value;
        };
        const Setting settings[] = {
            {kField, S::Q_ALIGNMENT, makeInteger(0x10)},
            {kField, S::Q_TOPMARGIN, makeInteger(1)},
            {kField, S::Q_BOTTOMMARGIN, makeInteger(3)},
            {kField, S::Q_LEFTMARGIN, makeInteger(10)},
            {kField, S::Q_RIGHTMARGIN, makeInteger(20)},
            {kStyle, S::Q_SPACING, makeInteger(-12)},
            {kStyle, S::Q_BOLD, gqTrue},
            {kStyle, S::Q_ITALIC, gqFalse},
            {kStyle, S::Q_UNDERLINE, gqTrue},
            {kStyle, S::Q_FONTRED, makeInteger(1)},
            {kStyle, S::Q_FONTGREEN, makeInteger(0x102)},
            {kStyle, S::Q_FONTBLUE, makeInteger(3)},
            {kStyle, S::Q_FONTSIZE, makeInteger(12)},
            {kStyle, S::Q_KERNING, makeInteger(50)},
        };
        for (const Setting& setting : settings)
            setField(roots[setting.root], setting.field, setting.value);
        setText(kStyle, S::Q_FONTNAME, "Geneva");
    }
    void setText(int root, uint16_t id, const std::string& text) {
        run([&] { roots[kScratch] = string(text); });
        setField(roots[root], id, roots[kScratch]);
    }
    void setCharacterSet(int32_t set) { setField(roots[kStyle], S::Q_CHARACTERSET, makeInteger(set)); }
    // PARSEDATA of bytes (NONE when null); answers the code raised.
    int32_t parse(const std::string* bytes, Value* answer = nullptr) {
        Value pointer = gqVoid;
        int32_t count = 0;
        if (bytes != nullptr) {
            pointer = lend(*bytes).pointer();
            count = static_cast<int32_t>(bytes->size());
        }
        return send(S::Q_PARSEDATA, roots[kField], {pointer, makeInteger(count), roots[kStyle]}, answer);
    }
    std::string buffer(uint16_t id) { return hex(bufferData(&roots[kField], id)); }
    std::string text() { return textOf(field(roots[kField], S::Q_TEXT)); }
};

// The three records PARSEDATA writes to the block buffer for a text of length bytes.
std::string plainBlocks(int length) {
    char sentinel[16];
    std::snprintf(sentinel, sizeof sentinel, "%02X %02X %02X %02X", (length + 1) >> 24,
                  ((length + 1) >> 16) & 255, ((length + 1) >> 8) & 255, (length + 1) & 255);
    return "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 "
           "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 " +
           std::string(sentinel) + " 00 00 00 00 00 00 00 00 FF FF FF FF";
}

// Plain text in, text buffer out: line ends fold to CR; Windows Latin-1 bytes become Mac
// Roman unless the last line end was a lone CR; UTF-8 text is taken as it is; the text
// buffer holds the text in the character set's script.
TEST_F(Fields, ParseDataEncodesPlainTextByItsCharacterSet) {
    struct Case {
        const char* what;
        int32_t characterSet;
        std::string bytes;
        std::string text;       // TEXT afterwards, UTF-8
        std::string textBuffer; // hex
    } cases[] = {
        {"CR LF line ends, Latin-1", 0, "\xE9\r\nb\r\n", "\xC3\xA9\rb\r", "8E 0D 62 0D 00"},
        {"a lone CR last: no Windows step", 0, "\xE9\r\nb\r", "\xC3\x88\rb\r", "E9 0D 62 0D 00"},
        {"no line end: the Windows step", 0, "caf\xE9", "caf\xC3\xA9", "63 61 66 8E 00"},
        {"LF line ends count as CR LF", 0, "\xE9\nb\n", "\xC3\xA9\rb\r", "8E 0D 62 0D 00"},
        {"UTF-8 skips the Windows step", 0, "caf\xC3\xA9 \xE2\x82\xAC\r\n", "caf\xC3\xA9 \xE2\x82\xAC\r",
         "63 61 66 8E 20 DB 0D 00"},
        {"a Windows euro reads as the euro", 0, "\x80 5", "\xE2\x82\xAC 5", "DB 20 35 00"},
        {"Japanese from UTF-8", 1, "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "93 FA 96 7B 00"},
        {"Japanese from Shift-JIS", 1, "\x93\xFA\x96\x7B\r\n", "\xE6\x97\xA5\xE6\x9C\xAC\r",
         "93 FA 96 7B 0D 00"},
        {"Cyrillic", 7, "\xD0\x96", "\xD0\x96", "86 00"},
        {"empty text", 0, "", "", "00"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        setCharacterSet(entry.characterSet);
        Value answer{};
        ASSERT_EQ(parse(&entry.bytes, &answer), 0);
        EXPECT_EQ(textOf(answer), entry.text);
        EXPECT_EQ(text(), entry.text);
        EXPECT_EQ(buffer(S::Q_TEXTBUFFER), entry.textBuffer);
        int length = static_cast<int>(bufferData(&roots[kField], S::Q_TEXTBUFFER).size()) - 1;
        EXPECT_EQ(buffer(S::Q_BLOCKBUFFER), plainBlocks(length));
    }
}

// One paragraph record and one style record from the field's and the style's attributes
// (bytes take the low 8 bits, words the low 16).
TEST_F(Fields, ParseDataWritesOneParagraphAndOneStyleRecord) {
    std::string bytes = "a\r\nb\r\n";
    ASSERT_EQ(parse(&bytes), 0);
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER), "61 0D 62 0D 00");
    EXPECT_EQ(buffer(S::Q_BLOCKBUFFER), plainBlocks(4));
    std::string tabStops;
    for (int stop = 0; stop < 32; ++stop)
        tabStops += " 00";
    EXPECT_EQ(buffer(S::Q_PARAGRAPHBUFFER), "10 01 F4 03 00 00 00 0A 00 14 00 00 10 20 00 24" + tabStops);
    EXPECT_EQ(buffer(S::Q_STYLEBUFFER), "00 00 05 01 02 03 00 0C 00 32 00 00 00 00 00 00");
}

// Bytes NONE: TEXT stays and the buffers are made anew from it (the old ones are replaced).
TEST_F(Fields, ParseDataOfNoBytesRebuildsFromText) {
    std::string bytes = "old text";
    ASSERT_EQ(parse(&bytes), 0);
    roots[4] = field(roots[kField], S::Q_TEXTBUFFER);
    setText(kField, S::Q_TEXT, "xyz");
    Value answer{};
    ASSERT_EQ(parse(nullptr, &answer), 0);
    EXPECT_EQ(textOf(answer), "xyz");
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER), "78 79 7A 00");
    EXPECT_EQ(buffer(S::Q_BLOCKBUFFER), plainBlocks(3));
    EXPECT_NE(field(roots[kField], S::Q_TEXTBUFFER), roots[4]);
    EXPECT_EQ(hex(dataOf(&roots[4])), "6F 6C 64 20 74 65 78 74 00"); // the old buffer, untouched
}

// Every character set converts through its script but Symbol, Turkish and Vietnamese,
// which have no converter and raise; so do bad arguments and attributes.
TEST_F(Fields, ParseDataRefusesWhatItCannotEncodeOrRead) {
    std::string bytes = "abc";
    for (int32_t set = 0; set <= 14; ++set) {
        setCharacterSet(set);
        bool convertible = set != 11 && set != 13 && set != 14;
        EXPECT_EQ(parse(&bytes), convertible ? 0 : qel::kRuntimeFailure) << set;
        if (convertible) {
            EXPECT_EQ(buffer(S::Q_TEXTBUFFER), "61 62 63 00") << set;
        }
    }
    setCharacterSet(0);
    LentBytes& lent = lend("abc");
    struct Case {
        const char* what;
        Value bytes;
        Value count;
    } cases[] = {
        {"count beyond the bytes", lent.pointer(), makeInteger(4)},
        {"negative count", lent.pointer(), makeInteger(-1)},
        {"an INTEGER for the bytes", makeInteger(3), makeInteger(3)},
        // The lent entry's index with a later generation: never live, whatever else
        // the handle table holds.
        {"a forged POINTER", qel::makeValue(qel::kTagPointer, lent.id + (1u << 20)), makeInteger(3)}};
    for (const Case& entry : cases)
        EXPECT_EQ(send(S::Q_PARSEDATA, roots[kField], {entry.bytes, entry.count, roots[kStyle]}),
                  qel::kRuntimeFailure)
            << entry.what;
    setText(kStyle, S::Q_FONTNAME, std::string(256, 'f'));
    EXPECT_EQ(parse(&bytes), qel::kRuntimeFailure) << "a font name of 256 bytes";
    setText(kStyle, S::Q_FONTNAME, std::string(255, 'f'));
    EXPECT_EQ(parse(&bytes), 0) << "a font name of 255 bytes";
    setField(roots[kStyle], S::Q_BOLD, gqVoid);
    EXPECT_EQ(parse(&bytes), qel::kRuntimeFailure) << "BOLD NONE";
}

// PARAGRAPHTODATA and STYLETODATA rewrite record 0 from changed attributes; the first-line
// indent and the tabs of the paragraph record stay.
TEST_F(Fields, AttributesRewriteRecordZero) {
    std::string bytes = "text";
    ASSERT_EQ(parse(&bytes), 0);
    roots[4] = field(roots[kField], S::Q_PARAGRAPHBUFFER);
    LentBytes& indent = lend(std::vector<uint8_t>{0x00, 0x07});
    ASSERT_EQ(send(S::Q_PUTAT, roots[4], {indent.pointer(), makeInteger(2), makeInteger(4)}), 0);
    setField(roots[kField], S::Q_ALIGNMENT, makeInteger(0x30));
    setField(roots[kField], S::Q_TOPMARGIN, makeInteger(0x105));
    setField(roots[kField], S::Q_LEFTMARGIN, makeInteger(-2));
    setField(roots[kStyle], S::Q_SPACING, makeInteger(20));
    ASSERT_EQ(send(S::Q_PARAGRAPHTODATA, roots[kField], {roots[kStyle]}), 0);
    EXPECT_EQ(buffer(S::Q_PARAGRAPHBUFFER).substr(0, 47), "30 05 14 03 00 07 FF FE 00 14 00 00 10 20 00 24");

    setText(kStyle, S::Q_FONTNAME, "Osaka");
    setField(roots[kStyle], S::Q_BOLD, gqFalse);
    setField(roots[kStyle], S::Q_ITALIC, gqTrue);
    setField(roots[kStyle], S::Q_FONTSIZE, makeInteger(0x12345));
    ASSERT_EQ(send(S::Q_STYLETODATA, roots[kField], {roots[kStyle]}), 0);
    // Osaka is the registry's second font (Geneva came first).
    EXPECT_EQ(buffer(S::Q_STYLEBUFFER), "00 01 06 01 02 03 23 45 00 32 00 00 00 00 00 00");

    // Without record 0 both raise and write nothing.
    roots[4] = make(S::Q_CDATAVECTOR);
    ASSERT_EQ(send(S::Q_CREATE, roots[4], {makeInteger(16), makeInteger(16)}), 0);
    setField(roots[kField], S::Q_STYLEBUFFER, roots[4]);
    setField(roots[kField], S::Q_PARAGRAPHBUFFER, roots[4]);
    EXPECT_EQ(send(S::Q_STYLETODATA, roots[kField], {roots[kStyle]}), qel::kRuntimeFailure);
    EXPECT_EQ(send(S::Q_PARAGRAPHTODATA, roots[kField], {roots[kStyle]}), qel::kRuntimeFailure);
    EXPECT_EQ(hex(dataOf(&roots[4])), "");
}

// TEXTTODATA encodes TEXT again and moves the sentinel; a field of two blocks, or a text
// its character set cannot encode, is refused with nothing changed.
TEST_F(Fields, TextToDataFollowsTextOnOneBlockOnly) {
    std::string bytes = "abc";
    ASSERT_EQ(parse(&bytes), 0);
    setText(kField, S::Q_TEXT, "hello");
    ASSERT_EQ(send(S::Q_TEXTTODATA, roots[kField]), 0);
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER), "68 65 6C 6C 6F 00");
    EXPECT_EQ(buffer(S::Q_BLOCKBUFFER), plainBlocks(5));

    setField(roots[kField], S::Q_CHARACTERSET, makeInteger(13));
    setText(kField, S::Q_TEXT, "changed");
    EXPECT_EQ(send(S::Q_TEXTTODATA, roots[kField]), qel::kRuntimeFailure);
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER), "68 65 6C 6C 6F 00");
    EXPECT_EQ(buffer(S::Q_BLOCKBUFFER), plainBlocks(5));
    setField(roots[kField], S::Q_CHARACTERSET, makeInteger(0));

    // Two blocks: "he" and "llo", then the sentinel.
    roots[4] = make(S::Q_CDATAVECTOR);
    ASSERT_EQ(send(S::Q_CREATE, roots[4], {makeInteger(80), makeInteger(16)}), 0);
    std::vector<uint8_t> blocks = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   1, // block 0
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0, // its run
                                   0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   1, // block 1
                                   0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0, // its run
                                   0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255};
    LentBytes& lent = lend(blocks);
    ASSERT_EQ(send(S::Q_APPEND, roots[4], {lent.pointer(), makeInteger(static_cast<int32_t>(blocks.size()))}),
              0);
    setField(roots[kField], S::Q_BLOCKBUFFER, roots[4]);
    EXPECT_EQ(send(S::Q_TEXTTODATA, roots[kField]), qel::kRuntimeFailure);
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER), "68 65 6C 6C 6F 00");
    EXPECT_EQ(dataOf(&roots[4]), blocks);
}

} // namespace
} // namespace scribl_test
