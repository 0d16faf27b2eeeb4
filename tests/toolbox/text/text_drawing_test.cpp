// Measuring and drawing text: widths agree with the ink and the pen, line
// metrics, faces, text modes, clipping, fallback to the Japanese font, encodings.
#include "text_support.h"

#include <toolbox/fonts.h>
#include <toolbox/regions.h>

#include <array>
#include <cstdlib>

using test::InkBox;
using test::Pascal;
using test::TextWorld;

namespace {

struct SizeCase {
    SInt16 family;
    SInt16 size;
};

class TextSizes : public ::testing::TestWithParam<SizeCase> {};

// Width of text in a family and size, measured in a scratch world.
int WidthOf(SInt16 family, SInt16 size, std::string_view text, UInt8 face = normal) {
    TextWorld world(8, 8);
    TextFont(family);
    TextSize(size);
    TextFace(face);
    return StringWidth(Pascal(text).c_str());
}

} // namespace

// The measured width is where the ink ends and the pen goes; all measuring calls agree.
TEST_P(TextSizes, InkLiesWithinTheMeasuredWidth) {
    const auto [family, size] = GetParam();
    TextWorld world(400, 100);
    ASSERT_EQ(world.status, noErr);
    TextFont(family);
    TextSize(size);
    const std::string text = "Hamburgefonts";
    auto string = Pascal(text);
    SInt16 width = StringWidth(string.c_str());
    ASSERT_GT(width, 0);
    EXPECT_EQ(TextWidth(text.data(), 0, static_cast<SInt16>(text.size())), width);
    int sum = 0;
    for (char character : text)
        sum += CharWidth(static_cast<unsigned char>(character));
    EXPECT_EQ(sum, width);

    const SInt16 penH = 20, baseline = 60;
    MoveTo(penH, baseline);
    DrawString(string.c_str());
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, penH + width);
    EXPECT_EQ(pen.v, baseline);

    Rect ink = InkBox(world);
    ASSERT_FALSE(EmptyRect(&ink));
    EXPECT_GE(ink.left, penH);
    EXPECT_LE(ink.right, penH + width);
    // The ink fills the measured width: it starts and ends within a few pixels of it.
    EXPECT_LE(ink.left, penH + size / 4 + 1);
    EXPECT_GE(ink.right, penH + width - size / 4 - 1);

    FontInfo info;
    GetFontInfo(&info);
    EXPECT_GE(ink.top, baseline - info.ascent);
    EXPECT_LE(ink.bottom, baseline + info.descent);
    EXPECT_LT(ink.top, baseline - size / 2); // capitals reach well above the baseline
    EXPECT_GT(ink.bottom, baseline);         // 'g' descends below it
}

INSTANTIATE_TEST_SUITE_P(FamiliesAndSizes, TextSizes,
                         ::testing::Values(SizeCase{kFontGeneva, 12}, SizeCase{kFontGeneva, 24},
                                           SizeCase{kFontTimes, 12}, SizeCase{kFontTimes, 24},
                                           SizeCase{kFontMonaco, 12}, SizeCase{kFontCourier, 18},
                                           SizeCase{kFontNewYork, 36}));

// Twice the size is about twice as wide; size 0 is the default size.
TEST(TextMeasuring, WidthFollowsSize) {
    int small = WidthOf(kFontGeneva, 12, "Hamburgefonts");
    int large = WidthOf(kFontGeneva, 24, "Hamburgefonts");
    EXPECT_GT(large, small * 17 / 10);
    EXPECT_LT(large, small * 23 / 10);
    EXPECT_EQ(WidthOf(kFontGeneva, 0, "Hamburgefonts"),
              WidthOf(kFontGeneva, GetDefFontSize(), "Hamburgefonts"));
}

// Line metrics are positive, fit the size and grow with it.
TEST(TextMeasuring, FontInfoGrowsWithSize) {
    for (SInt16 family : {kFontGeneva, kFontTimes, kFontMonaco, kFontOsaka}) {
        SCOPED_TRACE(family);
        TextWorld world(8, 8);
        TextFont(family);
        std::array<FontInfo, 2> infos;
        std::array<SInt16, 2> sizes{12, 24};
        for (std::size_t index = 0; index < 2; ++index) {
            TextSize(sizes[index]);
            GetFontInfo(&infos[index]);
            const FontInfo& info = infos[index];
            EXPECT_GT(info.ascent, sizes[index] / 2);
            EXPECT_GT(info.descent, 0);
            EXPECT_LE(info.ascent + info.descent, sizes[index] * 2);
            EXPECT_GE(info.widMax, sizes[index] / 2);
            EXPECT_GE(info.leading, 0);
        }
        EXPECT_GT(infos[1].ascent, infos[0].ascent);
        EXPECT_GT(infos[1].descent, infos[0].descent);
        EXPECT_GT(infos[1].widMax, infos[0].widMax);
    }
}

