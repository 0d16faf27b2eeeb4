// Appearance clients pair up; an extra unregistration changes nothing.
#include <toolbox/appearance.h>

#include <gtest/gtest.h>

namespace {

// The count is compared with its starting value, then drained to zero, where one more
// unregistration must still answer noErr and leave the count at zero instead of taking it below.
TEST(AppearanceClient, RegistrationsAreCountedAndPaired) {
    const int before = toolbox::appearance::ClientCount();
    EXPECT_EQ(RegisterAppearanceClient(), noErr);
    EXPECT_EQ(toolbox::appearance::ClientCount(), before + 1);
    EXPECT_EQ(UnregisterAppearanceClient(), noErr);
    EXPECT_EQ(toolbox::appearance::ClientCount(), before);
    while (toolbox::appearance::ClientCount() > 0)
        UnregisterAppearanceClient();
    EXPECT_EQ(UnregisterAppearanceClient(), noErr);
    EXPECT_EQ(toolbox::appearance::ClientCount(), 0);
}

} // namespace
