// The default output volume: unity at start, read back as set, and the channel gains the
// output applies.
#include <toolbox/output_volume.h>

#include <gtest/gtest.h>

// Sets packed levels and checks the gain each side gets from them. The level is shared by the
// whole process, so the test ends by restoring unity for those that follow.
TEST(DefaultOutputVolume, StartsAtUnityAndReadsBackAsSet) {
    SInt32 level = 0;
    ASSERT_EQ(GetDefaultOutputVolume(&level), noErr);
    EXPECT_EQ(level, 0x01000100);
    EXPECT_EQ(GetDefaultOutputVolume(nullptr), paramErr);

    struct Case {
        SInt32 set;
        double left, right;
    };
    // Left is the high half, right the low, with 0x100 as 1.0. In the last row 0xFF00 is negative
    // and gives 0.0, while 0x0200 gives 2.0.
    const Case cases[] = {
        {0x01000100, 1.0, 1.0},
        {0x00800080, 0.5, 0.5},
        {0x01000000, 1.0, 0.0},
        {0x00000040, 0.0, 0.25},
        {static_cast<SInt32>(0xFF000200), 0.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(SetDefaultOutputVolume(c.set), noErr);
        ASSERT_EQ(GetDefaultOutputVolume(&level), noErr);
        EXPECT_EQ(level, c.set);
        EXPECT_DOUBLE_EQ(toolbox::sound::OutputChannelGain(0), c.left);
        EXPECT_DOUBLE_EQ(toolbox::sound::OutputChannelGain(1), c.right);
    }
    SetDefaultOutputVolume(0x01000100);
}
