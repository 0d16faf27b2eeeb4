// File locations: made from paths (the folder must exist), creating, deleting, and
// replacing a file's contents in one step so that a failure leaves the old file.
#include <toolbox/file_locations.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileLocations : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "file-locations-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = fs::canonical(pattern);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string at(const std::string& name) const { return (folder / name).string(); }
    static std::string contents(const std::string& path) {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }
    static std::span<const unsigned char> bytes(const std::string& text) {
        return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
    }
    // The names in the folder (to see that no temporary file is left).
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder;
};

TEST_F(FileLocations, PathsNameAFolderAndAnItem) {
    fs::create_directory(folder / "sub");
    std::ofstream(at("sub/file")) << "x";
    struct Case {
        std::string path;
        OSErr status;
        std::string named; // the location's path, relative to the folder
        bool exists;
    };
    const Case cases[] = {
        {at("sub/file"), noErr, "sub/file", true},
        {at("sub/new"), noErr, "sub/new", false},
        {at("sub/../sub/./file"), noErr, "sub/file", true},
        {at("sub/"), noErr, "sub", true},
        {at("missing/new"), bdNamErr, "", false},
        {at("sub/file/inner"), bdNamErr, "", false},
        {at("sub/.."), noErr, "", true},
        {"", bdNamErr, "", false},
    };
    for (const Case& c : cases) {
        FSSpec location;
        bool exists = !c.exists;
        ASSERT_EQ(toolbox::files::MakeLocationFromPath(c.path, location, &exists), c.status) << c.path;
        if (c.status != noErr) continue;
        std::string path;
        ASSERT_EQ(toolbox::files::PathFromLocation(location, path), noErr);
        EXPECT_EQ(path, c.named.empty() ? folder.string() : (folder / c.named).string()) << c.path;
        EXPECT_EQ(exists, c.exists) << c.path;
    }
}

TEST_F(FileLocations, CreateAndDeleteItems) {
    FSSpec file, sub;
    ASSERT_EQ(toolbox::files::MakeLocationFromPath(at("file"), file), noErr);
    ASSERT_EQ(toolbox::files::MakeLocationFromPath(at("sub"), sub), noErr);
    EXPECT_EQ(FSpCreate(&file, MakeFourCharCode("ogle"), 0, 0), noErr);
    EXPECT_EQ(FSpCreate(&file, 0, 0, 0), dupFNErr);
    EXPECT_EQ(fs::file_size(at("file")), 0u);
    SInt32 id = -1;
    EXPECT_EQ(FSpDirCreate(&sub, 0, &id), noErr);
    EXPECT_TRUE(fs::is_directory(at("sub")));
    EXPECT_EQ(FSpDelete(&file), noErr);
    EXPECT_EQ(FSpDelete(&file), fnfErr);
    EXPECT_EQ(FSpDelete(&sub), noErr);
    EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(FileLocations, ReplacingContentsIsAllOrNothing) {
    FSSpec location;
    ASSERT_EQ(toolbox::files::MakeLocationFromPath(at("picture"), location), noErr);
    // A new file, then a replacement that keeps the old file's permissions.
    ASSERT_EQ(toolbox::files::ReplaceFileContents(location, bytes("first")), noErr);
    EXPECT_EQ(contents(at("picture")), "first");
    chmod(at("picture").c_str(), 0640);
    ASSERT_EQ(toolbox::files::ReplaceFileContents(location, bytes("second, longer")), noErr);
    EXPECT_EQ(contents(at("picture")), "second, longer");
    struct stat status {};
    stat(at("picture").c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"picture"});

    // A folder in the way, and a write that fails half way (the file size limit stops it):
    // the old file stays, and no temporary file is left.
    fs::create_directory(folder / "sub");
    FSSpec isFolder;
    ASSERT_EQ(toolbox::files::MakeLocationFromPath(at("sub"), isFolder), noErr);
    EXPECT_EQ(toolbox::files::ReplaceFileContents(isFolder, bytes("x")), notAFileErr);

    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 4;
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const OSErr result = toolbox::files::ReplaceFileContents(location, bytes("longer than four bytes"));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(result, ioErr);
    EXPECT_EQ(contents(at("picture")), "second, longer");
    EXPECT_EQ(names(), (std::vector<std::string>{"picture", "sub"}));
}

} // namespace

namespace {

// A length-prefixed copy of a path (at most 255 bytes).
std::vector<unsigned char> Pascal(const std::string& text) {
    std::vector<unsigned char> made{static_cast<unsigned char>(text.size())};
    made.insert(made.end(), text.begin(), text.end());
    return made;
}

// Locations from length-prefixed paths, relative ones from the current folder, and the
// Finder information of what they name: files here have type and creator 0.
TEST_F(FileLocations, FinderInformationOfFiles) {
    std::ofstream(at("movie.mov")) << "x";
    fs::create_directory(folder / "sub");
    const fs::path saved = fs::current_path();
    fs::current_path(folder);
    struct Case {
        const char* name;
        std::string path;
        OSErr expectedMake;
        OSErr expectedInfo; // when the location was made
    };
    const Case cases[] = {
        {"relative file", "movie.mov", noErr, noErr},
        {"absolute file", at("movie.mov"), noErr, noErr},
        {"missing file", "absent.mov", fnfErr, fnfErr},
        {"folder", "sub", noErr, notAFileErr},
        {"missing folder", "nowhere/movie.mov", bdNamErr, noErr},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> path = Pascal(c.path);
        FSSpec location;
        EXPECT_EQ(FSMakeFSSpec(0, 0, path.data(), &location), c.expectedMake) << c.name;
        if (c.expectedMake != noErr && c.expectedMake != fnfErr) continue;
        FInfo info;
        info.fdType = MakeFourCharCode("junk");
        EXPECT_EQ(FSpGetFInfo(&location, &info), c.expectedInfo) << c.name;
        if (c.expectedInfo == noErr) {
            EXPECT_EQ(info.fdType, 0u) << c.name;
            EXPECT_EQ(info.fdCreator, 0u) << c.name;
        }
    }
    std::vector<unsigned char> path = Pascal("movie.mov");
    FSSpec location;
    EXPECT_EQ(FSMakeFSSpec(-1, 0, path.data(), &location), paramErr) << "only the default volume";
    fs::current_path(saved);
}

} // namespace
