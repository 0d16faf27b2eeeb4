// Theme drawing states: what a state saves and puts back (pen, colours, background pattern,
// text), states nesting in any order, each released once, and stale states refused. Also the
// background pattern itself: erasing paints the fore colour where its bits are set.
#include "../quickdraw/test_support.h"

#include <toolbox/appearance.h>

using namespace test;

namespace {

const RGBColor kRed{0xFFFF, 0, 0}, kBlue{0, 0, 0xFFFF};

// The drawing settings a state covers, read from a port.
struct Settings {
    Point penSize;
    SInt16 penMode;
    RGBColor fore, back;
    Pattern pattern;
    SInt16 font, size, mode;
    Style face;
    bool operator==(const Settings& other) const {
        auto same = [](const RGBColor& a, const RGBColor& b) {
            return a.red == b.red && a.green == b.green && a.blue == b.blue;
        };
        return penSize.h == other.penSize.h && penSize.v == other.penSize.v && penMode == other.penMode &&
               same(fore, other.fore) && same(back, other.back) &&
               std::equal(pattern.pat, pattern.pat + 8, other.pattern.pat) && font == other.font &&
               size == other.size && mode == other.mode && face == other.face;
    }
};

Settings Read(GrafPtr port) {
    return Settings{port->penSize,  port->penMode,  port->foreColor, port->backColor, port->backPattern,
                    port->textFont, port->textSize, port->textMode,  port->textFace};
}

// Changes every setting a state covers.
void Scramble(GrafPtr port, UInt8 seed) {
    PenSize(seed, seed);
    PenMode(blend);
    RGBColor fore{UInt16(seed * 100), 0, 0}, back{0, UInt16(seed * 100), 0};
    RGBForeColor(&fore);
    RGBBackColor(&back);
    Pattern pattern;
    std::fill(pattern.pat, pattern.pat + 8, seed);
    BackPat(&pattern);
    port->textFont = seed;
    port->textSize = SInt16(seed + 1);
    port->textMode = SInt16(seed + 2);
    port->textFace = seed;
}

} // namespace

TEST(ThemeDrawingState, SavesAndRestoresEverySetting) {
    World world(8, 8);
    GrafPtr port = world.get();
    Scramble(port, 3);
    const Settings before = Read(port);
    const int live = toolbox::appearance::LiveDrawingStates();
    ThemeDrawingState state = nullptr;
    ASSERT_EQ(GetThemeDrawingState(&state), noErr);
    EXPECT_EQ(toolbox::appearance::LiveDrawingStates(), live + 1);
    Scramble(port, 9);
    ASSERT_FALSE(Read(port) == before);
    ASSERT_EQ(SetThemeDrawingState(state, false), noErr);
    EXPECT_TRUE(Read(port) == before);
    Scramble(port, 9);
    ASSERT_EQ(SetThemeDrawingState(state, true), noErr) << "still live: it was not disposed";
    EXPECT_TRUE(Read(port) == before);
    EXPECT_EQ(toolbox::appearance::LiveDrawingStates(), live);
    EXPECT_EQ(SetThemeDrawingState(state, true), paramErr) << "released";
    EXPECT_EQ(DisposeThemeDrawingState(state), paramErr);
}

// Nested saves each come back by their own restore, whatever the order; each is released once.
TEST(ThemeDrawingState, StatesNest) {
    World world(8, 8);
    GrafPtr port = world.get();
    const int live = toolbox::appearance::LiveDrawingStates();
    Scramble(port, 1);
    const Settings outer = Read(port);
    ThemeDrawingState first = nullptr, second = nullptr;
    ASSERT_EQ(GetThemeDrawingState(&first), noErr);
    Scramble(port, 2);
    const Settings inner = Read(port);
    ASSERT_EQ(GetThemeDrawingState(&second), noErr);
    Scramble(port, 5);
    ASSERT_EQ(SetThemeDrawingState(second, true), noErr);
    EXPECT_TRUE(Read(port) == inner);
    ASSERT_EQ(SetThemeDrawingState(first, true), noErr);
    EXPECT_TRUE(Read(port) == outer);
    EXPECT_EQ(toolbox::appearance::LiveDrawingStates(), live);
    SetGWorld(nullptr, nullptr);
    ThemeDrawingState none = nullptr;
    EXPECT_EQ(GetThemeDrawingState(&none), paramErr) << "no port is current";
    EXPECT_EQ(none, nullptr);
}

// PenNormal resets the pen's size and mode; erasing follows the background pattern from the
// port's local (0, 0), also after the origin moved.
TEST(BackgroundPattern, ErasePaintsThePattern) {
    World world(16, 8);
    PenSize(4, 4);
    PenMode(blend);
    PenNormal();
    EXPECT_EQ(world.get()->penSize.h, 1);
    EXPECT_EQ(world.get()->penMode, patCopy);
    RGBForeColor(&kBlue);
    RGBBackColor(&kRed);
    Pattern columns; // the leftmost pixel of every 8 is set
    std::fill(columns.pat, columns.pat + 8, 0x80);
    BackPat(&columns);
    const Rect all{0, 0, 8, 16};
    EraseRect(&all);
    const std::uint32_t blue = 0xFF0000FFu, red = 0xFFFF0000u;
    for (int h = 0; h < 16; ++h)
        EXPECT_EQ(world.pixel(h, 3), h % 8 == 0 ? blue : red) << h;
    SetOrigin(-3, 0); // local 0 is now pixel 3
    Rect local{0, -3, 8, 13};
    EraseRect(&local);
    SetOrigin(0, 0);
    for (int h = 0; h < 16; ++h)
        EXPECT_EQ(world.pixel(h, 3), (h + 5) % 8 == 0 ? blue : red) << h;
    const Pattern clear;
    BackPat(&clear);
    EraseRect(&all);
    EXPECT_EQ(world.pixel(0, 0), red) << "all clear: the back colour alone";
}
