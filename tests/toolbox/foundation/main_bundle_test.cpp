// Finding a program's main bundle from its executable's path.

#include <toolbox/bundles.h>

#include <gtest/gtest.h>

namespace {

struct BundleCase {
    const char* executable;
    const char* bundle;
};

TEST(MainBundle, FolderTwoLevelsAboveTheLinuxFolder) {
    const BundleCase cases[] = {
        {"/opt/show/player/Player.app/Contents/Linux/player", "/opt/show/player/Player.app"},
        {"/Player.app/Contents/Linux/player", "/Player.app"},
        {"/a/b.app/Contents/Linux/x/player", ""}, // one level too deep
        {"/a/b.app/Contents/MacOS/player", ""},   // not the Linux folder
        {"/a/b.app/Stuff/Linux/player", ""},      // not a Contents folder
        {"Contents/Linux/player", ""},            // no bundle folder above
        {"/usr/bin/player", ""},
        {"player", ""},
    };
    for (const BundleCase& c : cases)
        EXPECT_EQ(BundlePathOfExecutable(c.executable), c.bundle) << c.executable;
}

TEST(MainBundle, ATestProgramLiesInNoBundle) {
    EXPECT_EQ(MainBundlePath(), "");
}

TEST(MainBundle, NoBundleReferenceOutsideABundle) {
    EXPECT_EQ(CFBundleGetMainBundle(), nullptr);
    UInt8 buffer[16] = {'x', 0};
    EXPECT_FALSE(CFBundleGetFileSystemPath(nullptr, buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 'x');
}

} // namespace
