// Gestalt's answers.
#include <toolbox/gestalt.h>

#include <gtest/gtest.h>

namespace {

TEST(Gestalt, TextFeaturesOfferAntialiasing) {
    SInt32 response = 0;
    EXPECT_EQ(Gestalt(gestaltQuickdrawTextFeatures, &response), noErr);
    EXPECT_NE(response & gestaltAntialiasedTextMask, 0);
    EXPECT_EQ(gestaltAntialiasedTextMask, 2);
    // A null response pointer is refused even though the selector is a known one.
    EXPECT_EQ(Gestalt(gestaltQuickdrawTextFeatures, nullptr), paramErr);
    // 77 is a marker: an unknown selector must report its error without writing to the caller's
    // variable.
    SInt32 untouched = 77;
    EXPECT_EQ(Gestalt(MakeFourCharCode("none"), &untouched), gestaltUndefSelectorErr);
    EXPECT_EQ(untouched, 77);
}

// The fixed answers the hosts test at start-up.
TEST(Gestalt, FixedAnswersOfTheSystem) {
    struct Case {
        OSType selector;
        SInt32 expected;
    };
    const Case cases[] = {
        {gestaltSystemVersion, 0x1040},
        {gestaltContextualMenuAttr, 1 << gestaltContextualMenuTrapAvailable},
        {gestaltQuickTimeVersion, kQuickTimeVersion},
    };
    // The selector is printed with each failure because the loop shares one set of checks, and the
    // row would otherwise be unknown.
    for (const Case& c : cases) {
        SInt32 response = 0;
        EXPECT_EQ(Gestalt(c.selector, &response), noErr) << c.selector;
        EXPECT_EQ(response, c.expected) << c.selector;
    }
    // Disc burning needs at least 0x1020 and the web view 0x1030.
    SInt32 version = 0;
    Gestalt(gestaltSystemVersion, &version);
    EXPECT_GE(version, 0x1030);
}

// One row: the answer and error code given to SetAnswer, then what Gestalt must return and leave
// behind.
struct SetAnswerCase {
    SInt32 response;
    OSErr failure;
    OSErr expectedResult;
    SInt32 expectedResponse; // what the caller's variable holds afterwards
};

TEST(Gestalt, TestsSetAndFailAnswersUntilReset) {
    // The first two rows are neighbours, 0x05027FFF and 0x05028000, and must come back exact. The
    // last two fail: the given code is returned as it is, and the 0 beside it must not reach the
    // caller, whose -1 stays.
    const SetAnswerCase cases[] = {
        {0x05027FFF, noErr, noErr, 0x05027FFF},
        {0x05028000, noErr, noErr, 0x05028000},
        {0, gestaltUndefSelectorErr, gestaltUndefSelectorErr, -1},
        {0, -108, -108, -1},
    };
    for (const SetAnswerCase& c : cases) {
        // Each pass replaces the answer set by the one before, with no reset between rows.
        toolbox::gestalt::SetAnswer(gestaltQuickTimeVersion, c.response, c.failure);
        SInt32 response = -1;
        EXPECT_EQ(Gestalt(gestaltQuickTimeVersion, &response), c.expectedResult) << c.response;
        EXPECT_EQ(response, c.expectedResponse) << c.response;
        // Other selectors keep their answers.
        EXPECT_EQ(Gestalt(gestaltQuickdrawTextFeatures, &response), noErr);
    }
    // Set answers outlive the loop, so they are cleared here; other tests expect kQuickTimeVersion
    // from this same selector.
    toolbox::gestalt::ResetAnswers();
    SInt32 version = 0;
    EXPECT_EQ(Gestalt(gestaltQuickTimeVersion, &version), noErr);
    EXPECT_EQ(version, kQuickTimeVersion);
}

} // namespace
