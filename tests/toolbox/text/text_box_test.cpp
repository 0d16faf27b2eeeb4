// TXNDrawCFStringTextBox: the box erased in the back colour, the text in the fore colour
// from the box's top left, nothing outside the box or the caller's clip, and the clip and
// pen as they were.
#include "text_support.h"

#include <toolbox/regions.h>
#include <toolbox/text_boxes.h>

using test::InkBox;
using test::TextWorld;

namespace {

constexpr std::uint32_t kGrey = 0xFFE2E2E2u, kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

void UseSplashColours() {
    const RGBColor black{0, 0, 0}, grey{0xE200, 0xE200, 0xE200};
    RGBForeColor(&black);
    RGBBackColor(&grey);
    TextSize(11);
}

// How many pixels of the world inside (true) or outside (false) box have colour.
int Count(const TextWorld& world, const Rect& box, bool inside, std::uint32_t colour) {
    Rect bounds;
    GetPortBounds(world.get(), &bounds);
    int count = 0;
    for (int v = bounds.top; v < bounds.bottom; ++v)
        for (int h = bounds.left; h < bounds.right; ++h) {
            Point point{static_cast<SInt16>(v), static_cast<SInt16>(h)};
            if (PtInRect(point, &box) == inside && world.pixel(h, v) == colour) ++count;
        }
    return count;
}

} // namespace

TEST(TextBox, ErasesTheBoxAndDrawsTheLineInside) {
    TextWorld world(300, 60);
    UseSplashColours();
    MoveTo(5, 7);
    const Rect box{10, 20, 23, 226}; // 13 high, 206 wide, as the splash's version line
    ASSERT_EQ(TXNDrawCFStringTextBox("Ostrel 4 Editor - 1.0 \xC3\xA9t\xC3\xA9", &box), noErr);
    // Grey background, black ink, all inside the box; the ink starts near the box's left.
    EXPECT_GT(Count(world, box, true, kGrey), 1000);
    EXPECT_GT(Count(world, box, true, kBlack), 20);
    EXPECT_EQ(Count(world, box, false, kWhite), 300 * 60 - (23 - 10) * (226 - 20));
    // Pen and clip untouched: a paint afterwards reaches outside the box.
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 5);
    EXPECT_EQ(pen.v, 7);
    const Rect corner{50, 280, 60, 300};
    PaintRect(&corner);
    EXPECT_EQ(world.pixel(290, 55), kBlack);
}

// Text longer than the box is cut at its right edge; the caller's clip still holds.
TEST(TextBox, ClipsToTheBoxAndTheCallersClip) {
    TextWorld world(300, 40);
    UseSplashColours();
    std::string longText(80, 'W');
    const Rect box{5, 10, 18, 60};
    ASSERT_EQ(TXNDrawCFStringTextBox(longText, &box), noErr);
    Rect ink = InkBox(world);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 60);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.bottom, 18);

    TextWorld clipped(100, 40);
    UseSplashColours();
    const Rect clip{0, 0, 40, 30};
    ClipRect(&clip);
    ASSERT_EQ(TXNDrawCFStringTextBox("WWWWWWWW", &box), noErr);
    EXPECT_EQ(InkBox(clipped).right, 30);
}

TEST(TextBox, RefusesMissingBoxOrPort) {
    {
        TextWorld world(10, 10);
        EXPECT_EQ(TXNDrawCFStringTextBox("x", nullptr), paramErr);
        const Rect empty{5, 5, 5, 9};
        EXPECT_EQ(TXNDrawCFStringTextBox("x", &empty), noErr);
        EXPECT_EQ(InkBox(world).right, 0);
    }
    SetGWorld(nullptr, nullptr);
    const Rect box{0, 0, 10, 10};
    EXPECT_EQ(TXNDrawCFStringTextBox("x", &box), qdNoPortErr);
}
