// Script text: measuring, caret positions, hits, portions and justified drawing agree to
// the pixel on the synthetic fonts (exact tables) and on an installed font.
#include "text_support.h"

#include "text/script_text.h"

#include <toolbox/clock.h>
#include <toolbox/script.h>

#include <string>
#include <vector>

namespace {

using test::TextWorld;

constexpr Point kOne{1, 1};

// Synthetic fonts on for one test, and the port's text set up.
class ScriptText : public ::testing::Test {
  protected:
    void SetUp() override { UseSyntheticFonts(true); }
    void TearDown() override {
        UseSyntheticFonts(false);
        SetAntiAliasedTextEnabled(true, 0);
    }
    static void Use(SInt16 font, SInt16 size, Fixed spaceExtra = 0, Fixed charExtra = 0) {
        TextFont(font);
        TextSize(size);
        TextFace(normal);
        SpaceExtra(spaceExtra);
        CharExtra(charExtra);
    }
};

// Pixel positions of every byte offset.
std::vector<int> Positions(const std::string& text, Fixed slop, Point numer, Point denom) {
    std::vector<int> positions;
    for (SInt32 offset = 0; offset <= static_cast<SInt32>(text.size()); ++offset)
        positions.push_back(CharToPixel(text.data(), static_cast<SInt32>(text.size()), slop, offset,
                                        leftCaret, onlyStyleRun, numer, denom));
    return positions;
}

// Exact positions: advances are eighths of the size, extras and slop added as documented.
TEST_F(ScriptText, PositionsFollowTheSyntheticAdvancesExtrasAndSlop) {
    TextWorld world(200, 40);
    struct Case {
        const char* name;
        SInt16 font;
        std::string text;
        Fixed spaceExtra, charExtra, slop;
        Point numer, denom;
        std::vector<int> expected;
    };
    const std::string kanji = "\x88\x9F\x82\xC1"
                              "a"; // two double-byte characters and "a"
    const Case cases[] = {
        {"plain", kFontSyntheticRoman, "iM a", 0, 0, 0, kOne, kOne, {0, 4, 20, 28, 36}},
        {"double width", kFontSyntheticRoman, "iM a", 0, 0, 0, Point{1, 2}, kOne, {0, 8, 40, 56, 72}},
        {"half height only", kFontSyntheticRoman, "iM", 0, 0, 0, Point{1, 1}, Point{2, 1}, {0, 4, 20}},
        {"extras", kFontSyntheticRoman, "a b", 3 << 16, 1 << 16, 0, kOne, kOne, {0, 9, 21, 30}},
        {"extras scaled",
         kFontSyntheticRoman,
         "a b",
         3 << 16,
         1 << 16,
         0,
         Point{1, 2},
         kOne,
         {0, 18, 42, 60}},
        {"slop over two spaces",
         kFontSyntheticRoman,
         "a b c",
         0,
         0,
         11 << 16,
         kOne,
         kOne,
         {0, 8, 22, 30, 43, 51}},
        {"slop without spaces", kFontSyntheticRoman, "ab", 0, 0, 5 << 16, kOne, kOne, {0, 8, 21}},
        {"fractional advances",
         kFontSyntheticRoman,
         "iiii",
         0,
         0,
         0,
         Point{3, 3},
         Point{4, 4},
         {0, 3, 6, 9, 12}},
        {"shift-jis", kFontSyntheticGothic, kanji, 0, 0, 0, kOne, kOne, {0, 0, 16, 16, 32, 40}},
        {"shift-jis slop per character",
         kFontSyntheticGothic,
         kanji,
         0,
         0,
         6 << 16,
         kOne,
         kOne,
         {0, 0, 18, 18, 36, 46}},
        {"lone lead byte at the end", kFontSyntheticGothic, "a\x88", 0, 0, 0, kOne, kOne, {0, 8, 16}},
        {"zero ratio", kFontSyntheticRoman, "iM", 0, 0, 0, Point{0, 1}, kOne, {0, 0, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Use(test.font, 16, test.spaceExtra, test.charExtra);
        EXPECT_EQ(Positions(test.text, test.slop, test.numer, test.denom), test.expected);
    }
}

// PixelToChar(CharToPixel(k)) = k at every character boundary, whatever the font, slop,
// extras and ratio; a point inside a character goes to its nearer edge.
TEST_F(ScriptText, HitsInvertPositionsAtEveryBoundary) {
    TextWorld world(200, 40);
    struct Setting {
        SInt16 font;
        std::string text;
        Fixed spaceExtra, charExtra, slop;
        Point numer, denom;
    };
    const std::string kanji = "a\x88\x9F \x82\xC1\x83\x40z";
    const Setting settings[] = {
        {kFontSyntheticRoman, "Hi, Mom. lily", 0, 0, 0, kOne, kOne},
        {kFontSyntheticRoman, "Hi, Mom. lily", 0x18000, 0x8000, 7 << 16, Point{3, 5}, Point{4, 3}},
        {kFontSyntheticGothic, kanji, 0, 0, 0, kOne, kOne},
        {kFontSyntheticGothic, kanji, 0, 0x10000, 9 << 16, Point{2, 3}, Point{1, 2}},
        {kFontGeneva, "Wavy text, justified", 0, 0, 0, kOne, kOne},
        {kFontGeneva, "Wavy text, justified", 0x10000, 0x4000, 13 << 16, Point{5, 7}, Point{4, 4}},
        {kFontOsaka, kanji, 0, 0, 5 << 16, Point{3, 3}, Point{2, 2}},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.text + " in " + std::to_string(setting.font));
        Use(setting.font, 13, setting.spaceExtra, setting.charExtra);
        const char* text = setting.text.data();
        auto length = static_cast<SInt32>(setting.text.size());
        std::vector<int> positions = Positions(setting.text, setting.slop, setting.numer, setting.denom);
        for (SInt32 offset = 0; offset <= length; ++offset) {
            if (offset > 0 && CharacterByteType(text, static_cast<SInt16>(offset),
                                                FontToScript(setting.font)) == smLastByte)
                continue; // not a boundary
            Boolean leading = false;
            Fixed remaining = 0;
            SInt16 hit = PixelToChar(text, length, setting.slop, positions[offset] << 16, &leading,
                                     &remaining, onlyStyleRun, setting.numer, setting.denom);
            EXPECT_EQ(hit, offset) << "at pixel " << positions[offset];
            EXPECT_EQ(remaining, (positions[offset] - positions[length]) << 16);
        }
        Boolean leading = false;
        Fixed remaining = 0;
        SInt16 past = PixelToChar(text, length, setting.slop, (positions[length] + 3) << 16, &leading,
                                  &remaining, onlyStyleRun, setting.numer, setting.denom);
        EXPECT_EQ(past, length);
        EXPECT_EQ(remaining, 3 << 16);
    }
}

// The nearer edge of a character: the leading half answers the offset before it.
TEST_F(ScriptText, AHitInsideACharacterTakesItsNearerEdge) {
    TextWorld world(200, 40);
    Use(kFontSyntheticRoman, 16);
    struct Case {
        Fixed x;
        SInt16 offset;
        bool leading;
    };
    // "aM": a spans 0..8, M spans 8..24.
    const Case cases[] = {{0, 0, true},       {3 << 16, 0, true},  {4 << 16, 1, false},  {0x7FFFF, 1, false},
                          {8 << 16, 1, true}, {15 << 16, 1, true}, {16 << 16, 2, false}, {-5 << 16, 0, true}};
    for (const Case& test : cases) {
        Boolean leading = !test.leading;
        Fixed remaining = 0;
        EXPECT_EQ(PixelToChar("aM", 2, 0, test.x, &leading, &remaining, onlyStyleRun, kOne, kOne),
                  test.offset)
            << test.x;
        EXPECT_EQ(leading, test.leading) << test.x;
        EXPECT_LT(remaining, 0);
    }
}

// StdTxMeas applies the whole ratio and hands back 1/1, with the scaled font measurements.
TEST_F(ScriptText, StdTxMeasMeasuresAtTheScaledSize) {
    TextWorld world(100, 40);
    Use(kFontSyntheticRoman, 16, 0, 1 << 16);
    Point numer{3, 2}, denom{2, 1}; // vertical 3/2, horizontal 2
    FontInfo info;
    EXPECT_EQ(StdTxMeas(2, "aM", &numer, &denom, &info), 2 * (8 + 16) + 2 * 2);
    EXPECT_EQ(numer.h, 1);
    EXPECT_EQ(numer.v, 1);
    EXPECT_EQ(denom.h, 1);
    EXPECT_EQ(denom.v, 1);
    EXPECT_EQ(info.ascent, 18); // 24 × 3 / 4
    EXPECT_EQ(info.descent, 6);
    EXPECT_EQ(info.leading, 3);
    Point zero{0, 0};
    denom = kOne;
    EXPECT_EQ(StdTxMeas(2, "aM", &zero, &denom, &info), 0);
}

// Portions: spaces of Roman text, characters of Shift-JIS text.
TEST_F(ScriptText, PortionLineCountsSpacesOrCharacters) {
    TextWorld world(100, 40);
    Use(kFontSyntheticRoman, 12);
    EXPECT_EQ(PortionLine("a b  c", 6, onlyStyleRun, kOne, kOne), 3 << 16);
    EXPECT_EQ(PortionLine("abc", 3, onlyStyleRun, kOne, kOne), 0);
    Use(kFontSyntheticGothic, 12);
    EXPECT_EQ(PortionLine("\x88\x9F"
                          "a\x82\xC1",
                          5, onlyStyleRun, kOne, kOne),
              3 << 16);
    EXPECT_EQ(PortionLine("ab", 2, onlyStyleRun, Point{1, -1}, kOne), 0);
}

// Glyph k's ink starts at CharToPixel(k) (boxes one pixel narrower than their advance), the
// pen moves by the width, and nothing is drawn under a zero ratio.
TEST_F(ScriptText, DrawJustifiedPutsEachGlyphAtItsPosition) {
    TextWorld world(200, 40);
    const std::string text = "iM a.W";
    const Fixed slop = 5 << 16;
    const Point numer{2, 3}, denom{2, 2}; // 1.5 wide
    Use(kFontSyntheticRoman, 16, 0x10000, 0x8000);
    std::vector<int> positions = Positions(text, slop, numer, denom);
    MoveTo(10, 30);
    DrawJustified(text.data(), static_cast<SInt32>(text.size()), slop, onlyStyleRun, numer, denom);
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 10 + positions.back());
    EXPECT_EQ(pen.v, 30);
    for (std::size_t k = 0; k < text.size(); ++k) {
        SCOPED_TRACE(k);
        bool ink = text[k] != ' ';
        EXPECT_EQ(world.pixel(10 + positions[k], 29) != 0xFFFFFFFFu, ink);
        EXPECT_EQ(world.pixel(10 + positions[k], 30 - 12),
                  ink ? 0xFF000000u : 0xFFFFFFFFu);                      // top row of the box
        EXPECT_EQ(world.pixel(10 + positions[k], 30 - 13), 0xFFFFFFFFu); // above the ascent
        EXPECT_EQ(world.pixel(10 + positions[k] - 1, 29), 0xFFFFFFFFu);  // the gap before it
    }
    TextWorld blank(100, 40);
    Use(kFontSyntheticRoman, 16);
    MoveTo(10, 30);
    DrawJustified("MMM", 3, 0, onlyStyleRun, Point{1, 0}, kOne);
    Rect box = test::InkBox(blank);
    EXPECT_TRUE(EmptyRect(&box));
}

// A synthetic glyph far larger than the port (ascent 22500, 'a' 14999 wide) draws its box
// by pixels, clipped to the port, and is made without coverage rows: its image costs the
// same at any size (a glyph of this size once took 340 MB and a second per draw).
TEST_F(ScriptText, AGiantSyntheticGlyphDrawsItsBoxWithoutCoverageRows) {
    TextWorld world(40, 40);
    Use(kFontSyntheticRoman, 30000);
    for (SInt16 mode : {srcOr, srcCopy}) {
        SCOPED_TRACE(mode);
        TextMode(mode);
        MoveTo(-14995, 30); // the first box ends at 4, the second starts at 5
        DrawJustified("aa", 2, 0, onlyStyleRun, kOne, kOne);
        for (int v : {0, 29})
            for (int h = 0; h < 40; ++h)
                EXPECT_EQ(world.pixel(h, v), h == 4 ? 0xFFFFFFFFu : 0xFF000000u) << h << "," << v;
        for (int h : {0, 4, 39})
            EXPECT_EQ(world.pixel(h, 30), 0xFFFFFFFFu); // the baseline row is below the ink
    }
    GrafPtr port = nullptr;
    GetPort(&port);
    toolbox::text::ScriptTextLayout layout =
        toolbox::text::LayOutScriptText(*port, reinterpret_cast<const std::uint8_t*>("M"), 1, 0, kOne, kOne);
    toolbox::text::GlyphBitmap image;
    ASSERT_TRUE(toolbox::text::SyntheticImage(layout, layout.characters.front(), image));
    EXPECT_EQ(image.width, 29999);
    EXPECT_EQ(image.height, 22500);
    EXPECT_TRUE(image.solid);
    EXPECT_TRUE(image.coverage.empty());
}

} // namespace

