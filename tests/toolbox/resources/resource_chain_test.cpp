// Opening resource files, the search chain, handles and string list look-ups.
#include "resource_fixture.h"

#include <toolbox/memory.h>
#include <toolbox/resources.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using resource_test::Hex;
using resource_test::ScratchFolder;

// The application's resources: error texts and their range table, as the hosts use them.
constexpr const char* kApplicationResources = R"(# host resources
resource 'STR#' 9000 "Kernel errors"
    string "Errors were reported"
    string "Run-time failure"
end

resource 'STR#' 10000 "System errors"
    string "Unknown error"
    string "File not found"
    string "Out of memory"
end

resource 'QERR' 10000
    range -43 -43 2
    range 12 12 3
    range -200 -100 2
end

resource 'STR#' 8000
    string "Application version"
end
)";

// A plug-in's resources, opened after the application's: shadows one list.
constexpr const char* kPluginResources = R"(
resource 'STR#' 8000
    string "Plug-in version"
end
resource 'STR#' 180
    string "Value must be a number"
end
)";

// Reads item index of list id as text.
std::string Item(SInt16 id, SInt16 index) {
    // Room for the longest Pascal string: one length byte and up to 255 characters.
    std::array<unsigned char, 256> text;
    // The filler makes an untouched buffer visible: its length byte would read 0xEE, or 238
    // characters, so an empty result means GetIndString really wrote a zero length.
    text.fill(0xEE);
    GetIndString(text, id, index);
    return std::string(reinterpret_cast<const char*>(&text[1]), text[0]);
}

// The bytes of a handle.
std::vector<unsigned char> BytesOf(Handle handle) {
    // A failed look-up compares as no bytes at all instead of dereferencing null.
    if (!handle) return {};
    Size size = GetHandleSize(handle);
    return std::vector<unsigned char>(reinterpret_cast<unsigned char*>(*handle),
                                      reinterpret_cast<unsigned char*>(*handle) + size);
}

// Opens the application's and the plug-in's files and closes them again.
class ResourceChainTest : public testing::Test {
  protected:
    // The order matters: the file opened last becomes the current one, so the plug-in's lists are
    // found before the application's.
    void SetUp() override {
        application_ = OpenResFile(folder_.Write("Player.resources", kApplicationResources));
        ASSERT_NE(application_, kResFileNotOpened) << ResErrorMessage();
        plugin_ = OpenResFile(folder_.Write("modules/Chime.resources", kPluginResources));
        ASSERT_NE(plugin_, kResFileNotOpened) << ResErrorMessage();
    }
    // Closes the newer file first. Tests that close plugin_ themselves reopen it and store the new
    // number, so that this closes an open file.
    void TearDown() override {
        CloseResFile(plugin_);
        CloseResFile(application_);
    }

    ScratchFolder folder_;
    ResFileRefNum application_ = kResFileNotOpened;
    ResFileRefNum plugin_ = kResFileNotOpened;
};

TEST_F(ResourceChainTest, ErrorRangeTableReadsBackExactly) {
    Handle table = GetResource(kErrorRangeResourceType, 10000);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(ResError(), noErr);
    // Each range is three big-endian 16-bit words, first, last and string index, with no count in
    // front. For example -43 is FFD5, -200 is FF38 and -100 is FF9C, 18 bytes in all.
    EXPECT_EQ(BytesOf(table), Hex("FFD5 FFD5 0002  000C 000C 0003  FF38 FF9C 0002"));
}

TEST_F(ResourceChainTest, StringListReadsBackExactly) {
    Handle list = GetResource(kStringListResourceType, 9000);
    ASSERT_NE(list, nullptr);
    using namespace std::literals;
    // A 16-bit count of 2, then each string behind its length byte: 0x14 is 20 and 0x10 is 16. The
    // sv suffix keeps the leading zero byte, which would end a plain C string, and the literal is
    // split after \x14 because the E that follows would be read as another hex digit.
    EXPECT_EQ(BytesOf(list), resource_test::Bytes("\x00\x02\x14"
                                                  "Errors were reported\x10Run-time failure"sv));
}

struct ItemCase {
    SInt16 list;
    SInt16 index;
    const char* expected;
};

