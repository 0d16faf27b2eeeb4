// DRAWTEXT and ERASE on synthetic box glyphs: pixel tables for the opacity codes, a
// selection over three lines, update bands, strike-through, baseline shift, caret phases
// and picture items; the port as found afterwards, also when an item's DRAW raises.
//
// At 16 points a glyph is a box from the line's top (ascent 12 above the baseline) to the
// baseline, its advance less one pixel wide: "a" covers x 0..6, "M" 8..22.
#include "layout_fixture.h"

namespace scribl_test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

class DrawTest : public LayoutTest {
  protected:
    void SetUp() override {
        LayoutTest::SetUp();
        const std::pair<uint16_t, Value> fields[] = {
            {S::Q_SELECTIONSHOWN, gqFalse},           {S::Q_SELECTIONSTART, makeInteger(0)},
            {S::Q_SELECTIONSTOP, makeInteger(0)},     {S::Q_SELECTIONOP, makeInteger(0)},
            {S::Q_SELECTIONRED, makeInteger(0)},      {S::Q_SELECTIONGREEN, makeInteger(0)},
            {S::Q_SELECTIONBLUE, makeInteger(255)},   {S::Q_BACKGROUNDRED, makeInteger(0)},
            {S::Q_BACKGROUNDGREEN, makeInteger(255)}, {S::Q_BACKGROUNDBLUE, makeInteger(0)},
        };
        for (const auto& [id, value] : fields)
            setField(roots[kField], id, value);
    }
    void select(int32_t start, int32_t stop, int32_t code, int32_t left, int32_t top, int32_t right,
                int32_t bottom) {
        const std::pair<uint16_t, int32_t> fields[] = {
            {S::Q_SELECTIONSTART, start},   {S::Q_SELECTIONSTOP, stop}, {S::Q_SELECTIONOP, code},
            {S::Q_SELECTIONLEFT, left},     {S::Q_SELECTIONTOP, top},   {S::Q_SELECTIONRIGHT, right},
            {S::Q_SELECTIONBOTTOM, bottom},
        };
        for (const auto& [id, value] : fields)
            setField(roots[kField], id, makeInteger(value));
        setField(roots[kField], S::Q_SELECTIONSHOWN, gqTrue);
    }
    void place(int32_t left, int32_t top) {
        setField(roots[kField], S::Q_LEFT, makeInteger(left));
        setField(roots[kField], S::Q_TOP, makeInteger(top));
    }
    int32_t draw(int32_t y = 0, int32_t height = 200) {
        return send(S::Q_DRAWTEXT, roots[kField],
                    {makeInteger(0), makeInteger(y), makeInteger(300), makeInteger(height)});
    }
    int32_t erase(int32_t x, int32_t y, int32_t width, int32_t height) {
        return send(S::Q_ERASE, roots[kField],
                    {makeInteger(x), makeInteger(y), makeInteger(width), makeInteger(height)});
    }
    bool idleCaret() {
        Value result{};
        EXPECT_EQ(send(S::Q_IDLECARET, roots[kField], {}, &result), 0);
        return result == gqTrue;
    }
};

FieldPlan redText(const std::string& text) {
    FieldPlan plan = plain(text);
    plan.styles[0].red = 255;
    return plan;
}

struct Probe {
    int h, v;
    uint32_t pixel;
};

void expectPixels(const TextWorld& port, std::initializer_list<Probe> probes) {
    for (const Probe& probe : probes)
        EXPECT_EQ(port.pixel(probe.h, probe.v), probe.pixel) << probe.h << "," << probe.v;
}

// A one-character selection over "a" of "aM" at (10, 20): the band covers x 10..17 and the
// line's 18 rows; the glyph of "a" is drawn over a painted band and inverted with it.
TEST_F(DrawTest, SelectionBandByOpacityCode) {
    setUpField(redText("aM"));
    ASSERT_EQ(format(100), 0);
    place(10, 20);
    struct Case {
        int32_t code;
        uint32_t glyph, gap, belowGlyph;
    };
    const Case cases[] = {
        {0, kRed, kBlue, kBlue},
        {50, kRed, 0xFF7F7FFFu, 0xFF7F7FFFu},
        {25, kRed, 0xFF4040FFu, 0xFF4040FFu},
        {-1, 0xFF00FFFFu, kBlack, kBlack},
        {100, kRed, kWhite, kWhite},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.code);
        TextWorld port(100, 60);
        select(0, 1, test.code, 0, 0, 8, 18);
        ASSERT_EQ(draw(), 0);
        expectPixels(port, {{10, 20, test.glyph},
                            {17, 20, test.gap},
                            {10, 35, test.belowGlyph},
                            {18, 35, kWhite},
                            {18, 20, kRed},
                            {10, 38, kWhite}});
        GrafPtr current = port.get();
        EXPECT_EQ(GetPortPenMode(current), patCopy);
        RGBColor fore, op;
        GetForeColor(&fore);
        GetPortOpColor(current, &op);
        EXPECT_EQ(fore.red, 0);
        EXPECT_EQ(fore.blue, 0);
        EXPECT_EQ(op.red, 0);
    }
}

