// Gestalt's QuickTime version and entering the Movie Toolbox, with the failure switch.
#include <toolbox/gestalt.h>
#include <toolbox/movies.h>

#include <gtest/gtest.h>

namespace {

TEST(Gestalt, QuickTimeVersionIsNewEnoughForBothHosts) {
    SInt32 version = 0;
    ASSERT_EQ(Gestalt(gestaltQuickTimeVersion, &version), noErr);
    EXPECT_GT(version, 0x05027FFF);
    EXPECT_EQ(Gestalt(gestaltQuickTimeVersion, nullptr), paramErr);
    SInt32 untouched = 7;
    EXPECT_EQ(Gestalt(MakeFourCharCode("????"), &untouched), gestaltUndefSelectorErr);
    EXPECT_EQ(untouched, 7);
}

TEST(MoviesEntry, EntriesNestAndFailuresCountNothing) {
    using toolbox::quicktime::MoviesEntryCount;
    const SInt32 before = MoviesEntryCount();
    ASSERT_EQ(before, 0); // nothing else in this program enters
    ASSERT_EQ(EnterMovies(), noErr);
    ASSERT_EQ(EnterMovies(), noErr);
    EXPECT_EQ(MoviesEntryCount(), before + 2);
    ExitMovies();
    EXPECT_EQ(MoviesEntryCount(), before + 1);

    toolbox::quicktime::SetEnterMoviesResult(memFullErr);
    EXPECT_EQ(EnterMovies(), memFullErr);
    EXPECT_EQ(MoviesEntryCount(), before + 1);
    toolbox::quicktime::SetEnterMoviesResult(noErr);

    ExitMovies();
    ExitMovies(); // unmatched: nothing to leave
    EXPECT_EQ(MoviesEntryCount(), 0);
}

} // namespace
