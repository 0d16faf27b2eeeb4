// FORMATTEXT on the synthetic fonts: line buffers in exact hex for breaking, alignment,
// justification, tabs, pictures, spacing, pages and Japanese text; the geometry natives at
// line boundaries; errors reported in STATUS with the old results kept.
//
// Synthetic Roman at 16: ascent 12, descent 4, leading 2; "a" and a space 8 wide, "M" 16,
// "i" 4. Synthetic Gothic: double-byte characters 16 wide.
#include "layout_fixture.h"

namespace scribl_test {
namespace {

// Lays out small hand-written fields and compares the results with numbers worked out from the
// synthetic fonts' widths. Each test writes the field's buffers with setUpField, runs format, and
// only then reads the line buffer, the data size or the geometry answers, which all come from that
// last layout. Most line shapes sit in one table run by a single loop; the tests after it cover
// what a table row can't show, such as the state of the port, failures, resized pictures and
// scaling. The same field is reused from case to case, so each case has to write its buffers anew.
const std::string kLine16 = "00 0C 00 04 02"; // ascent 12, descent 4, leading 2

// One row of the table. expected is the whole line buffer with its terminator, and height is the
// DATAHEIGHT, which equals the terminator's top in each row. A pageHeight other than 0 keeps lines
// from crossing a page end: with 40, the third 18-high line would span 36 to 54, so it starts at
// 40.
struct LayoutCase {
    const char* name;
    FieldPlan plan;
    int32_t width;
    int32_t pageHeight;
    std::string expected;
    int32_t height;
};

// The codes are 0 justified, 0x10 left, 0x20 right and 0x30 centred. Not every line records its
// paragraph's code: the lines that split "MMMMMM" are stored as left aligned, and only the last is
// centred, at (40 - 32) / 2 = 4. The last line of the justified paragraph is left aligned too.
Paragraph aligned(uint8_t alignment) {
    Paragraph p;
    p.alignment = alignment;
    return p;
}

// Tab kinds use the same codes as alignment. With "a\tb" and a stop at 72, the gap starts at 8: a
// left stop puts "b" at 72 (gap 64), a right stop makes it end there (56), a centre stop puts its
// middle there (60). Without stops, the default interval of 36 gives a gap of 28, and an interval
// of 0 gives none.
Paragraph withTabs(std::vector<Paragraph::Tab> tabs, Paragraph::Tab defaultTab = {0x10, 36}) {
    Paragraph p;
    p.tabs = std::move(tabs);
    p.defaultTab = defaultTab;
    return p;
}

// The spacing sets the line's full height in both cases here: -20 gives 15 + 5 + 0 and 30 gives 22
// + 7 + 1 for ascent, descent and leading.
Paragraph spaced(int8_t spacing) {
    Paragraph p;
    p.lineSpacing = spacing;
    return p;
}

// "a", a picture of 20 × 30 with code, and the NUL.
FieldPlan pictureField(int16_t code) {
    FieldPlan plan;
    plan.text = "a*";
    // ~1 marks a picture run of item 1. The NUL has a run of its own, because the picture's run
    // covers just the "*" byte.
    plan.blocks = {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, ~1, 20, 30, code}, BlockRun{2, 0}}}};
    return plan;
}

// top is measured from the baseline, negative upwards, and the line grows to hold both the picture
// and the text's 12 above and 4 below. Code 0 stands the 30-high picture on the baseline (top
// -30), code 1 centres it there (-15), code 2 hangs it below (0). Codes 3, 4, 5 and 7 centre it on
// the text, whose middle is 4 up: -4 - 15 = -19. Code 6 aligns the tops (-12), code 8 the bottoms
// (-26).
std::string pictureLine(int ascent, int descent, int top, int code) {
    // The width 28 is "a" (8) and the picture (20). The last text run has length 0: the NUL takes
    // part as a run but adds no width.
    return records({header(0, ascent, descent, 2, 0x10, 0, 28, 3), textRun(0, 0, 1),
                    pictureRun(1, -2, 20, 30, code, top), textRun(2, 0, 0),
                    terminator(ascent + descent + 2)});
}