TEST_F(DrawTest, EraseByOpacityCode) {
    setUpField(redText("a"));
    const std::pair<int32_t, uint32_t> cases[] = {
        {0, 0xFF00FF00u}, {50, 0xFF7FFF7Fu}, {-1, kBlack}, {100, kWhite}};
    for (const auto& [code, pixel] : cases) {
        TextWorld port(20, 20);
        setField(roots[kField], S::Q_BACKGROUNDOP, makeInteger(code));
        ASSERT_EQ(erase(2, 3, 5, 4), 0);
        expectPixels(port, {{2, 3, pixel}, {6, 6, pixel}, {7, 6, kWhite}, {2, 7, kWhite}});
        EXPECT_EQ(GetPortPenMode(port.get()), patCopy);
    }
}

// From the middle of line 1 to the middle of line 3: line 1 from SELECTIONLEFT to its right
// end, line 2 whole, line 3 from its left edge to SELECTIONRIGHT (rows 14 have no ink).
TEST_F(DrawTest, ThreeLineSelection) {
    setUpField(plain("aaa\rbbb\rccc"));
    ASSERT_EQ(format(100), 0);
    TextWorld port(100, 80);
    select(1, 9, 0, 8, 0, 16, 54);
    ASSERT_EQ(draw(), 0);
    expectPixels(port, {{7, 14, kWhite},
                        {8, 14, kBlue},
                        {23, 14, kBlue},
                        {24, 14, kWhite},
                        {0, 32, kBlue},
                        {23, 32, kBlue},
                        {24, 32, kWhite},
                        {0, 50, kBlue},
                        {15, 50, kBlue},
                        {16, 50, kWhite}});
}

// Only lines the update band touches are drawn; a band ending on a line's top draws it.
TEST_F(DrawTest, UpdateBandEndingOnALinesTop) {
    setUpField(plain("aaa\rbbb\rccc"));
    ASSERT_EQ(format(100), 0);
    TextWorld port(100, 80);
    ASSERT_EQ(draw(0, 18), 0);
    expectPixels(port, {{0, 0, kBlack}, {0, 18, kBlack}, {0, 36, kWhite}});
    TextWorld second(100, 80);
    ASSERT_EQ(draw(19, 17), 0);
    expectPixels(second, {{0, 0, kWhite}, {0, 18, kBlack}, {0, 36, kBlack}});
}

// Strike-through: a line size / 3 above the baseline from the run's start to one pixel
// before its end; a baseline shift moves the run down.
TEST_F(DrawTest, StrikeThroughAndBaselineShift) {
    FieldPlan struck = plain("a a");
    struck.styles[0].face = 8;
    setUpField(struck);
    ASSERT_EQ(format(100), 0);
    {
        TextWorld port(40, 30);
        ASSERT_EQ(draw(), 0);
        expectPixels(port,
                     {{12, 7, kBlack}, {12, 6, kWhite}, {12, 8, kWhite}, {23, 7, kBlack}, {24, 7, kWhite}});
    }
    // "b" shifted 3 down beside an unshifted "a": the line's ascent stays 12, "b" hangs lower.
    FieldPlan shifted = plain("ab");
    Style down;
    down.baselineShift = 3;
    shifted.styles.push_back(down);
    shifted.blocks = {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}, BlockRun{2, 0}}}};
    setUpField(shifted);
    ASSERT_EQ(format(100), 0);
    TextWorld port(40, 30);
    ASSERT_EQ(draw(), 0);
    expectPixels(
        port,
        {{0, 0, kBlack}, {0, 12, kWhite}, {8, 2, kWhite}, {8, 3, kBlack}, {8, 14, kBlack}, {8, 15, kWhite}});
}

