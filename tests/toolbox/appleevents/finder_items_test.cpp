// The Finder stand-in's copy, move and trash events on trees the tests make: what lands
// where, what a clash or a failure leaves, and the trash's info files.
#include "../resources/resource_fixture.h"
#include "appleevent_support.h"
#include "finder_outcomes.h"

#include <toolbox/date_time.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

using aetest::Owned;
using resource_test::ScratchFolder;
namespace fs = std::filesystem;

// Sends the Finder a 'core' event as the host natives do: '----' a list of the items'
// aliases, 'insh' the folder's alias when given, send mode 0x72 (the reply is not read).
// With mode kAEWaitReply, reply answers the handler's result instead.
OSErr SendToFinder(AEEventID eventID, const std::vector<std::string>& items, const std::string& folder,
                   AESendMode mode = kAEQueueReply | kAEAlwaysInteract | kAECanSwitchLayer,
                   OSErr* handled = nullptr) {
    Owned event, list, reply;
    aetest::MakeEvent(toolbox::processes::FinderProcess(), kAECoreSuite, eventID, event);
    AECreateList(nullptr, 0, false, list.get());
    for (const std::string& item : items) {
        Owned alias;
        if (OSErr status = aetest::MakeAlias(item, alias); status != noErr) return status;
        AEPutDesc(list.get(), 0, alias.get());
    }
    AEPutParamDesc(event.get(), keyDirectObject, list.get());
    if (!folder.empty()) {
        Owned alias;
        if (OSErr status = aetest::MakeAlias(folder, alias); status != noErr) return status;
        AEPutParamDesc(event.get(), keyAEInsertHere, alias.get());
    }
    OSErr sent =
        AESend(event.get(), reply.get(), mode, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    if (handled != nullptr) {
        SInt16 number = noErr; // no 'errn' in the reply: the handler succeeded
        AEGetParamPtr(reply.get(), keyErrorNumber, typeSInt16, nullptr, &number, sizeof number, nullptr);
        *handled = number;
    }
    return sent;
}

std::string Contents(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// A listing of a tree: each relative path with "file:CONTENTS mode", "dir mode" or
// "link:TEXT", so two trees compare in one check.
std::map<std::string, std::string> Listing(const std::string& root) {
    std::map<std::string, std::string> listing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string relative = entry.path().lexically_relative(root).string();
        struct stat status;
        lstat(entry.path().c_str(), &status);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
        if (S_ISLNK(status.st_mode))
            listing[relative] = "link:" + fs::read_symlink(entry.path()).string();
        else if (S_ISDIR(status.st_mode))
            listing[relative] = std::string("dir ") + mode;
        else if (S_ISREG(status.st_mode))
            listing[relative] = "file:" + Contents(entry.path()) + " " + mode;
        else
            listing[relative] = "other";
    }
    return listing;
}

// A show folder with a file, a folder inside, links (relative, absolute, dangling) and
// a pipe, which a copy leaves out.
std::string MakeShow(ScratchFolder& folder, const std::string& name) {
    std::string root = fs::canonical(folder.PathOf("")).string() + "/" + name;
    folder.Write(name + "/movie.mov", "frames");
    folder.Write(name + "/media/sound.aif", "samples");
    chmod((root + "/movie.mov").c_str(), 0751);
    chmod((root + "/media").c_str(), 0750);
    fs::create_symlink("media/sound.aif", root + "/relative");
    fs::create_symlink("/nowhere/at/all", root + "/dangling");
    mkfifo((root + "/media/pipe").c_str(), 0600);
    return root;
}

class Finder : public ::testing::Test {
  protected:
    ScratchFolder folder;
    std::string root = fs::canonical(folder.PathOf("")).string();
    aetest::FinderOutcomes outcomes;
};

TEST_F(Finder, CopyTakesTheWholeTreeWithLinksAsLinks) {
    std::string show = MakeShow(folder, "Show");
    fs::create_directory(root + "/Backup");
    auto before = Listing(show);
    ASSERT_EQ(SendToFinder(kAEClone, {show}, root + "/Backup"), noErr);
    auto copied = Listing(root + "/Backup/Show");
    auto expected = before;
    expected.erase("media/pipe");
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(Listing(show), before) << "the source is untouched";
    ASSERT_EQ(outcomes.list.size(), 1u);
    EXPECT_EQ(outcomes.list[0].eventID, kAEClone);
    EXPECT_EQ(outcomes.list[0].source, show);
    EXPECT_EQ(outcomes.list[0].destination, root + "/Backup/Show");
    EXPECT_EQ(outcomes.list[0].status, noErr);
    // A single file keeps its dates too.
    folder.Write("note.txt", "n");
    ASSERT_EQ(SendToFinder(kAEClone, {root + "/note.txt"}, root + "/Backup"), noErr);
    EXPECT_EQ(fs::last_write_time(root + "/Backup/note.txt"), fs::last_write_time(root + "/note.txt"));
}

// A name taken in the folder, a folder copied into itself, a source or folder that is
// gone: nothing changes, and only the outcome (never AESend) tells.
TEST_F(Finder, CopyAndMoveChangeNothingOnAClash) {
    folder.Write("a/clip.mov", "new");
    folder.Write("b/clip.mov", "old");
    folder.Write("a/sub/x", "x");
    for (AEEventID eventID : {kAEClone, kAEMove}) {
        outcomes.list.clear();
        EXPECT_EQ(SendToFinder(eventID, {root + "/a/clip.mov"}, root + "/b"), noErr);
        EXPECT_EQ(SendToFinder(eventID, {root + "/a"}, root + "/a/sub"), noErr);
        EXPECT_EQ(SendToFinder(eventID, {root + "/a/clip.mov"}, root + "/a"), noErr);
        ASSERT_EQ(outcomes.list.size(), 3u);
        EXPECT_EQ(outcomes.list[0].status, dupFNErr);
        EXPECT_EQ(outcomes.list[1].status, paramErr);
        EXPECT_EQ(outcomes.list[2].status, dupFNErr);
        for (const auto& outcome : outcomes.list)
            EXPECT_TRUE(outcome.destination.empty());
        EXPECT_EQ(Contents(root + "/a/clip.mov"), "new");
        EXPECT_EQ(Contents(root + "/b/clip.mov"), "old");
        EXPECT_EQ(Listing(root + "/a/sub").size(), 1u);
    }
    // Awaiting the reply shows the handler's result; a folder that is a file is refused.
    OSErr handled = noErr;
    EXPECT_EQ(SendToFinder(kAEClone, {root + "/a/clip.mov"}, root + "/b/clip.mov", kAEWaitReply, &handled),
              noErr);
    EXPECT_EQ(handled, dirNFErr);
    EXPECT_EQ(SendToFinder(kAEClone, {root + "/missing"}, root + "/b"), fnfErr) << "no alias of nothing";
}

// A file too large for the process's file size limit (which binds every user) fails the
// copy half way.
TEST_F(Finder, CopyThatFailsRemovesWhatItMade) {
    std::string show = MakeShow(folder, "Show");
    folder.Write("Show/media/zlarge.bin", std::string(256 * 1024, 'z'));
    fs::create_directory(root + "/Backup");
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    OSErr sent = SendToFinder(kAEClone, {show}, root + "/Backup");
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(sent, noErr);
    ASSERT_EQ(outcomes.list.size(), 1u);
    EXPECT_EQ(outcomes.list[0].status, ioErr); // EFBIG
    EXPECT_FALSE(fs::exists(root + "/Backup/Show"));
    EXPECT_TRUE(fs::is_empty(root + "/Backup"));
}

TEST_F(Finder, MoveRenamesOnOneVolume) {
    std::string show = MakeShow(folder, "Show");
    fs::create_directory(root + "/Moved");
    auto before = Listing(show);
    struct stat original;
    lstat(show.c_str(), &original);
    ASSERT_EQ(SendToFinder(kAEMove, {show}, root + "/Moved"), noErr);
    EXPECT_FALSE(fs::exists(show));
    EXPECT_EQ(Listing(root + "/Moved/Show"), before) << "the pipe moves too: a rename takes everything";
    struct stat moved;
    lstat((root + "/Moved/Show").c_str(), &moved);
    EXPECT_EQ(moved.st_ino, original.st_ino);
    ASSERT_EQ(outcomes.list.size(), 1u);
    EXPECT_EQ(outcomes.list[0].destination, root + "/Moved/Show");
}

// /dev/shm is another file system than the scratch folder's disk, when the machine has it.
TEST_F(Finder, MoveAcrossVolumesCopiesThenDeletes) {
    struct stat here, shm;
    if (stat("/dev/shm", &shm) != 0 || stat(root.c_str(), &here) != 0 || here.st_dev == shm.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system";
    char pattern[] = "/dev/shm/ostrel-finder-XXXXXX";
    std::string other = mkdtemp(pattern);
    std::string show = MakeShow(folder, "Show");
    fs::remove(show + "/media/pipe");
    auto before = Listing(show);
    EXPECT_EQ(SendToFinder(kAEMove, {show}, other), noErr);
    EXPECT_FALSE(fs::exists(show));
    EXPECT_EQ(Listing(other + "/Show"), before);
    // Back again, onto a name now taken there: nothing moves.
    fs::create_directory(show);
    EXPECT_EQ(SendToFinder(kAEMove, {other + "/Show"}, root), noErr);
    EXPECT_EQ(outcomes.list.back().status, dupFNErr);
    EXPECT_TRUE(fs::exists(other + "/Show/movie.mov"));
    fs::remove_all(other);
}

class Trash : public Finder {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved = old;
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("TZ", "UTC0", 1);
        SetWallClockSource(&clock);
    }
    void TearDown() override {
        saved.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", saved.c_str(), 1);
        unsetenv("TZ");
        SetWallClockSource(nullptr);
    }
    std::string saved;
    ManualWallClock clock{1709210096}; // 2024-02-29 12:34:56 UTC
};

TEST_F(Trash, ItemsGoToFilesWithTheirInfo) {
    std::string show = MakeShow(folder, "My Show%");
    auto before = Listing(show);
    folder.Write("a/report.txt", "first");
    folder.Write("b/report.txt", "second");
    folder.Write("c/report.txt", "third");
    ASSERT_EQ(SendToFinder(kAEDelete, {show, root + "/a/report.txt"}, ""), noErr);
    clock.Advance(61);
    ASSERT_EQ(SendToFinder(kAEDelete, {root + "/b/report.txt"}, ""), noErr);
    ASSERT_EQ(SendToFinder(kAEDelete, {root + "/c/report.txt"}, ""), noErr);

    std::string trash = root + "/data/Trash";
    EXPECT_EQ(Listing(trash + "/files/My Show%"), before);
    EXPECT_EQ(Contents(trash + "/files/report.txt"), "first");
    EXPECT_EQ(Contents(trash + "/files/report 2.txt"), "second");
    EXPECT_EQ(Contents(trash + "/files/report 3.txt"), "third");
    EXPECT_EQ(Contents(trash + "/info/My Show%.trashinfo"),
              "[Trash Info]\nPath=" + root + "/My%20Show%25\nDeletionDate=2024-02-29T12:34:56\n");
    EXPECT_EQ(Contents(trash + "/info/report 2.txt.trashinfo"),
              "[Trash Info]\nPath=" + root + "/b/report.txt\nDeletionDate=2024-02-29T12:35:57\n");
    for (const std::string& gone : {show, root + "/a/report.txt", root + "/b/report.txt"})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    ASSERT_EQ(outcomes.list.size(), 4u);
    EXPECT_EQ(outcomes.list[3].destination, trash + "/files/report 3.txt");
    struct stat info;
    stat((trash + "/info").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// An item of the trash without its info (left by another program) keeps its name: the
// claim by info file goes on to the next name.
TEST_F(Trash, NamesTakenInFilesAreSkipped) {
    folder.Write("data/Trash/files/clip.mov", "orphan");
    folder.Write("clip.mov", "mine");
    ASSERT_EQ(SendToFinder(kAEDelete, {root + "/clip.mov"}, ""), noErr);
    EXPECT_EQ(Contents(root + "/data/Trash/files/clip.mov"), "orphan");
    EXPECT_EQ(Contents(root + "/data/Trash/files/clip 2.mov"), "mine");
    EXPECT_FALSE(fs::exists(root + "/data/Trash/info/clip.mov.trashinfo"));
    EXPECT_TRUE(fs::exists(root + "/data/Trash/info/clip 2.mov.trashinfo"));
    // The trash itself cannot go to the trash.
    EXPECT_EQ(SendToFinder(kAEDelete, {root + "/data"}, ""), noErr);
    EXPECT_EQ(outcomes.list.back().status, paramErr);
    EXPECT_TRUE(fs::exists(root + "/data/Trash/files/clip 2.mov"));
}

} // namespace
