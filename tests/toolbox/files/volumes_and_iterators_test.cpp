// Volumes and their file-system identifiers, catalog iterators over a folder, and alias
// files (symbolic links) resolved to their targets.
#include "../resources/resource_fixture.h"

#include <toolbox/files.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using resource_test::ScratchFolder;
namespace fs = std::filesystem;

FSRef RefOf(const std::string& path) {
    FSRef ref{};
    EXPECT_EQ(toolbox::files::MakeRefOfItem(path, ref), noErr) << path;
    return ref;
}

// A failed lookup is recorded but does not stop the test, so the caller goes on with whatever text
// is in path.
std::string PathOf(const FSRef& ref) {
    std::string path;
    EXPECT_EQ(toolbox::files::PathFromRef(ref, path), noErr);
    return path;
}

// The volume of the item at path and that volume's file-system identifier.
std::pair<FSVolumeRefNum, UInt16> VolumeOf(const std::string& path) {
    FSRef ref = RefOf(path);
    FSCatalogInfo info;
    // Only the volume is asked for, so info.volume is the one field that may be read afterwards.
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr), noErr);
    FSVolumeInfo volume;
    // Index 0 selects the volume by its reference number, and kFSVolInfoFSInfo asks for the fields
    // that include filesystemID.
    EXPECT_EQ(FSGetVolumeInfo(info.volume, 0, nullptr, kFSVolInfoFSInfo, &volume, nullptr, nullptr), noErr);
    return {info.volume, volume.filesystemID};
}

TEST(Volumes, ItemsOfOneFileSystemShareAVolumeAndStandInsAreVolumesOfTheirOwn) {
    ScratchFolder folder;
    const std::string file = folder.Write("a.txt", "a");
    const std::string disc = folder.Write("disc/inner/b.txt", "b");
    const auto [fileVolume, fileID] = VolumeOf(file);
    EXPECT_EQ(VolumeOf(folder.PathOf("disc")).first, fileVolume);
    ASSERT_EQ(fs::canonical(folder.PathOf("disc")).string(), folder.PathOf("disc"))
        << "the fixture's paths are canonical";
    EXPECT_EQ(fileID, 0) << "a temporary folder is no CD-ROM";

    // From here until EndVolumeStandIns the folder counts as a volume root. The file two levels
    // below it must report the new volume too, not just the folder itself.
    ASSERT_EQ(toolbox::files::StandInVolume(folder.PathOf("disc"), kFSIDISO9660), noErr);
    const auto [discVolume, discID] = VolumeOf(disc);
    EXPECT_NE(discVolume, fileVolume);
    EXPECT_EQ(discID, kFSIDISO9660);
    EXPECT_EQ(VolumeOf(folder.PathOf("disc")).first, discVolume);
    EXPECT_EQ(VolumeOf(file).first, fileVolume) << "the folder beside is not on the stand-in";
    toolbox::files::EndVolumeStandIns();
    EXPECT_EQ(VolumeOf(disc).first, fileVolume);
    FSVolumeInfo info;
    EXPECT_EQ(FSGetVolumeInfo(discVolume, 0, nullptr, kFSVolInfoFSInfo, &info, nullptr, nullptr), nsvErr);

    EXPECT_EQ(toolbox::files::StandInVolume(folder.PathOf("missing"), kFSIDISO9660), fnfErr);
    // Neither zero nor an unassigned number may fall back to some default volume when the index is
    // 0.
    EXPECT_EQ(FSGetVolumeInfo(0, 0, nullptr, kFSVolInfoFSInfo, &info, nullptr, nullptr), nsvErr);
    EXPECT_EQ(FSGetVolumeInfo(0x7FFF, 0, nullptr, kFSVolInfoFSInfo, &info, nullptr, nullptr), nsvErr);
}

TEST(CatalogIterator, ListsTheDirectContentsOnceThenEnds) {
    ScratchFolder folder;
    folder.Write("one.qp", "1");
    folder.Write("two.txt", "2");
    folder.Write("sub/three.xp", "3");
    fs::create_symlink(folder.PathOf("one.qp"), folder.PathOf("link.qp"));
    FSRef container{};
    // The container is reached through "sub/..", yet the expected paths below have no such detour,
    // so the listed items must come back with a normalised path.
    ASSERT_EQ(toolbox::files::MakeRefFromPath(folder.PathOf("sub") + "/..", container), noErr);
    FSIterator iterator = nullptr;
    // A flat iteration stays in the folder: "sub" is listed, but "sub/three.xp" inside it must not
    // be.
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &iterator), noErr);
    std::set<std::string> seen;
    // One item is requested per call. The end comes as a call of its own with a count of 0, so
    // four items take five calls.
    for (;;) {
        ItemCount count = 0;
        FSRef item;
        HFSUniStr255 name;
        OSErr status = FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, kFSCatInfoNone, nullptr, &item,
                                            nullptr, &name);
        if (status == errFSNoMoreItems) {
            EXPECT_EQ(count, 0u);
            break;
        }
        ASSERT_EQ(status, noErr);
        ASSERT_EQ(count, 1u);
        const std::string path = PathOf(item);
        // Each UTF-16 unit is narrowed to one char, which works here because these names are all
        // ASCII.
        EXPECT_EQ(std::string(name.unicode, name.unicode + name.length), fs::path(path).filename().string());
        // insert reports false in second for a path already seen, which catches an item listed
        // twice.
        EXPECT_TRUE(seen.insert(path).second) << path;
    }
    // The link is listed as itself, not as its target.
    const std::set<std::string> expected{folder.PathOf("one.qp"), folder.PathOf("two.txt"),
                                         folder.PathOf("sub"), folder.PathOf("link.qp")};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(FSCloseIterator(iterator), noErr);
    EXPECT_EQ(FSCloseIterator(iterator), errFSBadIterator);
    // The count starts at 5 so that the 0 checked below can only come from the failed call writing
    // it.
    ItemCount count = 5;
    EXPECT_EQ(FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, kFSCatInfoNone, nullptr, nullptr, nullptr,
                                   nullptr),
              errFSBadIterator);
    EXPECT_EQ(count, 0u);

    FSRef file = RefOf(folder.PathOf("two.txt"));
    // A file has no contents to iterate, so opening it fails with dirNFErr.
    EXPECT_EQ(FSOpenIterator(&file, kFSIterateFlat, &iterator), dirNFErr);
}