// "a" and a lead byte in one block, the NUL in the next.
FieldPlan loneLeadByte() {
    // The lead byte has no second byte within its block, so it must count as a single 8-wide
    // character and not join with the NUL of the next block.
    FieldPlan plan = japanese("a\x88");
    plan.blocks = {Block{0, 0, {BlockRun{0, 0}}}, Block{2, 0, {BlockRun{2, 0}}}};
    return plan;
}

std::vector<LayoutCase> layoutCases() {
    // In the justified row "aa bb" is 40 wide, and the missing 20 go to its one space, stored as
    // 20 << 16. In the small tsu row two characters of 16 would fit in 40, but the tsu may not
    // start a line, so the second kanji moves down with it; with a third kanji instead, the first
    // line keeps two.
    return {
        {"empty field", plain(""), 100, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 0, 1), textRun(0, 0, 0), terminator(18)}), 18},
        {"no blocks", noBlocks(""), 100, 0, terminator(0), 0},
        {"word split in a centred paragraph", plain("MMMMMM", aligned(0x30)), 40, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 32, 1), textRun(0, 0, 2), header(18, 12, 4, 2, 0x10, 0, 32, 1),
                  textRun(2, 0, 2), header(36, 12, 4, 2, 0x30, 4, 32, 1), textRun(4, 0, 2), terminator(54)}),
         54},
        {"justified line drops its trailing space", plain("aa bb cc", aligned(0)), 60, 0,
         records({header(0, 12, 4, 2, 0, 0, 60, 1), textRun(0, 0, 5, 20 << 16),
                  header(18, 12, 4, 2, 0x10, 0, 16, 1), textRun(6, 0, 2), terminator(36)}),
         36},
        {"right aligned", plain("aM", aligned(0x20)), 100, 0,
         records({header(0, 12, 4, 2, 0x20, 76, 24, 1), textRun(0, 0, 2), terminator(18)}), 18},
        {"left tab stop", plain("a\tb", withTabs({{0x10, 72}})), 200, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 80, 3), textRun(0, 0, 1), tabRun(1, 64), textRun(2, 0, 1),
                  terminator(18)}),
         18},
        {"right tab stop", plain("a\tb", withTabs({{0x20, 72}})), 200, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 72, 3), textRun(0, 0, 1), tabRun(1, 56), textRun(2, 0, 1),
                  terminator(18)}),
         18},
        {"centre tab stop", plain("a\tb", withTabs({{0x30, 72}})), 200, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 76, 3), textRun(0, 0, 1), tabRun(1, 60), textRun(2, 0, 1),
                  terminator(18)}),
         18},
        {"default tabs", plain("a\tb", withTabs({})), 200, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 44, 3), textRun(0, 0, 1), tabRun(1, 28), textRun(2, 0, 1),
                  terminator(18)}),
         18},
        {"default interval 0", plain("a\tb", withTabs({}, {0x10, 0})), 200, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 16, 3), textRun(0, 0, 1), tabRun(1, 0), textRun(2, 0, 1),
                  terminator(18)}),
         18},
        {"picture code 0", pictureField(0), 100, 0, pictureLine(30, 4, -30, 0), 36},
        {"picture code 1", pictureField(1), 100, 0, pictureLine(15, 15, -15, 1), 32},
        {"picture code 2", pictureField(2), 100, 0, pictureLine(12, 30, 0, 2), 44},
        {"picture code 3", pictureField(3), 100, 0, pictureLine(19, 11, -19, 3), 32},
        {"picture code 4", pictureField(4), 100, 0, pictureLine(19, 11, -19, 4), 32},
        {"picture code 5", pictureField(5), 100, 0, pictureLine(19, 11, -19, 5), 32},
        {"picture code 6", pictureField(6), 100, 0, pictureLine(12, 18, -12, 6), 32},
        {"picture code 7", pictureField(7), 100, 0, pictureLine(19, 11, -19, 7), 32},
        {"picture code 8", pictureField(8), 100, 0, pictureLine(26, 4, -26, 8), 32},
        {"page push", plain("a\rb\rc"), 100, 40,
         records({header(0, 12, 4, 2, 0x10, 0, 8, 1), textRun(0, 0, 1), header(18, 12, 4, 2, 0x10, 0, 8, 1),
                  textRun(2, 0, 1), header(40, 12, 4, 2, 0x10, 0, 8, 1), textRun(4, 0, 1), terminator(58)}),
         58},
        {"spacing -20", plain("a\rb", spaced(-20)), 100, 0,
         records({header(0, 15, 5, 0, 0x10, 0, 8, 1), textRun(0, 0, 1), header(20, 15, 5, 0, 0x10, 0, 8, 1),
                  textRun(2, 0, 1), terminator(40)}),
         40},
        {"spacing +30", plain("a", spaced(30)), 100, 0,
         records({header(0, 22, 7, 1, 0x10, 0, 8, 1), textRun(0, 0, 1), terminator(30)}), 30},
        {"small tsu keeps to the kanji before it", japanese("\x88\x9F\x88\x9F\x82\xC1"), 40, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 16, 1), textRun(0, 0, 2), header(18, 12, 4, 2, 0x10, 0, 32, 1),
                  textRun(2, 0, 4), terminator(36)}),
         36},
        {"a line may break before a kanji", japanese("\x88\x9F\x88\x9F\x88\x9F"), 40, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 32, 1), textRun(0, 0, 4), header(18, 12, 4, 2, 0x10, 0, 16, 1),
                  textRun(4, 0, 2), terminator(36)}),
         36},
        {"a lone lead byte ending a block", loneLeadByte(), 100, 0,
         records({header(0, 12, 4, 2, 0x10, 0, 16, 1), textRun(0, 0, 2), header(18, 12, 4, 2, 0x10, 0, 0, 1),
                  textRun(2, 0, 0), terminator(36)}),
         36},
    };
}