TEST_F(ResourceChainTest, IndexedStringsCountFromOneAndAreEmptyOutOfRange) {
    // List 9000 has two items, so 3 is the first index past its end and 32767 the largest an
    // SInt16 can ask for.
    const ItemCase cases[] = {
        {9000, 1, "Errors were reported"},
        {9000, 2, "Run-time failure"},
        {9000, 3, ""},
        {9000, 0, ""},
        {9000, -1, ""},
        {9000, 32767, ""},
        {10000, 3, "Out of memory"},
        {8000, 1, "Plug-in version"}, // the newer file shadows the older one
        {180, 1, "Value must be a number"},
        {4242, 1, ""}, // no such list
    };
    for (const ItemCase& item : cases)
        EXPECT_EQ(Item(item.list, item.index), item.expected)
            << "list " << item.list << " item " << item.index;
}

TEST_F(ResourceChainTest, MissingListSetsResNotFoundAndEmptiesTheString) {
    EXPECT_EQ(Item(4242, 1), "");
    EXPECT_EQ(ResError(), resNotFound);
    // A successful read has to clear the resNotFound left by the one before, or callers would see
    // a stale error.
    EXPECT_EQ(Item(9000, 1), "Errors were reported");
    EXPECT_EQ(ResError(), noErr);
}

TEST_F(ResourceChainTest, SearchStartsAtTheCurrentFileAndWalksToOlderOnes) {
    EXPECT_EQ(CurResFile(), plugin_);
    EXPECT_NE(GetResource(kStringListResourceType, 9000), nullptr);  // found in the older file
    EXPECT_EQ(Get1Resource(kStringListResourceType, 9000), nullptr); // not in the current one
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_NE(Get1Resource(kStringListResourceType, 180), nullptr);

    // Moves the start of the search to the older file. List 8000 now resolves to the application's
    // copy, and list 180, which only the plug-in has, can no longer be found.
    UseResFile(application_);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), application_);
    EXPECT_EQ(Item(8000, 1), "Application version");
    EXPECT_EQ(GetResource(kStringListResourceType, 180), nullptr); // newer files are not searched
    EXPECT_NE(Get1Resource(kErrorRangeResourceType, 10000), nullptr);
}

TEST_F(ResourceChainTest, HandlesAreSharedUntilReleased) {
    // Asking twice gives the same handle, not two copies, so releasing it once invalidates both
    // first and second.
    Handle first = GetResource(kStringListResourceType, 10000);
    Handle second = GetResource(kStringListResourceType, 10000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    LoadResource(first);
    EXPECT_EQ(ResError(), noErr);

    ReleaseResource(first);
    EXPECT_EQ(ResError(), noErr);
    // The new handle is not compared with the old one, since the freed address may be used again;
    // its content is checked instead.
    Handle again = GetResource(kStringListResourceType, 10000);
    ASSERT_NE(again, nullptr);
    // Byte 1 is the low byte of the big-endian string count, and list 10000 has three strings.
    EXPECT_EQ(BytesOf(again)[1], 3); // a fresh, complete copy
    ReleaseResource(again);
}

TEST_F(ResourceChainTest, DetachedHandleBelongsToTheCaller) {
    Handle detached = GetResource(kStringListResourceType, 8000);
    ASSERT_NE(detached, nullptr);
    DetachResource(detached);
    EXPECT_EQ(ResError(), noErr);
    // LoadResource serves as a probe here: it reports resNotFound because the handle is no longer
    // tied to a file.
    LoadResource(detached);
    EXPECT_EQ(ResError(), resNotFound);
    ReleaseResource(detached); // no longer a resource: refused, not disposed
    EXPECT_EQ(ResError(), resNotFound);

    // With its handle detached, the resource is loaded anew. The detached one is still allocated,
    // so the two addresses cannot coincide.
    Handle fresh = GetResource(kStringListResourceType, 8000);
    EXPECT_NE(fresh, detached);
    CloseResFile(plugin_); // disposes fresh, must leave detached alone
    plugin_ = OpenResFile(folder_.PathOf("modules/Chime.resources"));
    // A 2-byte count, one length byte and the 15 characters of "Plug-in version". Reading the size
    // after the close shows that the handle survived it.
    EXPECT_EQ(GetHandleSize(detached), 2 + 1 + 15);
    EXPECT_EQ(MemError(), noErr);
    DisposeHandle(detached);
}

TEST_F(ResourceChainTest, HandleDisposedBehindOurBackIsMadeAgain) {
    Handle handle = GetResource(kStringListResourceType, 180);
    ASSERT_NE(handle, nullptr);
    // Bypasses ReleaseResource, so the next look-up has to notice that the handle it gave out is
    // gone rather than return it again.
    DisposeHandle(handle);
    Handle again = GetResource(kStringListResourceType, 180);
    ASSERT_NE(again, nullptr);
    // A 2-byte count, one length byte and the 22 characters of "Value must be a number".
    EXPECT_EQ(GetHandleSize(again), 2 + 1 + 22);
}

TEST_F(ResourceChainTest, ResourceInfoNamesTypeIdAndName) {
    Handle handle = GetResource(kStringListResourceType, 10000);
    SInt16 id = 0;
    ResType type = 0;
    std::array<unsigned char, 256> name{};
    GetResInfo(handle, &id, &type, name);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(id, 10000);
    EXPECT_EQ(type, kStringListResourceType);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&name[1]), name[0]), "System errors");

    // A plain memory handle that came from no resource file. The name still holds "System errors"
    // from the call above, so the zero length shows that a refused call empties it.
    Handle foreign = NewHandle(4);
    GetResInfo(foreign, &id, &type, name);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(name[0], 0);
    DisposeHandle(foreign);
}

