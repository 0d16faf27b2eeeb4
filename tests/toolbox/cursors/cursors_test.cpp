// Cursors, headless: records read as bytes, theme cursors and the cursor level; the
// record as the sdl backend hands it to SDL.
#include "display/sdl_services.h"

#include <toolbox/cursors.h>
#include <toolbox/display.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using toolbox::cursors::CurrentCursor;
using toolbox::cursors::CursorState;

class Cursors : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
        InitCursor();
    }
};

TEST_F(Cursors, RecordIsKeptByteForByte) {
    // 68 bytes as a native copies them from its strings and fields: image, mask, hot spot.
    unsigned char bytes[68];
    for (int index = 0; index < 64; ++index)
        bytes[index] = static_cast<unsigned char>(index * 7 + 1);
    Point hot{3, 12}; // v, h
    std::memcpy(bytes + 64, &hot, sizeof hot);
    Cursor record;
    std::memcpy(&record, bytes, sizeof record);

    UInt32 changes = CurrentCursor().changes;
    SetCursor(&record);
    CursorState state = CurrentCursor();
    EXPECT_FALSE(state.themed);
    EXPECT_EQ(state.changes, changes + 1);
    EXPECT_EQ(std::memcmp(&state.record, bytes, 68), 0);
    EXPECT_EQ(state.record.data[0], 1);   // first row's left byte
    EXPECT_EQ(state.record.mask[0], 225); // the mask follows the 32 image bytes
    EXPECT_EQ(state.record.hotSpot.v, 3);
    EXPECT_EQ(state.record.hotSpot.h, 12);
    SetCursor(nullptr);
    EXPECT_EQ(CurrentCursor().changes, changes + 1);
}

TEST_F(Cursors, ThemeCursors) {
    ASSERT_EQ(SetThemeCursor(kThemeWatchCursor), noErr);
    EXPECT_TRUE(CurrentCursor().themed);
    EXPECT_EQ(CurrentCursor().theme, kThemeWatchCursor);
    EXPECT_EQ(SetThemeCursor(999), paramErr);
    EXPECT_EQ(CurrentCursor().theme, kThemeWatchCursor);
    ASSERT_EQ(SetThemeCursor(kThemeContextualMenuArrowCursor), noErr);
    EXPECT_EQ(CurrentCursor().theme, kThemeContextualMenuArrowCursor);
    InitCursor();
    EXPECT_EQ(CurrentCursor().theme, kThemeArrowCursor);
}

TEST_F(Cursors, LevelCountsHidesAndShows) {
    struct Step {
        void (*call)();
        SInt16 level;
    };
    const Step steps[] = {{&ShowCursor, 0}, {&HideCursor, -1}, {&HideCursor, -2}, {&ShowCursor, -1},
                          {&ShowCursor, 0}, {&ShowCursor, 0},  {&HideCursor, -1}, {&InitCursor, 0}};
    for (const Step& step : steps) {
        step.call();
        EXPECT_EQ(CurrentCursor().level, step.level);
        EXPECT_EQ(CurrentCursor().Visible(), step.level == 0);
    }
}

} // namespace

namespace {

using toolbox::display::SdlCursorImage;
using toolbox::display::SdlCursorImageOf;

// The record as SDL takes it: the same bytes, and the hot spot (h as x, v as y) clamped
// into the 16-by-16 square.
TEST(SdlCursorImage, KeepsTheBitsAndClampsTheHotSpot) {
    Cursor record{};
    for (int index = 0; index < 32; ++index) {
        record.data[index] = static_cast<UInt8>(0x80 >> (index % 8));
        record.mask[index] = static_cast<UInt8>(255 - index);
    }
    struct Case {
        Point hotSpot; // v, h
        int x, y;
    };
    const Case cases[] = {{{3, 12}, 12, 3},  {{0, 0}, 0, 0},     {{15, 15}, 15, 15},
                          {{-4, 20}, 15, 0}, {{400, -1}, 0, 15}, {{16, 7}, 7, 15}};
    for (const Case& c : cases) {
        record.hotSpot = c.hotSpot;
        SdlCursorImage image = SdlCursorImageOf(record);
        EXPECT_EQ(image.hotX, c.x) << c.hotSpot.v << ", " << c.hotSpot.h;
        EXPECT_EQ(image.hotY, c.y) << c.hotSpot.v << ", " << c.hotSpot.h;
        EXPECT_EQ(std::memcmp(image.data, record.data, 32), 0);
        EXPECT_EQ(std::memcmp(image.mask, record.mask, 32), 0);
    }
}

} // namespace