// A caret inverts two pixels around SELECTIONLEFT in its shown phase, nothing when hidden.
TEST_F(DrawTest, CaretPhasesFollowIdleCaret) {
    setUpField(plain("aa"));
    ASSERT_EQ(format(100), 0);
    select(1, 1, -1, 8, 0, 8, 18);
    ASSERT_TRUE(idleCaret()); // shown
    {
        TextWorld port(40, 30);
        ASSERT_EQ(draw(), 0);
        expectPixels(port,
                     {{6, 15, kWhite}, {7, 15, kBlack}, {8, 15, kBlack}, {9, 15, kWhite}, {7, 0, kBlack}});
    }
    clock.AdvanceTicks(GetCaretTime() + 1);
    ASSERT_TRUE(idleCaret()); // hidden
    TextWorld port(40, 30);
    ASSERT_EQ(draw(), 0);
    expectPixels(port, {{7, 15, kWhite}, {8, 15, kWhite}, {7, 0, kWhite}});
}

// A picture run sends its item DRAW with the run's box; an item that raises leaves no lock
// and the port as found.
TEST_F(DrawTest, PictureItemsDrawInTheirBox) {
    FieldPlan plan;
    plan.text = "a*";
    plan.blocks = {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, ~1, 20, 30, 0}, BlockRun{2, 0}}}};
    setUpField(plan);
    ASSERT_EQ(format(100), 0);
    place(10, 20);
    // The recording item and its list are objects of the harness's module.
    Value list{};
    ASSERT_EQ(run([&] {
                  roots[kItems] = qel::fqCreate(machine, Q_CRECORDINGITEM);
                  list = qel::fqSend(machine, Q_LISTOF, qel::fqFetch(machine, Q_OSCRIBLTESTKIT),
                                     {roots[kItems]});
              }),
              0);
    setField(roots[kField], S::Q_ITEMS, list);
    TextWorld port(100, 80);
    TextFont(kFontTimes);
    TextSize(9);
    ASSERT_EQ(draw(), 0);
    std::string recorded;
    ASSERT_EQ(run([&] {
                  for (int index = 1; index <= 4; ++index) {
                      Value value =
                          qel::fqSend(machine, Q_GETAT, qel::fqGetField(machine, roots[kItems], Q_DRAWN),
                                      {makeInteger(index)});
                      recorded += std::to_string(qel::integerOf(value)) + " ";
                  }
              }),
              0);
    EXPECT_EQ(recorded, "18 20 20 30 "); // pen after "a", baseline 50 less the picture's 30
    ASSERT_EQ(run([&] { qel::fqPutField(machine, roots[kItems], Q_FAILURE, makeInteger(12345)); }), 0);
    EXPECT_EQ(draw(), 12345);
    CGrafPtr current = nullptr;
    GetGWorld(&current, nullptr);
    EXPECT_EQ(current, port.get());
    EXPECT_EQ(GetPortTextFont(current), kFontTimes);
    EXPECT_EQ(GetPortTextSize(current), 9);
}

} // namespace
} // namespace scribl_test

namespace scribl_test {
namespace {

// ANTIALIAS false draws an installed font with two levels for the call only; NONE leaves
// the system's antialiasing.
TEST_F(DrawTest, AntialiasWishHoldsForTheCallOnly) {
    UseSyntheticFonts(false); // the application font: DejaVu Sans
    setUpField(plain("Wave"));
    ASSERT_EQ(format(200), 0);
    auto greys = [&](Value wish) {
        setField(roots[kField], S::Q_ANTIALIAS, wish);
        TextWorld port(100, 40);
        EXPECT_EQ(draw(), 0);
        SInt16 minimum = -1;
        EXPECT_TRUE(IsAntiAliasedTextEnabled(&minimum));
        EXPECT_EQ(minimum, 0);
        int count = 0, ink = 0;
        for (int v = 0; v < 40; ++v)
            for (int h = 0; h < 100; ++h) {
                uint32_t pixel = port.pixel(h, v);
                count += pixel != kWhite && pixel != kBlack;
                ink += pixel != kWhite;
            }
        EXPECT_GT(ink, 20);
        return count;
    };
    EXPECT_EQ(greys(gqFalse), 0);
    EXPECT_GT(greys(gqVoid), 0);
}

} // namespace
} // namespace scribl_test