// Monospaced families give every character the same width; proportional ones do not.
TEST(TextMeasuring, MonospacedFamiliesHaveEqualWidths) {
    TextWorld world(8, 8);
    TextSize(14);
    TextFont(kFontMonaco);
    EXPECT_EQ(CharWidth('i'), CharWidth('W'));
    TextFont(kFontCourier);
    EXPECT_EQ(CharWidth('i'), CharWidth('W'));
    TextFont(kFontGeneva);
    EXPECT_LT(CharWidth('i'), CharWidth('W'));
}

// Japanese text draws with the IPA font, whether asked for by name or reached by fallback.
TEST(TextDrawing, JapaneseTextDrawsWithTheIpaFont) {
    const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"; // 日本語
    for (SInt16 family : {kFontOsaka, kFontGeneva}) {
        SCOPED_TRACE(family);
        TextWorld world(200, 60);
        TextFont(family);
        TextSize(20);
        SInt16 width = TextWidth(text.data(), 0, static_cast<SInt16>(text.size()));
        EXPECT_EQ(width, 60); // three full-width characters, each one em
        MoveTo(10, 40);
        DrawText(text.data(), 0, static_cast<SInt16>(text.size()));
        Rect ink = InkBox(world);
        ASSERT_FALSE(EmptyRect(&ink));
        EXPECT_GE(ink.left, 10);
        EXPECT_LE(ink.right, 10 + width);
        EXPECT_GT(ink.right - ink.left, 40);
    }
}

// Fully covered pixels take exactly the fore colour.
TEST(TextDrawing, InkTakesTheForeColour) {
    TextWorld world(200, 60);
    RGBColor red{0xFF00, 0, 0};
    RGBForeColor(&red);
    TextFont(kFontGeneva);
    TextSize(40);
    MoveTo(10, 50);
    DrawString(Pascal("I").c_str());
    bool sawFull = false;
    for (int v = 0; v < 60; ++v)
        for (int h = 0; h < 200; ++h) {
            std::uint32_t pixel = world.pixel(h, v);
            if (pixel == 0xFFFF0000u) sawFull = true;
            // Partial coverage mixes red with white: red stays full, green and blue fall together.
            if (pixel != 0xFFFFFFFFu) {
                EXPECT_EQ(pixel & 0xFFFF0000u, 0xFFFF0000u);
                EXPECT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF);
            }
        }
    EXPECT_TRUE(sawFull);
}

// Ink stays inside the clip region and the port's bounds.
TEST(TextDrawing, ClippedLikeEveryPaint) {
    TextWorld world(200, 60);
    TextFont(kFontGeneva);
    TextSize(24);
    Rect clip{0, 0, 60, 50};
    ClipRect(&clip);
    MoveTo(10, 40);
    DrawString(Pascal("WWWWWWWW").c_str());
    Rect ink = InkBox(world);
    ASSERT_FALSE(EmptyRect(&ink));
    EXPECT_LE(ink.right, 50);
    // Text starting left of the port and running past its right edge draws only inside.
    Rect all{-32768, -32768, 32767, 32767};
    ClipRect(&all);
    MoveTo(-30, 40);
    DrawString(Pascal("WWWWWWWWWWWWWWWWWWWW").c_str());
    Point pen;
    GetPen(&pen);
    EXPECT_GT(pen.h, 200);
}

// Bold is wider, italic leans, underline runs under the whole width below the baseline.
TEST(TextDrawing, FacesChangeInkAndWidth) {
    const std::string text = "Illinois";
    EXPECT_GT(WidthOf(kFontGeneva, 18, text, bold), WidthOf(kFontGeneva, 18, text));
    // Synthetic bold (no bold IPA face is installed) still widens by a pixel per character.
    EXPECT_EQ(WidthOf(kFontOsaka, 18, "AB", bold), WidthOf(kFontOsaka, 18, "AB") + 2);

    TextWorld world(300, 80);
    TextFont(kFontGeneva);
    TextSize(18);
    TextFace(underline);
    MoveTo(10, 40);
    DrawString(Pascal(text).c_str());
    SInt16 width = StringWidth(Pascal(text).c_str());
    bool foundUnderline = false;
    for (int v = 41; v < 46 && !foundUnderline; ++v) {
        bool full = true;
        for (int h = 10; h < 10 + width; ++h)
            full = full && world.pixel(h, v) != 0xFFFFFFFFu;
        foundUnderline =
            full && world.pixel(10 + width, v) == 0xFFFFFFFFu && world.pixel(9, v) == 0xFFFFFFFFu;
    }
    EXPECT_TRUE(foundUnderline);
}

