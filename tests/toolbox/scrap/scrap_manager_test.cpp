// Scrap Manager, headless: flavours with flags, missing flavours, stale references, and the
// conversions the system clipboard's text goes through.
#include <toolbox/scrap.h>

#include <gtest/gtest.h>

#include <string>

#include "scrap/system_clipboard.h"

namespace {

constexpr ScrapFlavorType kText = kScrapFlavorTypeText;
constexpr ScrapFlavorType kPicture = kScrapFlavorTypePicture;

// Asks for the reference anew on each call, because a clear makes earlier ones stale. The check is
// EXPECT because gtest's ASSERT macros work only in functions returning void.
ScrapRef Current() {
    ScrapRef scrap = nullptr;
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    return scrap;
}

// The bytes of a flavour, or the error reading them gave.
std::string Read(ScrapRef scrap, ScrapFlavorType type, OSStatus* status) {
    // Reads in two steps, the size first and then the data. In the second call size goes in as the
    // room available and comes back as the number of bytes copied.
    Size size = 0;
    *status = GetScrapFlavorSize(scrap, type, &size);
    // On an error the caller gets an empty string and tells it from an empty flavour by the
    // status.
    if (*status != noErr) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    *status = GetScrapFlavorData(scrap, type, &size, bytes.data());
    bytes.resize(static_cast<size_t>(size));
    return bytes;
}

TEST(Scrap, FlavoursKeepTheirBytesAndFlags) {
    // The current scrap is shared by the tests in this process, so each test that stores flavours
    // clears it first.
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap = Current();
    ASSERT_EQ(PutScrapFlavor(scrap, kText, kScrapFlavorMaskNone, 5, "hello"), noErr);
    // The zero byte in the middle shows that the given length decides how much is stored, not a
    // terminator.
    ASSERT_EQ(PutScrapFlavor(scrap, kPicture, kScrapFlavorMaskSenderOnly, 3, "\x01\x00\x02"), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, MakeFourCharCode("EMPT"), kScrapFlavorMaskTranslated, 0, nullptr), noErr);
    // The last case was never stored. Its expected flags are not compared, since flags mean
    // something only after noErr.
    struct Case {
        ScrapFlavorType type;
        OSStatus status;
        ScrapFlavorFlags flags;
        std::string bytes;
    };
    const Case cases[] = {
        {kText, noErr, kScrapFlavorMaskNone, "hello"},
        {kPicture, noErr, kScrapFlavorMaskSenderOnly, std::string("\x01\x00\x02", 3)},
        {MakeFourCharCode("EMPT"), noErr, kScrapFlavorMaskTranslated, ""},
        {MakeFourCharCode("utxt"), noTypeErr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Starts at a value that no case expects, so a call that succeeds without setting the
        // flags is noticed.
        ScrapFlavorFlags flags = 99;
        EXPECT_EQ(GetScrapFlavorFlags(Current(), c.type, &flags), c.status);
        if (c.status == noErr) {
            EXPECT_EQ(flags, c.flags);
        }
        OSStatus status = noErr;
        EXPECT_EQ(Read(Current(), c.type, &status), c.bytes);
        EXPECT_EQ(status, c.status);
    }
    // A flavour goes on a clipboard once.
    EXPECT_EQ(PutScrapFlavor(scrap, kText, 0, 1, "x"), duplicateScrapFlavorErr);
    // The refused second put must leave the first bytes in place.
    OSStatus status = noErr;
    EXPECT_EQ(Read(scrap, kText, &status), "hello");
}

TEST(Scrap, ReadingIntoLessRoomCopiesWhatFits) {
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ASSERT_EQ(PutScrapFlavor(Current(), kText, 0, 6, "abcdef"), noErr);
    // The dashes show where copying stops: with room for 4 of the 6 bytes, the last two stay
    // untouched and the call still answers noErr.
    char room[6] = {'-', '-', '-', '-', '-', '-'};
    Size size = 4;
    EXPECT_EQ(GetScrapFlavorData(Current(), kText, &size, room), noErr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::string(room, 6), "abcd--");
}

TEST(Scrap, ReferencesTakenBeforeAClearAreRefused) {
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    // Keeps a reference across the second clear. The flavour stored through it exists at first, so
    // the later refusals come from the stale reference and not from a missing flavour.
    ScrapRef before = Current();
    ASSERT_EQ(PutScrapFlavor(before, kText, 0, 2, "ab"), noErr);
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapFlavorFlags flags = 0;
    // Size and buffer are valid for reading two bytes, which leaves the reference as the only
    // reason to refuse.
    Size size = 2;
    char bytes[2];
    EXPECT_EQ(GetScrapFlavorFlags(before, kText, &flags), badScrapRefErr);
    EXPECT_EQ(GetScrapFlavorSize(before, kText, &size), badScrapRefErr);
    EXPECT_EQ(GetScrapFlavorData(before, kText, &size, bytes), badScrapRefErr);
    EXPECT_EQ(PutScrapFlavor(before, kText, 0, 2, "cd"), badScrapRefErr);
    EXPECT_EQ(GetScrapFlavorSize(nullptr, kText, &size), badScrapRefErr);
    // The new clipboard is empty and takes flavours.
    ScrapRef after = Current();
    EXPECT_NE(after, before);
    EXPECT_EQ(GetScrapFlavorSize(after, kText, &size), noTypeErr);
    EXPECT_EQ(PutScrapFlavor(after, kText, 0, 2, "cd"), noErr);
}

TEST(Scrap, BadArgumentsAreRefused) {
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap = Current();
    ASSERT_EQ(PutScrapFlavor(scrap, kText, 0, 2, "ab"), noErr);
    // A negative size is refused as the room offered by a reader. It is then set to 2, so that the
    // null buffer is the only fault in the next read.
    Size size = -1;
    char room[2];
    EXPECT_EQ(GetCurrentScrap(nullptr), paramErr);
    EXPECT_EQ(GetScrapFlavorFlags(scrap, kText, nullptr), paramErr);
    EXPECT_EQ(GetScrapFlavorSize(scrap, kText, nullptr), paramErr);
    EXPECT_EQ(GetScrapFlavorData(scrap, kText, nullptr, room), paramErr);
    EXPECT_EQ(GetScrapFlavorData(scrap, kText, &size, room), illegalScrapFlavorSizeErr);
    size = 2;
    EXPECT_EQ(GetScrapFlavorData(scrap, kText, &size, nullptr), nilScrapFlavorDataErr);
    EXPECT_EQ(PutScrapFlavor(scrap, kPicture, 0, -1, "x"), illegalScrapFlavorSizeErr);
    // Null data is refused only with a size above zero; an empty flavour may be stored with a null
    // pointer, as the first test does.
    EXPECT_EQ(PutScrapFlavor(scrap, kPicture, 0, 3, nullptr), nilScrapFlavorDataErr);
    // Neither refused put may leave a partly made picture flavour behind.
    EXPECT_EQ(GetScrapFlavorSize(scrap, kPicture, &size), noTypeErr);
}

// What the system clipboard's text goes through: script bytes to UTF-8 and back, '?' for
// what a script cannot express.
TEST(Scrap, ScriptConversions) {
    using toolbox::scrap::ScriptBytesToUtf8;
    using toolbox::scrap::Utf8ToScriptBytes;
    // Script 0 selects Mac Roman and script 1 Shift-JIS. The bytes are what utf8 turns into, with
    // '?' for each character the script lacks.
    struct Case {
        int script;
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {0, "caf\xC3\xA9", "caf\x8E"},                       // é is 0x8E in Mac Roman
        {0, "\xE6\x97\xA5x", "?x"},                          // 日 has no Mac Roman byte
        {1, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"}, // 日本 in Shift-JIS
        {1, "a\xC3\xA9", "a?"},                              // é has none in Shift-JIS
        {0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToScriptBytes(c.utf8, c.script), c.bytes);
        // A '?' marks a lost character, so only cases without one can be converted back to the
        // same text.
        if (c.bytes.find('?') == std::string::npos) {
            EXPECT_EQ(ScriptBytesToUtf8(c.bytes, c.script), c.utf8);
        }
    }
    // 0xFF never occurs in valid UTF-8; it becomes a single '?' and the b after it is kept. The
    // literal is split because b would otherwise be read as part of the hex escape.
    EXPECT_EQ(Utf8ToScriptBytes("a\xFF"
                                "b",
                                0),
              "a?b");                                        // malformed UTF-8
    // 0x93 opens a two-byte character, as in 93 FA above. On its own it becomes U+FFFD, which is
    // EF BF BD in UTF-8.
    EXPECT_EQ(ScriptBytesToUtf8("\x93", 1), "\xEF\xBF\xBD"); // a cut double-byte character
}

} // namespace