// Names are listed as UTF-16. A byte that is not part of valid UTF-8 is its Latin-1
// character on its own, and never takes the bytes behind it along.
TEST(CatalogIterator, NamesAreUtf16WithStrayBytesAsLatin1) {
    // The bytes are the name on disk and name is the expected UTF-16. In "a\xC3(b" the lead byte
    // C3 has no continuation, so it becomes U+00C3 and the "(" survives. The character above
    // U+FFFF takes two units, which makes that name 5 units long with its ".qp".
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string name;
    } cases[] = {
        {"ASCII", "plain.txt", u"plain.txt"},
        {"two-byte character", "caf\xC3\xA9", u"caf\u00E9"},
        {"character above U+FFFF", "\xF0\x9F\x98\x80.qp", u"\U0001F600.qp"},
        {"lead byte without its continuation", "a\xC3(b", u"a\u00C3(b"},
        {"overlong slash", "\xC0\xAF", u"\u00C0\u00AF"},
        {"encoded surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u0080"},
        {"sequence cut by the end", "x\xE2\x82", u"x\u00E2\u0082"},
        {"lead byte above F4", "\xF8\x88\x80\x80\x80", u"\u00F8\u0088\u0080\u0080\u0080"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case holds just one file, so the single item requested must be the
        // one under test.
        ScratchFolder folder;
        folder.Write(c.bytes, "x");
        FSRef container{};
        ASSERT_EQ(toolbox::files::MakeRefFromPath(folder.PathOf("."), container), noErr) << c.what;
        FSIterator iterator = nullptr;
        ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &iterator), noErr) << c.what;
        ItemCount count = 0;
        HFSUniStr255 name;
        EXPECT_EQ(FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, kFSCatInfoNone, nullptr, nullptr,
                                       nullptr, &name),
                  noErr)
            << c.what;
        ASSERT_EQ(count, 1u) << c.what;
        // The name is built from its length, not from a terminator.
        EXPECT_EQ(std::u16string(name.unicode, name.unicode + name.length), c.name) << c.what;
        EXPECT_EQ(FSCloseIterator(iterator), noErr);
    }
}

TEST(AliasFiles, LinksResolveToTheEndOfTheirChain) {
    ScratchFolder folder;
    const std::string target = folder.Write("real/Show.qp", "show");
    fs::create_directories(folder.PathOf("dir"));
    fs::create_symlink(target, folder.PathOf("first.qp"));
    fs::create_symlink(folder.PathOf("first.qp"), folder.PathOf("second.qp"));
    fs::create_symlink(folder.PathOf("dir"), folder.PathOf("dirlink"));
    // Creating a symbolic link does not require its target to exist, which allows the broken link
    // here and lets loop1 point to loop2 before that is made.
    fs::create_symlink(folder.PathOf("nothing"), folder.PathOf("broken.qp"));
    fs::create_symlink(folder.PathOf("loop2"), folder.PathOf("loop1"));
    fs::create_symlink(folder.PathOf("loop1"), folder.PathOf("loop2"));
    struct Case {
        const char* name;
        // With chains false just one link is followed: second.qp then yields first.qp, itself
        // still a link, instead of the real file.
        bool chains;
        OSErr result;
        std::string resolved;
        bool folder;
        bool aliased;
    };
    const Case cases[] = {
        {"real/Show.qp", true, noErr, target, false, false},
        {"first.qp", true, noErr, target, false, true},
        {"second.qp", true, noErr, target, false, true},
        {"second.qp", false, noErr, folder.PathOf("first.qp"), false, true},
        {"dirlink", true, noErr, folder.PathOf("dir"), true, true},
        {"broken.qp", true, fnfErr, "", false, false},
        {"loop1", true, fnfErr, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference must denote the link itself. If it followed the link, broken.qp could not
        // get one and first.qp would not report an alias. It is made anew per case because
        // resolving overwrites it.
        FSRef ref = RefOf(folder.PathOf(c.name));
        Boolean isFolder = false, wasAliased = false;
        ASSERT_EQ(FSResolveAliasFile(&ref, c.chains, &isFolder, &wasAliased), c.result);
        // After an expected failure the outputs are not examined, so the last three columns of
        // those rows have no effect.
        if (c.result != noErr) continue;
        EXPECT_EQ(PathOf(ref), c.resolved);
        EXPECT_EQ(bool(isFolder), c.folder);
        EXPECT_EQ(bool(wasAliased), c.aliased);
    }
}

} // namespace
