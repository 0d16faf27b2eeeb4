// File Manager catalog calls: names, look-ups, creation, deletion, catalog information
// and the preferences folder.
#include "../resources/resource_fixture.h"

#include <toolbox/files.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using resource_test::ScratchFolder;
namespace fs = std::filesystem;

// UTF-16 units of an ASCII text.
std::u16string Units(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// A failure is recorded but doesn't stop the test, so the caller may then go on with an unusable
// ref. The path has to exist.
FSRef RefOf(const std::string& path) {
    FSRef ref{};
    EXPECT_EQ(toolbox::files::MakeRefFromPath(path, ref), noErr) << path;
    return ref;
}

std::string PathOf(const FSRef& ref) {
    std::string path;
    EXPECT_EQ(toolbox::files::PathFromRef(ref, path), noErr);
    return path;
}

// Resolves links and dot parts, so that expected paths compare equal even if the scratch folder is
// reached through a link. It throws if the item doesn't exist.
std::string Canonical(const std::string& path) {
    return fs::canonical(path).string();
}

// Looks name up in folder; the status and, on success, the path found.
OSErr LookUp(const std::string& folder, std::u16string_view name, std::string* found = nullptr) {
    FSRef parent = RefOf(folder), item{};
    OSErr status =
        FSMakeFSRefUnicode(&parent, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, &item);
    // found is written only on success, so after a failed look-up it still holds the earlier path.
    if (status == noErr && found) *found = PathOf(item);
    return status;
}

// Sets an environment variable for a scope.
class EnvironmentScope {
  public:
    EnvironmentScope(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied because the setenv below may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) saved_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    // A variable that was unset before is unset again, not left as an empty text.
    ~EnvironmentScope() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

  private:
    // Only the pointer is kept, so the name must outlive the scope; the callers pass literals.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(Catalog, NamesOfOneItemOnly) {
    struct Case {
        std::u16string name;
        OSStatus status;
        std::string text;
    };
    // Accepted names come out as UTF-8: U+1F600 is two UTF-16 units and becomes four bytes.
    // Refused are empty and dot names, a slash, a zero unit, and a surrogate without its partner.
    // The length limit lies between 255 and 256 units. The name with a zero needs its explicit
    // length of 3, or the literal would end after the a.
    const Case cases[] = {
        {u"clip.mov", noErr, "clip.mov"},
        {u"caf\u00e9", noErr, "caf\xc3\xa9"},
        {u"\U0001F600", noErr, "\xf0\x9f\x98\x80"},
        {u".hidden", noErr, ".hidden"},
        {u"", bdNamErr, ""},
        {u".", bdNamErr, ""},
        {u"..", bdNamErr, ""},
        {u"a/b", bdNamErr, ""},
        {std::u16string(u"a\0b", 3), bdNamErr, ""},
        {u"x\xD800", bdNamErr, ""},
        {u"\xDC00x", bdNamErr, ""},
        {std::u16string(255, u'n'), noErr, std::string(255, 'n')},
        {std::u16string(256, u'n'), bdNamErr, ""},
    };
    for (const Case& test : cases) {
        // The marker shows that a refused name leaves the output text alone.
        std::string text = "untouched";
        std::span<const UniChar> name(reinterpret_cast<const UniChar*>(test.name.data()), test.name.size());
        EXPECT_EQ(toolbox::files::NameFromUnicode(name, text), test.status) << test.text;
        EXPECT_EQ(text, test.status == noErr ? test.text : "untouched");
    }
}

TEST(Catalog, LookUpFindsTheItemItselfNeverALinksTarget) {
    ScratchFolder folder;
    std::string file = folder.Write("media/clip.mov", "x");
    fs::create_symlink(file, folder.PathOf("media/link.mov"));
    std::string media = folder.PathOf("media");
    std::string found;
    EXPECT_EQ(LookUp(media, u"clip.mov", &found), noErr);
    EXPECT_EQ(found, Canonical(file));
    EXPECT_EQ(LookUp(media, u"link.mov", &found), noErr);
    // The expected path is built from the folder plus the name, because Canonical on the link
    // itself would give clip.mov.
    EXPECT_EQ(found, Canonical(media) + "/link.mov");
    EXPECT_EQ(LookUp(media, u"missing", &found), fnfErr);
    // A name with a slash is refused as a bad name and isn't walked as a path.
    EXPECT_EQ(LookUp(media, u"../clip.mov"), bdNamErr);
    // Here the parent is a file, which gives a different error from a missing item.
    EXPECT_EQ(LookUp(file, u"inside"), dirNFErr);
    // A dangling link is an item too.
    fs::create_symlink(folder.PathOf("gone"), folder.PathOf("media/dangling"));
    EXPECT_EQ(LookUp(media, u"dangling", &found), noErr);
}

TEST(Catalog, CreateFoldersAndFilesByName) {
    ScratchFolder folder;
    std::string root = Canonical(folder.PathOf(""));
    FSRef parent = RefOf(root), made{};
    std::u16string name = Units("New");
    UInt32 nodeID = 0;
    ASSERT_EQ(FSCreateDirectoryUnicode(&parent, name.size(), reinterpret_cast<const UniChar*>(name.data()),
                                       &made, &nodeID),
              noErr);
    struct stat status;
    ASSERT_EQ(stat((root + "/New").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The node ID is the inode number cut to 32 bits, so the expected value is cut the same way.
    EXPECT_EQ(nodeID, static_cast<UInt32>(status.st_ino));
    EXPECT_EQ(PathOf(made), root + "/New");
    // The same name a second time is a duplicate; this call also shows that both outputs may be
    // null.
    EXPECT_EQ(FSCreateDirectoryUnicode(&parent, name.size(), reinterpret_cast<const UniChar*>(name.data()),
                                       nullptr, nullptr),
              dupFNErr);

    std::u16string file = Units("data.bin");
    ASSERT_EQ(FSCreateFileUnicode(&parent, file.size(), reinterpret_cast<const UniChar*>(file.data()), &made),
              noErr);
    EXPECT_EQ(fs::file_size(root + "/data.bin"), 0u);
    // An existing file, or a link of that name, is neither opened nor replaced.
    folder.Write("kept.txt", "keep");
    fs::create_symlink(root + "/kept.txt", root + "/link.txt");
    for (std::u16string taken : {std::u16string(u"kept.txt"), std::u16string(u"link.txt")})
        EXPECT_EQ(FSCreateFileUnicode(&parent, taken.size(), reinterpret_cast<const UniChar*>(taken.data()),
                                      nullptr),
                  dupFNErr);
    // Still the four bytes of "keep", so neither the direct attempt nor the one through the link
    // truncated the file.
    EXPECT_EQ(fs::file_size(root + "/kept.txt"), 4u);
    std::u16string bad = u"a/b";
    EXPECT_EQ(FSCreateFileUnicode(&parent, bad.size(), reinterpret_cast<const UniChar*>(bad.data()), nullptr),
              bdNamErr);
}

TEST(Catalog, InformationDescribesTheItemAndItsFolder) {
    ScratchFolder folder;
    std::string root = Canonical(folder.PathOf(""));
    folder.Write("dir/file.txt", "x");
    fs::create_symlink(root + "/dir", root + "/dirlink");
    struct Case {
        std::string path;
        UInt16 flags;
    };
    // The link to a folder expects no directory flag, as the information is about the link and not
    // about what it points to.
    const Case cases[] = {
        {root + "/dir", kFSNodeIsDirectoryMask}, {root + "/dir/file.txt", 0}, {root + "/dirlink", 0}};
    for (const Case& test : cases) {
        FSRef ref{}, parent{};
        // MakeRefOfItem is used so that the ref for dirlink names the link, which matches the
        // lstat below.
        ASSERT_EQ(toolbox::files::MakeRefOfItem(test.path, ref), noErr);
        FSCatalogInfo info;
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoParentDirID,
                                   &info, &parent),
                  noErr);
        struct stat item, holder;
        lstat(test.path.c_str(), &item);
        // Everything before the last slash is the holding folder: root/dir/file.txt gives
        // root/dir.
        std::string folderPath = test.path.substr(0, test.path.rfind('/'));
        stat(folderPath.c_str(), &holder);
        EXPECT_EQ(info.nodeFlags, test.flags) << test.path;
        EXPECT_EQ(info.nodeID, static_cast<UInt32>(item.st_ino)) << test.path;
        EXPECT_EQ(info.parentDirID, static_cast<UInt32>(holder.st_ino)) << test.path;
        EXPECT_EQ(PathOf(parent), folderPath);
    }
    // The root has no folder above it and is reported as its own parent. Asking for no information
    // allows a null info pointer.
    FSRef rootRef = RefOf("/"), parent{};
    ASSERT_EQ(FSGetCatalogInfo(&rootRef, kFSCatInfoNone, nullptr, &parent), noErr);
    EXPECT_EQ(PathOf(parent), "/");
}

TEST(Catalog, DeleteRemovesFilesLinksAndEmptyFoldersOnly) {
    ScratchFolder folder;
    std::string root = Canonical(folder.PathOf(""));
    folder.Write("target.txt", "x");
    folder.Write("full/inner.txt", "x");
    fs::create_directory(root + "/empty");
    fs::create_symlink(root + "/target.txt", root + "/link");
    // If no ref can be made, that status is returned in place of a deletion result, so the
    // expectations below see it too.
    auto remove = [](const std::string& path) {
        FSRef ref{};
        OSStatus status = toolbox::files::MakeRefOfItem(path, ref);
        return status == noErr ? FSDeleteObject(&ref) : status;
    };
    // The link goes while its target still exists; otherwise the next check couldn't show that
    // only the link was removed.
    EXPECT_EQ(remove(root + "/link"), noErr);
    EXPECT_TRUE(fs::exists(root + "/target.txt")) << "the link's target stays";
    // symlink_status looks at the link itself, whereas a check that follows links would report on
    // the target.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(root + "/link")));
    EXPECT_EQ(remove(root + "/empty"), noErr);
    EXPECT_EQ(remove(root + "/full"), fBsyErr);
    EXPECT_TRUE(fs::exists(root + "/full/inner.txt"));
    EXPECT_EQ(remove(root + "/target.txt"), noErr);
    EXPECT_FALSE(fs::exists(root + "/target.txt"));

    // The ref is made while the file exists and the file is then removed behind its back, so the
    // deletion fails as not found.
    FSRef stale = RefOf(root + "/full/inner.txt");
    fs::remove(root + "/full/inner.txt");
    EXPECT_EQ(FSDeleteObject(&stale), fnfErr);
    // A ref that was never filled in is rejected as malformed, unlike the stale one above, which
    // is well formed but finds nothing.
    FSRef forged{};
    EXPECT_EQ(FSDeleteObject(&forged), errFSBadFSRef);
    EXPECT_EQ(FNNotify(&forged, kFNDirectoryModifiedMessage, 0), errFSBadFSRef);
    FSRef live = RefOf(root);
    EXPECT_EQ(FNNotify(&live, kFNDirectoryModifiedMessage, 0), noErr);
}

TEST(Catalog, PreferencesFolderFollowsTheBaseDirectoryRules) {
    ScratchFolder folder;
    std::string root = Canonical(folder.PathOf(""));
    // HOME stays replaced for the whole test, so the fallback path lands in the scratch folder and
    // not in the user's own.
    EnvironmentScope home("HOME", root + "/home");
    struct Case {
        std::optional<std::string> configHome;
        std::string expected;
    };
    // An absolute XDG_CONFIG_HOME is used, with a trailing slash dropped. A relative or unset one
    // falls back to .config under HOME. Neither root/config nor root/home exists at first, so
    // creation has to make the missing parents as well.
    const Case cases[] = {{root + "/config/deep", root + "/config/deep"},
                          {std::string("relative/ignored"), root + "/home/.config"},
                          {std::nullopt, root + "/home/.config"},
                          {root + "/slash/", root + "/slash"}};
    for (const Case& test : cases) {
        EnvironmentScope config("XDG_CONFIG_HOME", test.configHome);
        FSRef found{};
        // Without permission to create, a missing folder is an error. This also confirms that the
        // case starts without the folder.
        EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &found), fnfErr);
        ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &found), noErr);
        EXPECT_EQ(PathOf(found), test.expected);
        struct stat status;
        ASSERT_EQ(stat(test.expected.c_str(), &status), 0);
        // The mask keeps the permission bits only: the new folder is open to its owner and to
        // nobody else.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        // The second and third cases share root/home/.config, so without this removal the third
        // would find it already there and fail its first check.
        fs::remove_all(test.expected);
    }
    FSRef found{};
    // Permission to create doesn't help with this folder type; it is reported as not found.
    EXPECT_EQ(FSFindFolder(kUserDomain, MakeFourCharCode("trsh"), kCreateFolder, &found), fnfErr);
    folder.Write("blocked", "a file where the folder goes");
    // The configured path is taken by a regular file, so the folder can't be made there and the
    // call reports a missing directory. This scope ends before home does, and each restores its
    // own variable.
    EnvironmentScope config("XDG_CONFIG_HOME", root + "/blocked");
    EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &found), dirNFErr);
}

} // namespace