TEST_F(LayoutTest, LineBuffersOfTheCases) {
    for (const LayoutCase& test : layoutCases()) {
        SCOPED_TRACE(test.name);
        setUpField(test.plan);
        ASSERT_EQ(format(test.width, test.pageHeight), 0);
        EXPECT_EQ(lineBuffer(), test.expected);
        EXPECT_EQ(integerField(S::Q_DATAHEIGHT), test.height);
        // A layout that fails also answers 0, so only an empty STATUS tells that this one
        // succeeded.
        EXPECT_EQ(field(roots[kField], S::Q_STATUS).tag, qel::kTagNone);
    }
}

// DATAWIDTH is the width asked for, or the right edge of a wider line.
TEST_F(LayoutTest, DataWidthCoversTheWidestLine) {
    FieldPlan plan = plain("M");
    plan.paragraphs[0].leftIndent = 30;
    setUpField(plan);
    // The line ends at 46, inside the 100 asked for, so the width asked for stands.
    ASSERT_EQ(format(100), 0);
    EXPECT_EQ(integerField(S::Q_DATAWIDTH), 100);
    ASSERT_EQ(format(20), 0);
    EXPECT_EQ(integerField(S::Q_DATAWIDTH), 46); // indent 30 + "M" 16
}

// The port is left as found: font, face, size, extras, colour, and the current world.
TEST_F(LayoutTest, FormatTextLeavesThePortAsFound) {
    FieldPlan plan = plain("a b");
    // Spacing and colour differ from the port's own, so a value left behind by the layout would
    // show in the checks below.
    plan.styles[0].extraSpacing = 150;
    plan.styles[0].red = 200;
    setUpField(plan);
    TextWorld port(40, 40);
    TextFont(kFontTimes);
    TextSize(9);
    TextFace(bold);
    RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    ASSERT_EQ(format(100), 0);
    CGrafPtr current = nullptr;
    GetGWorld(&current, nullptr);
    EXPECT_EQ(current, port.get());
    EXPECT_EQ(GetPortTextFont(current), kFontTimes);
    EXPECT_EQ(GetPortTextSize(current), 9);
    EXPECT_EQ(GetPortTextFace(current), bold);
    EXPECT_EQ(GetPortSpExtra(current), 0);
    EXPECT_EQ(GetPortChExtra(current), 0);
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore.green, 0xFFFF);
    EXPECT_EQ(fore.red, 0);
}