// An installed font: narrow letters measure narrower, twice the ratio about twice the
// width, and with antialiasing off every pixel is ink or background.
TEST(ScriptTextInstalled, DejaVuSansMeasuresAndDrawsTwoLevelWithoutAntialiasing) {
    TextWorld world(300, 60);
    TextFont(kFontGeneva); // DejaVu Sans
    TextSize(12);
    auto width = [](const char* text, Point numer) {
        return CharToPixel(text, 4, 0, 4, leftCaret, onlyStyleRun, numer, kOne);
    };
    EXPECT_LT(width("iiii", kOne), width("MMMM", kOne));
    for (const char* text : {"iiii", "MMMM", "Wave"})
        EXPECT_NEAR(width(text, Point{2, 2}), 2 * width(text, kOne), 4) << text;
    SetAntiAliasedTextEnabled(false, 0);
    SInt16 minimum = -1;
    EXPECT_FALSE(IsAntiAliasedTextEnabled(&minimum));
    EXPECT_EQ(minimum, 0);
    MoveTo(5, 40);
    DrawJustified("Wave a", 6, 0, onlyStyleRun, Point{2, 2}, kOne);
    int ink = 0;
    for (int v = 0; v < 60; ++v)
        for (int h = 0; h < 300; ++h) {
            std::uint32_t pixel = world.pixel(h, v);
            EXPECT_TRUE(pixel == 0xFFFFFFFFu || pixel == 0xFF000000u) << h << "," << v;
            ink += pixel == 0xFF000000u;
        }
    EXPECT_GT(ink, 50);
    SetAntiAliasedTextEnabled(true, 0);
}

