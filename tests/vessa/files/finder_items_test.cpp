// COPYFILE, MOVEFILE and TRASHFILE through real sends: the Finder carries each out before
// the native returns, on trees the tests make, with the trash in an XDG_DATA_HOME of the
// test's; a clash changes nothing and is not told to qel; a path that names nothing
// raises its look-up's status.

#include <toolbox/date_time.h>

#include <stdlib.h>

#include "../../toolbox/appleevents/finder_outcomes.h"
#include "../urls/sends.h"

namespace {

using urltest::Answer;
using Scratch = harness::ScratchFolder;
namespace fs = std::filesystem;

class FinderItems : public urltest::SendTest {
  protected:
    void SetUp() override {
        SendTest::SetUp();
        if (const char* old = getenv("XDG_DATA_HOME")) saved = old;
        setenv("XDG_DATA_HOME", scratch.pathOf("data").c_str(), 1);
        setenv("TZ", "UTC0", 1);
        SetWallClockSource(&wallClock);
    }
    void TearDown() override {
        SetWallClockSource(nullptr);
        unsetenv("TZ");
        saved.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", saved.c_str(), 1);
        SendTest::TearDown();
    }
    Answer files(uint16_t message, const std::vector<std::string>& texts) {
        return sendTo(Q_OFILESYSTEM, message, std::vector<urltest::Argument>(texts.begin(), texts.end()));
    }

    Scratch scratch;
    aetest::FinderOutcomes outcomes;
    std::string saved;
    ManualWallClock wallClock{1709210096}; // 2024-02-29 12:34:56 UTC
};

TEST_F(FinderItems, CopyAndMoveIntoAFolder) {
    scratch.write("show/movie.mov", "frames");
    scratch.write("show/media/sound.aif", "samples");
    fs::create_symlink("media/sound.aif", scratch.pathOf("show/link"));
    fs::create_directories(scratch.pathOf("backup"));
    fs::create_directories(scratch.pathOf("moved"));

    EXPECT_EQ(files(Q_COPYFILE, {scratch.pathOf("show"), scratch.pathOf("backup")}).raised, 0);
    EXPECT_EQ(Scratch::contents(scratch.pathOf("backup/show/media/sound.aif")), "samples");
    EXPECT_EQ(fs::read_symlink(scratch.pathOf("backup/show/link")), "media/sound.aif");
    EXPECT_TRUE(fs::exists(scratch.pathOf("show/movie.mov")));

    EXPECT_EQ(files(Q_MOVEFILE, {scratch.pathOf("show/movie.mov"), scratch.pathOf("moved")}).raised, 0);
    EXPECT_FALSE(fs::exists(scratch.pathOf("show/movie.mov")));
    EXPECT_EQ(Scratch::contents(scratch.pathOf("moved/movie.mov")), "frames");

    ASSERT_EQ(outcomes.list.size(), 2u);
    EXPECT_EQ(outcomes.list[0].eventID, kAEClone);
    EXPECT_EQ(outcomes.list[0].destination, scratch.pathOf("backup/show"));
    EXPECT_EQ(outcomes.list[1].eventID, kAEMove);
    EXPECT_EQ(outcomes.list[1].destination, scratch.pathOf("moved/movie.mov"));
}

// A name taken in the folder leaves both items as they were; qel hears nothing of it.
TEST_F(FinderItems, AClashChangesNothing) {
    scratch.write("a/clip.mov", "new");
    scratch.write("b/clip.mov", "old");
    for (uint16_t message : {Q_COPYFILE, Q_MOVEFILE}) {
        EXPECT_EQ(files(message, {scratch.pathOf("a/clip.mov"), scratch.pathOf("b")}).raised, 0);
        EXPECT_EQ(Scratch::contents(scratch.pathOf("a/clip.mov")), "new");
        EXPECT_EQ(Scratch::contents(scratch.pathOf("b/clip.mov")), "old");
        EXPECT_EQ(outcomes.list.back().status, -48);
    }
}

TEST_F(FinderItems, TrashKeepsWhereAndWhenInItsInfo) {
    scratch.write("docs/Old Notes.txt", "notes");
    EXPECT_EQ(files(Q_TRASHFILE, {scratch.pathOf("docs/Old Notes.txt")}).raised, 0);
    EXPECT_FALSE(fs::exists(scratch.pathOf("docs/Old Notes.txt")));
    EXPECT_EQ(Scratch::contents(scratch.pathOf("data/Trash/files/Old Notes.txt")), "notes");
    EXPECT_EQ(Scratch::contents(scratch.pathOf("data/Trash/info/Old Notes.txt.trashinfo")),
              "[Trash Info]\nPath=" + scratch.root() +
                  "/docs/Old%20Notes.txt\nDeletionDate=2024-02-29T12:34:56\n");
    // The same name again goes beside it.
    scratch.write("docs/Old Notes.txt", "newer notes");
    EXPECT_EQ(files(Q_TRASHFILE, {scratch.pathOf("docs/Old Notes.txt")}).raised, 0);
    EXPECT_EQ(Scratch::contents(scratch.pathOf("data/Trash/files/Old Notes 2.txt")), "newer notes");
    EXPECT_EQ(Scratch::contents(scratch.pathOf("data/Trash/files/Old Notes.txt")), "notes");
}

// Each path is looked up before anything is sent: one that names nothing raises its
// status (-43), one too long kRuntimeFailure, and the Finder is not asked.
TEST_F(FinderItems, PathsThatNameNothingRaise) {
    scratch.write("file.txt", "x");
    fs::create_directories(scratch.pathOf("folder"));
    struct Case {
        uint16_t message;
        std::vector<std::string> arguments;
        int32_t raised;
    };
    const Case cases[] = {
        {Q_COPYFILE, {scratch.pathOf("missing"), scratch.pathOf("folder")}, -43},
        {Q_COPYFILE, {scratch.pathOf("file.txt"), scratch.pathOf("nowhere")}, -43},
        {Q_MOVEFILE, {scratch.pathOf("missing"), scratch.pathOf("folder")}, -43},
        {Q_MOVEFILE, {scratch.pathOf("file.txt"), scratch.pathOf("nowhere")}, -43},
        {Q_TRASHFILE, {scratch.pathOf("missing")}, -43},
        {Q_TRASHFILE, {scratch.pathOf(std::string(1024, 'l'))}, qel::kRuntimeFailure},
    };
    for (const Case& test : cases)
        EXPECT_EQ(files(test.message, test.arguments).raised, test.raised) << test.arguments[0];
    EXPECT_TRUE(outcomes.list.empty());
    EXPECT_TRUE(fs::exists(scratch.pathOf("file.txt")));
}

} // namespace
