// Gestalt's answers.
#include <toolbox/gestalt.h>

#include <gtest/gtest.h>

namespace {

TEST(Gestalt, TextFeaturesOfferAntialiasing) {
    SInt32 response = 0;
    EXPECT_EQ(Gestalt(gestaltQuickdrawTextFeatures, &response), noErr);
    EXPECT_NE(response & gestaltAntialiasedTextMask, 0);
    EXPECT_EQ(gestaltAntialiasedTextMask, 2);
    EXPECT_EQ(Gestalt(gestaltQuickdrawTextFeatures, nullptr), paramErr);
    SInt32 untouched = 77;
    EXPECT_EQ(Gestalt(MakeFourCharCode("none"), &untouched), gestaltUndefSelectorErr);
    EXPECT_EQ(untouched, 77);
}

} // namespace