// Failures go to STATUS as a cErrorStatus of the code; the old results stay.
TEST_F(LayoutTest, ErrorsGoToStatusAndKeepTheOldResults) {
    setUpField(plain("ab"));
    ASSERT_EQ(format(100), 0);
    std::string before = lineBuffer();
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    // Each entry spoils one thing in a field that was just laid out. The block buffers are written
    // for a text of 2 bytes, except where the wrong length is the point.
    const Case cases[] = {
        {"run count 0",
         [&] {
             setField(roots[kField], S::Q_BLOCKBUFFER, bufferWith(blockBytes({Block{0, 0, {}}}, 2)));
         }},
        {"style index outside the styles",
         [&] {
             setField(roots[kField], S::Q_BLOCKBUFFER,
                      bufferWith(blockBytes({Block{0, 0, {BlockRun{0, 5}}}}, 2)));
         }},
        {"paragraph index outside the paragraphs",
         [&] {
             setField(roots[kField], S::Q_BLOCKBUFFER,
                      bufferWith(blockBytes({Block{0, 3, {BlockRun{0, 0}}}}, 2)));
         }},
        {"offsets going back",
         [&] {
             setField(
                 roots[kField], S::Q_BLOCKBUFFER,
                 bufferWith(blockBytes({Block{0, 0, {BlockRun{0, 0}, BlockRun{2, 0}, BlockRun{1, 0}}}}, 2)));
         }},
        {"text shorter than the blocks say",
         [&] {
             setField(roots[kField], S::Q_BLOCKBUFFER,
                      bufferWith(blockBytes({Block{0, 0, {BlockRun{0, 0}}}}, 900)));
         }},
        {"a stale offscreen id",
         [&] {
             run([&] { fqReleaseHandle(machine, worldId, vessa::kGraphicsWorldKind); });
             // Zero tells the loop below to register the world again, and TearDown to skip the
             // release if the test stops before that.
             worldId = 0;
         }},
        {"a buffer whose LOCK raises",
         [&] { setField(roots[kField], S::Q_STYLEBUFFER, make(S::Q_CTEXTITEM)); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Repairs what the last case spoiled and lays out at 100 again, so that there are good
        // results to keep.
        setUpField(plain("ab"));
        ASSERT_EQ(format(100), 0);
        setField(roots[kField], S::Q_STATUS, gqVoid);
        test.spoil();
        // Another width than 100 on purpose. "ab" would give the same line record at 55, so
        // DATAWIDTH staying 100 is what proves that nothing was replaced.
        EXPECT_EQ(format(55), 0);
        roots[kScratch] = field(roots[kField], S::Q_STATUS);
        ASSERT_EQ(roots[kScratch].tag, qel::kTagObject);
        EXPECT_EQ(qel::integerOf(field(roots[kScratch], S::Q_ERRORNUMBER)), qel::kRuntimeFailure);
        EXPECT_EQ(lineBuffer(), before);
        EXPECT_EQ(integerField(S::Q_DATAWIDTH), 100);
        if (worldId == 0) {
            // The world itself was never disposed, only its id released; the later cases need a
            // valid id in the stage.
            run([&] { worldId = fqRegisterHandle(machine, vessa::kGraphicsWorldKind, world); });
            setField(roots[kStage], S::Q_OFFSCREEN, qel::makeValue(qel::kTagPointer, worldId));
        }
    }
}

// The geometry natives: an offset at a line break belongs to the line before it.
TEST_F(LayoutTest, GeometryAtLineBoundaries) {
    setUpField(plain("aa\rbb\rcc"));
    ASSERT_EQ(format(100), 0);
    struct Case {
        int32_t offset;
        int32_t top, bottom;
    };
    // Offset 3 is the first byte of "bb" and still answers with the first line, 0 to 18; 4 is the
    // first to give the second line. Offsets outside the text are held to its ends: -5 gives the
    // first line, 99 the last.
    const Case cases[] = {{-5, 0, 18}, {0, 0, 18},  {3, 0, 18},  {4, 18, 36},
                          {6, 18, 36}, {7, 36, 54}, {99, 36, 54}};
    for (const Case& test : cases) {
        EXPECT_EQ(answer(S::Q_GETLINETOP, {makeInteger(test.offset)}), test.top) << test.offset;
        EXPECT_EQ(answer(S::Q_GETLINEBOTTOM, {makeInteger(test.offset)}), test.bottom) << test.offset;
        EXPECT_EQ(answer(S::Q_GETLINEWIDTH, {makeInteger(test.offset)}), 16) << test.offset;
    }
    EXPECT_EQ(answer(S::Q_GETLINESLONGESTWIDTH), 16);
    // With only a sentinel there is no line at all, and the answers are 0 and not an error.
    setUpField(noBlocks(""));
    ASSERT_EQ(format(100), 0);
    EXPECT_EQ(answer(S::Q_GETLINETOP, {makeInteger(0)}), 0);
    EXPECT_EQ(answer(S::Q_GETLINEBOTTOM, {makeInteger(0)}), 0);
    EXPECT_EQ(answer(S::Q_GETLINEWIDTH, {makeInteger(0)}), 0);
    EXPECT_EQ(answer(S::Q_GETLINESLONGESTWIDTH), 0);
}

// CHANGEITEMSIZE writes the first matching picture run's size; the next layout uses it.
TEST_F(LayoutTest, ChangeItemSizeResizesThePicture) {
    setUpField(pictureField(0));
    ASSERT_EQ(send(S::Q_CHANGEITEMSIZE, roots[kField], {makeInteger(1), makeInteger(10), makeInteger(40)}),
              0);
    // The field has no item 7, so this changes nothing and raises nothing.
    ASSERT_EQ(send(S::Q_CHANGEITEMSIZE, roots[kField], {makeInteger(7), makeInteger(99), makeInteger(99)}),
              0);
    ASSERT_EQ(format(100), 0);
    // The new size shows in the whole line: width 8 + 10 = 18, ascent 40, and the end at 40 + 4 +
    // 2 = 46.
    EXPECT_EQ(lineBuffer(), records({header(0, 40, 4, 2, 0x10, 0, 18, 3), textRun(0, 0, 1),
                                     pictureRun(1, -2, 10, 40, 0, -40), textRun(2, 0, 0), terminator(46)}));
}

// Scale 200: everything twice as big, SCALEHEIGHT NONE following SCALEWIDTH.
TEST_F(LayoutTest, ScaleDoublesMetricsWidthsAndPictures) {
    setUpField(pictureField(0));
    setField(roots[kField], S::Q_SCALEWIDTH, makeInteger(200));
    ASSERT_EQ(format(200), 0);
    // Twice the unscaled line of picture code 0: ascent 30 to 60, descent 4 to 8, leading 2 to 4,
    // width 28 to 56, height 36 to 72. Offsets and run lengths count bytes and stay as they were.
    EXPECT_EQ(lineBuffer(), records({header(0, 60, 8, 4, 0x10, 0, 56, 3), textRun(0, 0, 1),
                                     pictureRun(1, -2, 40, 60, 0, -60), textRun(2, 0, 0), terminator(72)}));
}

} // namespace
} // namespace scribl_test
