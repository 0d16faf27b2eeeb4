// The graphics modes' families (alpha modes, modes that draw with a colour) and the scope
// that gives the current port a mode's colour and gives the port's own back afterwards.
#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>
#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>

// Found by argument lookup from the assertions: RGBColor lives in the global namespace.
static bool operator==(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

namespace {

// Every mode the drawing code knows, a few it does not, and what each is.
struct ModeCase {
    SInt16 mode;
    bool alpha;      // IsAlphaGraphicsMode
    bool colour;     // GraphicsModeTakesColour
    bool isOpColour; // the colour is the operation colour (else the background colour)
};
constexpr ModeCase kModes[] = {
    {srcCopy, false, false, false},
    {srcOr, false, false, false},
    {patCopy, false, false, false},
    {blend, false, true, true},
    {transparent, false, true, false},
    {ditherCopy, false, false, false},
    {graphicsModeStraightAlpha, true, false, false},
    {graphicsModePreWhiteAlpha, true, false, false},
    {graphicsModePreBlackAlpha, true, false, false},
    {graphicsModeComposition, false, false, false},
    {graphicsModeStraightAlphaBlend, true, true, true},
    {graphicsModePreMulColorAlpha, true, true, true},
    {-1, false, false, false},
    {262, false, false, false},
};

TEST(GraphicsModes, TellAlphaModesAndModesThatTakeAColour) {
    for (const ModeCase& c : kModes) {
        EXPECT_EQ(IsAlphaGraphicsMode(c.mode), c.alpha) << c.mode;
        EXPECT_EQ(GraphicsModeTakesColour(c.mode), c.colour) << c.mode;
    }
}

TEST(GraphicsModeColourScope, SetsTheModesColourAndRestoresThePorts) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 4, 4};
    ASSERT_EQ(QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0), noErr);
    SavedGWorld saved;
    SetGWorld(world, nullptr);
    const RGBColor operation{0x1111, 0x2222, 0x3333}, background{0x4444, 0x5555, 0x6666};
    const RGBColor colour{0xAAAA, 0xBBBB, 0xCCCC};
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.mode);
        OpColor(&operation);
        RGBBackColor(&background);
        {
            GraphicsModeColourScope scope(c.mode, colour);
            EXPECT_EQ(world->opColor, c.colour && c.isOpColour ? colour : operation);
            EXPECT_EQ(world->backColor, c.colour && !c.isOpColour ? colour : background);
        }
        EXPECT_EQ(world->opColor, operation);
        EXPECT_EQ(world->backColor, background);
    }
    DisposeGWorld(world);
}

// Without a current port the scope has nothing to set: no port's colours change, and it
// does not fail.
TEST(GraphicsModeColourScope, WithoutAPortTouchesNoPort) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 4, 4};
    ASSERT_EQ(QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0), noErr);
    const RGBColor operation = world->opColor, background = world->backColor;
    SavedGWorld saved;
    SetGWorld(nullptr, nullptr);
    for (const ModeCase& c : kModes) {
        {
            GraphicsModeColourScope scope(c.mode, RGBColor{1, 2, 3});
            EXPECT_EQ(world->opColor, operation) << c.mode;
            EXPECT_EQ(world->backColor, background) << c.mode;
        }
        EXPECT_EQ(world->opColor, operation) << c.mode;
        EXPECT_EQ(world->backColor, background) << c.mode;
    }
    DisposeGWorld(world);
}

} // namespace