// Byte types scan from the start, so a trail byte that looks like a lead byte reads right.
TEST(ScriptBytes, CharacterByteTypeScansFromTheStart) {
    const char text[] = "a\x88\x88\x82\xC1\x81";
    const SInt16 japanese[] = {smSingleByte, smFirstByte, smLastByte, smFirstByte, smLastByte, smFirstByte};
    for (SInt16 offset = 0; offset < 6; ++offset) {
        EXPECT_EQ(CharacterByteType(text, offset, smJapanese), japanese[offset]) << offset;
        EXPECT_EQ(CharacterByteType(text, offset, smRoman), smSingleByte) << offset;
    }
}

// Paint under the blend pen mode mixes the fore colour by the operation colour.
TEST(PenModes, PaintRectBlendsByTheOperationColour) {
    TextWorld world(20, 20);
    RGBColor black{0, 0, 0}, half{0x8000, 0x8000, 0x8000}, quarter{0xC000, 0x4000, 0};
    RGBForeColor(&black);
    EXPECT_EQ(GetPortPenMode(world.get()), patCopy);
    PenMode(blend);
    EXPECT_EQ(GetPortPenMode(world.get()), blend);
    OpColor(&half);
    Rect left{0, 0, 10, 10}, right{0, 10, 10, 20}; // top, left, bottom, right
    PaintRect(&left);
    OpColor(&quarter);
    PaintRect(&right);
    EXPECT_EQ(world.pixel(5, 5), 0xFF7F7F7Fu);
    EXPECT_EQ(world.pixel(15, 5), 0xFF40BFFFu);
    PenMode(patCopy);
    PaintRect(&left);
    EXPECT_EQ(world.pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(world.pixel(5, 15), 0xFFFFFFFFu);
}

// The caret blink interval is a setting tests may change.
TEST(CaretTime, StartsAt32TicksAndCanBeSet) {
    EXPECT_EQ(GetCaretTime(), 32u);
    SetCaretTime(10);
    EXPECT_EQ(GetCaretTime(), 10u);
    SetCaretTime(32);
}
