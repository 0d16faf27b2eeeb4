// GETCLIPBOARD and SETCLIPBOARD: the 'TEXT' flavour in the field's script, without its NUL.
#include <toolbox/memory.h>
#include <toolbox/scrap.h>

#include "layout_fixture.h"

namespace scribl_test {
namespace {

// The natives are reached through setClipboard and getClipboard, the Scrap Manager directly
// through scrapText and putScrap, so each direction can be checked without relying on the other.
class ClipboardTest : public LayoutTest {
  protected:
    // The scrap is not part of the fixture and would carry text from one test into the next.
    void SetUp() override {
        LayoutTest::SetUp();
        ClearCurrentScrap();
    }
    void useSet(int32_t characterSet) {
        setField(roots[kField], S::Q_CHARACTERSET, makeInteger(characterSet));
    }
    int32_t setClipboard(const std::string& text) {
        roots[kScratch] = string(text);
        return send(S::Q_SETCLIPBOARD, roots[kField], {roots[kScratch]});
    }
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    std::string getClipboard() {
        Value answer{};
        EXPECT_EQ(send(S::Q_GETCLIPBOARD, roots[kField], {}, &answer), 0);
        return textOf(answer);
    }
    // The 'TEXT' flavour's bytes, or "<none>".
    static std::string scrapText() {
        ScrapRef scrap = nullptr;
        Size size = 0;
        if (GetCurrentScrap(&scrap) != noErr ||
            GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr)
            return "<none>";
        std::string bytes(static_cast<size_t>(size), '\0');
        // Here size goes in as the room in the buffer and comes back as the flavour's length.
        GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, bytes.data());
        return bytes;
    }
    static void putScrap(ScrapFlavorType type, const std::string& bytes) {
        ClearCurrentScrap();
        // The reference is fetched after clearing, as clearing makes an earlier one stale.
        ScrapRef scrap = nullptr;
        GetCurrentScrap(&scrap);
        PutScrapFlavor(scrap, type, 0, static_cast<Size>(bytes.size()), bytes.data());
    }
};

// The é takes two bytes in UTF-8 and the single byte 8E on the scrap; the two kanji go from six
// bytes to four. The empty case expects a flavour that is present with no bytes. A trailing NUL
// would fail the exact comparison.
TEST_F(ClipboardTest, RoundTripsInTheFieldsScript) {
    struct Case {
        int32_t characterSet;
        std::string text, bytes;
    };
    const Case cases[] = {
        {0, "un caf\xC3\xA9", "un caf\x8E"},
        {1, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},
        {0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        useSet(c.characterSet);
        ASSERT_EQ(setClipboard(c.text), 0);
        EXPECT_EQ(scrapText(), c.bytes);
        EXPECT_EQ(getClipboard(), c.text);
    }
}

// Text put from a Japanese field reads in a Roman field as Mac Roman bytes.
TEST_F(ClipboardTest, ReadingConvertsFromTheReadingFieldsScript) {
    useSet(1);
    ASSERT_EQ(setClipboard("\xE6\x97\xA5\xE6\x9C\xAC"), 0);
    useSet(0);
    // The last byte, 7B, is the second half of a kanji in Shift-JIS but a plain brace in Mac
    // Roman.
    EXPECT_EQ(getClipboard(), "\xC3\xAC\xCB\x99\xC3\xB1{"); // 93 FA 96 7B: ì ˙ ñ {
}

TEST_F(ClipboardTest, WithoutTextTheClipboardReadsEmpty) {
    // The length is given because the first byte is zero, which would end a plain literal at once.
    putScrap(kScrapFlavorTypePicture, std::string("\x00\x0A", 2));
    EXPECT_EQ(getClipboard(), "");
    putScrap(kScrapFlavorTypeText, "");
    EXPECT_EQ(getClipboard(), "");
    ClearCurrentScrap();
    EXPECT_EQ(getClipboard(), "");
}

// With no memory for the text, SETCLIPBOARD changes nothing and raises nothing.
TEST_F(ClipboardTest, AFailedAllocationLeavesTheClipboard) {
    putScrap(kScrapFlavorTypeText, "kept");
    // Armed after putScrap, so that the failure is left for SETCLIPBOARD.
    toolbox::memory::FailNextNewPtr();
    EXPECT_EQ(setClipboard("new"), 0);
    EXPECT_EQ(scrapText(), "kept");
    // The same call now succeeds, which shows that the failure was used up by the first one.
    EXPECT_EQ(setClipboard("new"), 0);
    EXPECT_EQ(scrapText(), "new");
}

} // namespace
} // namespace scribl_test
