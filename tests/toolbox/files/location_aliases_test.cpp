// File locations from references (FSGetCatalogInfo with a location) and aliases made
// from locations (NewAlias), resolved back to the item.
#include <toolbox/file_locations.h>
#include <toolbox/files.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class LocationAliases : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, which
        // afterwards holds the real name.
        std::string pattern = (fs::temp_directory_path() / "location-aliases-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Paths that come back from the toolbox have links resolved, so the folder must be
        // canonical as well for the comparisons to hold.
        folder = fs::canonical(pattern);
        // The unnamed stream is closed at the end of the statement, so the bytes are in the file
        // before a test starts.
        std::ofstream(folder / "sound.aiff") << "bytes";
    }
    void TearDown() override {
        // The overload with an error code keeps a failed cleanup from throwing.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    FSRef refOf(const fs::path& path) {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        return ref;
    }
    fs::path folder;
};

TEST_F(LocationAliases, CatalogInfoGivesTheItemsLocation) {
    const FSRef item = refOf(folder / "sound.aiff");
    FSSpec location;
    FSCatalogInfo info;
    // One call fills both the information and the location; the outputs that are not wanted are
    // null.
    ASSERT_EQ(FSGetCatalogInfo(&item, kFSCatInfoNodeFlags, &info, nullptr, &location, nullptr), noErr);
    EXPECT_EQ(info.nodeFlags, 0);
    std::string path;
    ASSERT_EQ(toolbox::files::PathFromLocation(location, path), noErr);
    EXPECT_EQ(path, (folder / "sound.aiff").string());
    // The UTF-16 name is not offered; a null reference is refused.
    HFSUniStr255 name;
    EXPECT_EQ(FSGetCatalogInfo(&item, kFSCatInfoNone, nullptr, &name, &location, nullptr), paramErr);
    EXPECT_EQ(FSGetCatalogInfo(nullptr, kFSCatInfoNone, nullptr, nullptr, &location, nullptr), paramErr);
}

TEST_F(LocationAliases, NewAliasResolvesToTheItemAndNeedsItToExist) {
    FSSpec location;
    ASSERT_EQ(toolbox::files::MakeLocationFromPath((folder / "sound.aiff").string(), location), noErr);
    AliasHandle alias = nullptr;
    ASSERT_EQ(NewAlias(nullptr, &location, &alias), noErr);
    ASSERT_NE(alias, nullptr);
    FSRef target;
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &target, nullptr), noErr);
    std::string path;
    ASSERT_EQ(toolbox::files::PathFromRef(target, path), noErr);
    EXPECT_EQ(path, (folder / "sound.aiff").string());
    // The handle belongs to the caller, also after it was resolved.
    DisposeHandle(alias);

    // A location can name an item that does not exist yet as long as its folder does, so this step
    // succeeds and the refusal comes from NewAlias.
    FSSpec missing;
    ASSERT_EQ(toolbox::files::MakeLocationFromPath((folder / "gone.aiff").string(), missing), noErr);
    // The variable still holds the disposed handle; clearing it lets the check below show that a
    // failed call hands out nothing.
    alias = nullptr;
    EXPECT_EQ(NewAlias(nullptr, &missing, &alias), fnfErr);
    EXPECT_EQ(alias, nullptr);
    EXPECT_EQ(NewAlias(nullptr, nullptr, &alias), paramErr);
}

} // namespace