TEST_F(ResourceChainTest, ClosingTheCurrentFileMakesTheNewestRemainingOneCurrent) {
    CloseResFile(plugin_);
    EXPECT_EQ(CurResFile(), application_);
    EXPECT_EQ(Item(8000, 1), "Application version");
    // Reopening makes the plug-in current again and gives TearDown a valid number to close.
    plugin_ = OpenResFile(folder_.PathOf("modules/Chime.resources"));
    EXPECT_EQ(CurResFile(), plugin_);
}

TEST_F(ResourceChainTest, OpeningAnOpenPathMakesItCurrentAgain) {
    // An already open path answers its existing number instead of opening a second copy, so the
    // single close in TearDown is enough. It also becomes current although the plug-in was opened
    // later.
    ResFileRefNum again = OpenResFile(folder_.PathOf("Player.resources"));
    EXPECT_EQ(again, application_);
    EXPECT_EQ(CurResFile(), application_);
    EXPECT_EQ(GetResFilePath(application_), folder_.PathOf("Player.resources"));
}

TEST_F(ResourceChainTest, UnknownReferenceNumbersAreRefused) {
    // A number that no open file has. Besides setting the error, the refused call must leave the
    // current file as it was.
    UseResFile(31000);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), plugin_);
    CloseResFile(31000);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(GetResFilePath(31000), "");
    EXPECT_EQ(ResError(), resFNotFound);
}

TEST(ResourceFileTest, MissingFileIsResFNotFoundWithItsPath) {
    ScratchFolder folder;
    std::string path = folder.PathOf("Nothing.resources");
    EXPECT_EQ(OpenResFile(path), kResFileNotOpened);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_NE(ResErrorMessage().find(path), std::string::npos) << ResErrorMessage();
    // An empty path is reported in the same way as a missing file.
    EXPECT_EQ(OpenResFile(""), kResFileNotOpened);
    EXPECT_EQ(ResError(), resFNotFound);
}

TEST(ResourceFileTest, MalformedFileIsMapReadErrWithFileAndLine) {
    ScratchFolder folder;
    std::string path =
        folder.Write("Bad.resources", "resource 'STR#' 1\n  string \"ok\"\n  strng \"typo\"\nend\n");
    // One bad field refuses the whole file, even though the string on the line before it is valid.
    EXPECT_EQ(OpenResFile(path), kResFileNotOpened);
    EXPECT_EQ(ResError(), mapReadErr);
    EXPECT_EQ(ResErrorMessage(), path + ":3: unknown field 'strng' in a 'STR#' resource");
    EXPECT_EQ(CurResFile(), kResFileNotOpened); // nothing was opened
}

TEST(ResourceFileTest, FolderIsNotAResourceFile) {
    ScratchFolder folder;
    // Writing sub/x creates sub as a folder. The path therefore exists, and the error is
    // mapReadErr rather than the resFNotFound of a missing path.
    folder.Write("sub/x", "");
    EXPECT_EQ(OpenResFile(folder.PathOf("sub")), kResFileNotOpened);
    EXPECT_EQ(ResError(), mapReadErr);
}

TEST(ResourceFileTest, NoFileOpenFindsNothing) {
    // Holds only if tests that ran earlier in the same process closed their files, because the
    // search chain outlives a single test.
    EXPECT_EQ(CurResFile(), kResFileNotOpened);
    EXPECT_EQ(GetResource(kStringListResourceType, 1), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Get1Resource(kStringListResourceType, 1), nullptr);
}

} // namespace
