// The QuickTime preference store under $XDG_CONFIG_HOME, read as the connection-speed
// getter reads 'cspd'.
#include "../resources/resource_fixture.h"

#include <toolbox/files.h>
#include <toolbox/quicktime_preferences.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using resource_test::ScratchFolder;

// Points XDG_CONFIG_HOME (and HOME) at folders of the test and puts them back after.
class Preferences : public ::testing::Test {
  protected:
    void SetUp() override {
        // A variable that is not set gets no entry in saved, and that absence is what later tells
        // TearDown to unset it.
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* value = std::getenv(name)) saved[name] = value;
        // setenv copies its value, so the temporary string may go away after the call.
        setenv("XDG_CONFIG_HOME", folder.PathOf("config").c_str(), 1);
        setenv("HOME", folder.PathOf("home").c_str(), 1);
    }
    void TearDown() override {
        // Restores both variables even when a test changed or removed them itself, as
        // StoreFollowsXDGRules does.
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            if (saved.count(name))
                setenv(name, saved[name].c_str(), 1);
            else
                unsetenv(name);
        }
    }
    ScratchFolder folder;
    std::map<std::string, std::string> saved;
};

// The connection speed as its getter computes it: 0 when the read fails, the 4-byte
// value of child 'cspd' 1, else 2800.
SInt32 ConnectionSpeed() {
    QTAtomContainer container = nullptr;
    if (GetQuickTimePreference(kConnectionSpeedPrefsType, &container) != noErr) return 0;
    // Stays in force unless the child exists, its data can be reached and it is exactly four bytes
    // long. A result of 2800 therefore means the container was read, while 0 from the line above
    // means it was not.
    SInt32 speed = 2800;
    QTAtom atom =
        QTFindChildByIndex(container, kParentAtomIsContainer, kConnectionSpeedPrefsType, 1, nullptr);
    SInt32 size = 0;
    Ptr data = nullptr;
    // The size is checked before the conversion, which reads four bytes; the two-byte case ends
    // here and keeps 2800. The value is taken before the container that data points into is
    // disposed.
    if (atom != 0 && QTGetAtomDataPtr(container, atom, &size, &data) == noErr && size == 4)
        speed = ReadBigEndianSigned32(reinterpret_cast<unsigned char*>(data));
    QTDisposeAtomContainer(container);
    return speed;
}

// Stores a 'cspd' preference whose child 'cspd' holds the bytes (none: no child).
void StoreSpeed(const std::vector<unsigned char>* bytes, QTAtomType childType = kConnectionSpeedPrefsType) {
    QTAtomContainer container = nullptr;
    ASSERT_EQ(QTNewAtomContainer(&container), noErr);
    // With null bytes an empty container is stored, so reading it succeeds but finds no child.
    if (bytes) {
        ASSERT_EQ(QTInsertChild(container, kParentAtomIsContainer, childType, 1, 0,
                                static_cast<SInt32>(bytes->size()), bytes->data(), nullptr),
                  noErr);
    }
    // The preference itself is stored under 'cspd' whatever childType is, which is how a file can
    // exist and still lack the child the getter looks for.
    ASSERT_EQ(SetQuickTimePreference(kConnectionSpeedPrefsType, container), noErr);
    QTDisposeAtomContainer(container);
}

TEST_F(Preferences, ConnectionSpeedReads) {
    // The file name is the type's four characters in hexadecimal: 'c' 63, 's' 73, 'p' 70, 'd' 64.
    EXPECT_EQ(toolbox::quicktime::PreferenceFilePath(kConnectionSpeedPrefsType),
              folder.PathOf("config") + "/ostrel/QuickTime/63737064.qtpref");
    EXPECT_EQ(ConnectionSpeed(), 0); // no preference stored

    // Big-endian: 0x00013880 is 80000.
    const std::vector<unsigned char> four = {0x00, 0x01, 0x38, 0x80}, two = {0x01, 0x00};
    struct Case {
        const std::vector<unsigned char>* bytes;
        QTAtomType childType;
        SInt32 speed;
    };
    // Each case overwrites the preference of the one before. The second must therefore read 2800
    // and not the 80000 left by the first.
    const Case cases[] = {{&four, kConnectionSpeedPrefsType, 80000},
                          {&two, kConnectionSpeedPrefsType, 2800},
                          {&four, MakeFourCharCode("othr"), 2800},
                          {nullptr, 0, 2800}};
    for (const Case& test : cases) {
        StoreSpeed(test.bytes, test.childType);
        EXPECT_EQ(ConnectionSpeed(), test.speed);
    }
    // The mask drops the set-id and sticky bits, so only the nine access bits are compared: 0700,
    // the owner alone.
    EXPECT_EQ(std::filesystem::status(folder.PathOf("config/ostrel/QuickTime")).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(Preferences, StoreFollowsXDGRules) {
    // 0x0AF0 is 2800, the same number as the getter's default; below, a file that is found shows
    // as 2800 and one that is not as 0.
    const std::vector<unsigned char> four = {0, 0, 0x0A, 0xF0};
    setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: ignored
    StoreSpeed(&four);
    EXPECT_TRUE(std::filesystem::exists(folder.PathOf("home/.config/ostrel/QuickTime/63737064.qtpref")));
    EXPECT_EQ(ConnectionSpeed(), 0xAF0);
    unsetenv("XDG_CONFIG_HOME");
    // Nothing is stored again: an unset variable must lead to the same file under HOME as the
    // relative one did.
    EXPECT_EQ(ConnectionSpeed(), 0xAF0);
    unsetenv("HOME");
    // With neither variable there is no folder to name, so the path is empty and the read fails.
    EXPECT_EQ(toolbox::quicktime::PreferenceFilePath(kConnectionSpeedPrefsType), "");
    EXPECT_EQ(ConnectionSpeed(), 0);
}

TEST_F(Preferences, DamagedFilesReadAsFailures) {
    std::string path = toolbox::quicktime::PreferenceFilePath(kConnectionSpeedPrefsType);
    // Fifteen bytes of text and 2 MiB of zeros; both must give the same error.
    const std::string cases[] = {"not a container", std::string(2 << 20, '\0')};
    for (const std::string& bytes : cases) {
        // Nothing has been stored in this test, so the folder may not exist yet; on the second
        // round the call changes nothing.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        folder.Write("config/ostrel/QuickTime/63737064.qtpref", bytes);
        QTAtomContainer container = nullptr;
        EXPECT_EQ(GetQuickTimePreference(kConnectionSpeedPrefsType, &container), invalidAtomContainerErr);
        EXPECT_EQ(container, nullptr);
    }
    // The file has to go first, because a directory cannot be created over it.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path); // a folder where the file should be
    QTAtomContainer container = nullptr;
    EXPECT_EQ(GetQuickTimePreference(kConnectionSpeedPrefsType, &container), notAFileErr);

    // A malformed container is not stored.
    std::vector<unsigned char> junk = {1, 2, 3};
    Handle handle = nullptr;
    PtrToHand(junk.data(), &handle, 3);
    EXPECT_EQ(SetQuickTimePreference(MakeFourCharCode("junk"), handle), invalidAtomContainerErr);
    EXPECT_FALSE(std::filesystem::exists(toolbox::quicktime::PreferenceFilePath(MakeFourCharCode("junk"))));
    // The store does not take the handle over, so the caller disposes it here, just as StoreSpeed
    // does after a successful store.
    DisposeHandle(handle);
}

} // namespace
