// Version texts, paths made relative to the configuration file, and the installer URL rule.
#include "config_values.h"

#include <gtest/gtest.h>

#include <string>

namespace launcher {
namespace {

struct VersionCase {
    const char* text;
    // ParseVersionBCD's result: one hex digit for each decimal digit, dots dropped, with at least
    // two places kept after the first number, so "6" gives 0x600 and "10.1" gives 0x1010.
    std::uint32_t packed;
    // The packed value moved up 16 bits with 0x8000 set below it: 0x650 becomes 0x06508000. Empty
    // text packs to 0 and still gives 0x8000.
    std::uint32_t required;
};

class VersionText : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionText, PacksDigitsAndAddsTheReleaseByte) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(ParseVersionBCD(c.text), c.packed);
    // The cast compares bit patterns, so a value with the top bit set, such as 0x89108000, matches
    // its row whatever the sign of the returned type.
    EXPECT_EQ(static_cast<std::uint32_t>(RequiredVersionFromText(c.text)), c.required);
}

// In the last row the digits and one padding zero make 0x12345678910; the low 32 bits, 0x45678910,
// are kept. Moving those up 16 bits drops 0x4567 as well, which leaves 0x89108000.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionText,
    ::testing::Values(VersionCase{"6.5", 0x650, 0x06508000}, VersionCase{"6", 0x600, 0x06008000},
                      VersionCase{"6.5.1", 0x651, 0x06518000}, VersionCase{"10.1", 0x1010, 0x10108000},
                      VersionCase{"7.0.4", 0x704, 0x07048000},
                      VersionCase{"QuickTime 7.1 beta", 0x710, 0x07108000}, VersionCase{"", 0, 0x8000},
                      VersionCase{"1.2.3.4", 0x1234, 0x12348000},
                      // more digits than 32 bits hold wrap instead of overflowing
                      VersionCase{"123456789.1", 0x45678910, 0x89108000}));

struct PathCase {
    const char* configPath;
    const char* path;
    const char* expected;
};

class RelativePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RelativePath, StartsFromTheConfigurationFolder) {
    const PathCase& c = GetParam();
    EXPECT_EQ(MakeConfigRelativePath(c.configPath, c.path), c.expected);
}

// The folder runs through the last backslash of configPath. A bare "Project.xml" has no folder, so
// its result stays relative; an empty path gives back the folder alone.
INSTANTIATE_TEST_SUITE_P(
    Paths, RelativePath,
    ::testing::Values(
        PathCase{"Disc\\Project.xml", "Installers/Setup.exe", "Disc\\Installers\\Setup.exe"},
        PathCase{"D:\\Project Data\\Project.xp", "Project.exe", "D:\\Project Data\\Project.exe"},
        PathCase{"D:\\Project.xml", "Player\\Bin/Player.exe", "D:\\Player\\Bin\\Player.exe"},
        PathCase{"Project.xml", "Installers/Setup.exe", "Installers\\Setup.exe"},
        PathCase{"D:\\Project.xml", "", "D:\\"},
        // absolute paths name their file already: kept, slashes turned
        PathCase{"D:\\Project.xml", "C:\\Tools\\Setup.exe", "C:\\Tools\\Setup.exe"},
        PathCase{"D:\\Project.xml", "c:/Tools/Setup.exe", "c:\\Tools\\Setup.exe"},
        PathCase{"D:\\Project.xml", "\\\\server\\share\\Setup.exe", "\\\\server\\share\\Setup.exe"},
        PathCase{"D:\\Project.xml", "//server/share/Setup.exe", "\\\\server\\share\\Setup.exe"},
        // a drive without a separator is relative to that drive's folder: not absolute
        PathCase{"D:\\Project.xml", "C:Setup.exe", "D:\\C:Setup.exe"}));

TEST(RelativePath, IsCutTo259Bytes) {
    std::string result = MakeConfigRelativePath("D:\\Project.xml", std::string(400, 'a'));
    // The folder takes 3 of the 259 bytes, so 256 of the 400 letters remain and the tail is
    // dropped without an error.
    EXPECT_EQ(result, "D:\\" + std::string(256, 'a'));
}

struct InstallerCase {
    const char* path;
    bool isURL;
    const char* stored;
};

class InstallerPath : public ::testing::TestWithParam<InstallerCase> {};

TEST_P(InstallerPath, KeepsURLsAndMakesOtherPathsRelative) {
    const InstallerCase& c = GetParam();
    LauncherConfig config{};
    // configPath has to be filled before SetInstallerPath runs, because a path that is no URL is
    // resolved against its folder.
    CopyText(config.configPath, "D:\\Project.xml");
    SetInstallerPath(config, c.path);
    EXPECT_EQ(config.installerIsURL, c.isURL);
    EXPECT_STREQ(config.installerPath, c.stored);
}

// The colon is what makes a scheme: "http:" alone already counts as a URL, while "httpd/Setup.exe"
// only shares the letters and becomes a file path.
INSTANTIATE_TEST_SUITE_P(
    Installers, InstallerPath,
    ::testing::Values(InstallerCase{"http://www.example.com/qt/", true, "http://www.example.com/qt/"},
                      InstallerCase{"https://www.example.com/qt/", true, "https://www.example.com/qt/"},
                      InstallerCase{"mailto:support@example.com", true, "mailto:support@example.com"},
                      InstallerCase{"file:///D:/Setup.exe", true, "file:///D:/Setup.exe"},
                      InstallerCase{"http:", true, "http:"},
                      InstallerCase{"Installers/Setup.exe", false, "D:\\Installers\\Setup.exe"},
                      InstallerCase{"httpd/Setup.exe", false, "D:\\httpd\\Setup.exe"}));

TEST(CopyText, CutsToTheFieldWithItsNul) {
    char field[8];
    CopyText(field, "abcdefghij");
    EXPECT_STREQ(field, "abcdefg");
    // The field still holds "abcdefg" here, so the shorter copy must write its own NUL; without it
    // the text would read "xycdefg".
    CopyText(field, "xy");
    EXPECT_STREQ(field, "xy");
}

} // namespace
} // namespace launcher