// Italic of a face without a real italic (IPA Gothic) is slanted: the top row starts further right.
TEST(TextDrawing, SyntheticItalicLeansRight) {
    auto leanOf = [](UInt8 face) {
        TextWorld world(100, 100);
        TextFont(kFontOsaka);
        TextSize(60);
        TextFace(face);
        MoveTo(10, 80);
        DrawString(Pascal("I").c_str());
        Rect ink = InkBox(world);
        auto firstInk = [&](int v) {
            for (int h = 0; h < 100; ++h)
                if (world.pixel(h, v) != 0xFFFFFFFFu) return h;
            return -1;
        };
        return firstInk(ink.top) - firstInk(ink.bottom - 1);
    };
    EXPECT_LE(std::abs(leanOf(normal)), 1);
    EXPECT_GE(leanOf(italic), 6);
}

// srcXor twice restores the pixels; srcCopy erases the cell to the back colour; srcBic inks in it.
TEST(TextDrawing, TextModes) {
    TextWorld world(200, 60);
    Rect all{0, 0, 60, 200};
    RGBColor grey{0x8000, 0x8000, 0x8000};
    RGBForeColor(&grey);
    PaintRect(&all);
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    TextFont(kFontGeneva);
    TextSize(24);
    auto text = Pascal("Xor");

    TextMode(srcXor);
    MoveTo(10, 40);
    DrawString(text.c_str());
    int inverted = 0;
    for (int v = 0; v < 60; ++v)
        for (int h = 0; h < 200; ++h)
            inverted += world.pixel(h, v) == 0xFF7F7F7Fu;
    EXPECT_GT(inverted, 20);
    MoveTo(10, 40);
    DrawString(text.c_str());
    for (int v = 0; v < 60; ++v)
        for (int h = 0; h < 200; ++h)
            ASSERT_EQ(world.pixel(h, v), 0xFF808080u) << h << "," << v;

    TextMode(srcCopy);
    MoveTo(10, 40);
    SInt16 width = StringWidth(text.c_str());
    DrawString(text.c_str());
    FontInfo info;
    GetFontInfo(&info);
    EXPECT_EQ(world.pixel(10 + width - 1, 40 - info.ascent), 0xFFFFFFFFu); // erased corner of the cell
    EXPECT_EQ(world.pixel(10 + width, 40), 0xFF808080u);                   // outside the cell

    TextMode(srcBic);
    PaintRect(&all);
    MoveTo(10, 40);
    DrawString(text.c_str());
    Rect ink = InkBox(world);
    EXPECT_FALSE(EmptyRect(&ink)) << "srcBic draws in the back colour (white) over black";
}

// Bytes that are not UTF-8 read as Mac Roman; control characters take no room.
TEST(TextMeasuring, EncodingsAndControlCharacters) {
    TextWorld world(8, 8);
    TextFont(kFontGeneva);
    TextSize(16);
    const char macRoman[] = "caf\x8E";
    const char utf8[] = "caf\xC3\xA9";
    EXPECT_EQ(TextWidth(macRoman, 0, 4), TextWidth(utf8, 0, 5));
    EXPECT_GT(TextWidth(macRoman, 3, 1), 0);
    EXPECT_EQ(CharWidth(0x8E), TextWidth(utf8, 3, 2));
    EXPECT_EQ(CharWidth(0x65E5), TextWidth("\xE6\x97\xA5", 0, 3)); // a code point above 0xFF
    const char withControls[] = "a\tb\r\n";
    EXPECT_EQ(TextWidth(withControls, 0, 5), TextWidth("ab", 0, 2));
    EXPECT_EQ(TextWidth("abc", 0, 0), 0);
    EXPECT_EQ(TextWidth("abc", 0, -3), 0);
    EXPECT_EQ(TextWidth(nullptr, 0, 3), 0);
}

// Without a current port the calls measure nothing and draw nothing.
TEST(TextMeasuring, NoCurrentPort) {
    CGrafPtr saved;
    GetGWorld(&saved, nullptr);
    SetGWorld(nullptr, nullptr);
    EXPECT_EQ(StringWidth(Pascal("abc").c_str()), 0);
    FontInfo info{1, 1, 1, 1};
    GetFontInfo(&info);
    EXPECT_EQ(info.ascent, 0);
    DrawString(Pascal("abc").c_str());
    TextFont(kFontTimes);
    SetGWorld(saved, nullptr);
}
