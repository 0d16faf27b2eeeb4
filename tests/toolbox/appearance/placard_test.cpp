// The theme placard: its face and frame in each state's greys, drawn through the clip,
// with the port's pen and colour left as they were.
#include <toolbox/appearance.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The tests draw placards into an offscreen world 40 pixels wide and 20 high, which the fixture
// makes current and erases to white, then compare single pixels with expected greys. The fixture
// puts the earlier port and device back before it disposes of the world, so the current port is
// never a disposed one.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// An opaque pixel of a grey level given as a 16-bit component.
std::uint32_t Grey(UInt16 level) {
    // Only the high byte counts: 0xDDDD gives 0xDD and the pixel 0xFFDDDDDD.
    std::uint32_t byte = level >> 8;
    return 0xFF000000u | byte << 16 | byte << 8 | byte;
}

class Placard : public ::testing::Test {
  protected:
    void SetUp() override {
        GetGWorld(&saved, &savedDevice);
        const Rect bounds{0, 0, 20, 40};
        ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world, nullptr);
        EraseRect(&bounds);
    }
    void TearDown() override {
        SetGWorld(saved, savedDevice);
        DisposeGWorld(world);
    }
    std::uint32_t At(SInt16 h, SInt16 v) const { return GetPortPixel(world, h, v); }

    GWorldPtr world = nullptr;
    CGrafPtr saved = nullptr;
    GDHandle savedDevice = nullptr;
};

} // namespace

TEST_F(Placard, FaceAndFrameByState) {
    struct Case {
        const char* name;
        ThemeDrawState state;
        UInt16 face, frame;
    };
    const Case cases[] = {
        {"active", kThemeStateActive, 0xDDDD, 0x8888},
        {"inactive", kThemeStateInactive, 0xEEEE, 0xBBBB},
        {"pressed", kThemeStatePressed, 0xBBBB, 0x5555},
    };
    // Top, left, bottom, right, with the last two excluded: the frame's corners are (2, 5) and
    // (37, 14), and the face starts one pixel further in.
    const Rect strip{5, 2, 15, 38};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(DrawThemePlacard(&strip, entry.state), noErr);
        EXPECT_EQ(At(2, 5), Grey(entry.frame));
        EXPECT_EQ(At(37, 14), Grey(entry.frame));
        EXPECT_EQ(At(20, 5), Grey(entry.frame));
        EXPECT_EQ(At(3, 6), Grey(entry.face));
        EXPECT_EQ(At(36, 13), Grey(entry.face));
        EXPECT_EQ(At(1, 5), kWhite) << "nothing outside the bounds";
        EXPECT_EQ(At(38, 15), kWhite);
    }
}

TEST_F(Placard, ClipPenAndColourKept) {
    const RGBColor red{0xFF00, 0, 0};
    RGBForeColor(&red);
    PenSize(3, 3);
    // Columns 0 to 9 stay drawable, so of the two face pixels read below, the one at 5 is painted
    // and the one at 20 is not.
    const Rect left{0, 0, 20, 10};
    ClipRect(&left);
    const Rect strip{5, 2, 15, 38};
    ASSERT_EQ(DrawThemePlacard(&strip, kThemeStateActive), noErr);
    EXPECT_EQ(At(5, 10), Grey(0xDDDD));
    EXPECT_EQ(At(20, 10), kWhite) << "clipped";
    RGBColor after{};
    GetForeColor(&after);
    EXPECT_EQ(after.red, red.red);
    EXPECT_EQ(after.green, 0);
    EXPECT_EQ(world->penSize.h, 3);
    EXPECT_EQ(world->penSize.v, 3);
}

TEST_F(Placard, RefusedAndEmpty) {
    const Rect strip{5, 2, 15, 38};
    EXPECT_EQ(DrawThemePlacard(nullptr, kThemeStateActive), paramErr);
    EXPECT_EQ(DrawThemePlacard(&strip, 7), paramErr);
    // Top equals bottom, so there is nothing to draw, which counts as success, not as a bad
    // parameter.
    const Rect empty{5, 5, 5, 30};
    EXPECT_EQ(DrawThemePlacard(&empty, kThemeStateActive), noErr);
    EXPECT_EQ(At(10, 5), kWhite);
}
