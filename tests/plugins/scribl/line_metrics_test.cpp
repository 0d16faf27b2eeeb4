// Line metrics and justification on the synthetic fonts (at 16 points: ascent 12, descent 4,
// leading 2; "a" and a space 8 wide): picture codes, shared line-relative heights, the
// alignments, and justification extras that add up to the slack.
#include <toolbox/gworld.h>
#include <toolbox/text.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/font_registry.h"
#include "layout/line_metrics.h"
#include "layout/measuring_context.h"

namespace {

using scribl::lines::Line;
using TextRun = scribl::lines::Run;

class LineMetrics : public ::testing::Test {
  protected:
    void SetUp() override {
        UseSyntheticFonts(true);
        Rect bounds{0, 0, 20, 20};
        ASSERT_EQ(QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world, nullptr);
        scribl::MeasuringContext& context = scribl::textContext;
        context.widthPercent = context.heightPercent = 100;
        context.numer = context.denom = Point{100, 100};
        context.script = 0;
        // One 16-point style record, font index 0 (no registry entry: the application font).
        styles.assign(16, 0);
        styles[7] = 16;
    }
    void TearDown() override {
        SetGWorld(nullptr, nullptr);
        DisposeGWorld(world);
        UseSyntheticFonts(false);
    }
    static TextRun text(int32_t offset, int32_t length) {
        TextRun run;
        run.offset = offset;
        run.length = length;
        return run;
    }
    static TextRun picture(int32_t offset, int32_t width, int32_t height, int32_t code) {
        TextRun run;
        run.offset = offset;
        run.style = -2;
        run.width = width;
        run.height = height;
        run.code = code;
        return run;
    }
    void format(Line& line) { scribl::textFormatLine(textBytes, styles, line); }

    GWorldPtr world = nullptr;
    std::vector<uint8_t> styles;
    std::vector<uint8_t> textBytes;
};

TEST_F(LineMetrics, APictureOnTheBaselineRaisesTheAscent) {
    textBytes = {'a', '*'};
    Line line;
    line.alignment = 0x10;
    line.width = 100;
    line.runs = {text(0, 1), picture(1, 20, 40, 0)};
    format(line);
    EXPECT_EQ(line.ascent, 40);
    EXPECT_EQ(line.descent, 4);
    EXPECT_EQ(line.leading, 2);
    EXPECT_EQ(line.runs[1].top, -40);
    EXPECT_EQ(line.width, 28);
}

// Ascent 10 and descent 4 (from pictures on the baseline) and a centred picture 30 high:
// the difference 16 is shared 8 and 8.
TEST_F(LineMetrics, ALineRelativePictureSharesItsExtraHeight) {
    textBytes = {'*', '*', '*'};
    Line line;
    line.alignment = 0x10;
    line.width = 100;
    line.runs = {picture(0, 1, 10, 0), picture(1, 1, 4, 2), picture(2, 1, 30, 4)};
    format(line);
    EXPECT_EQ(line.ascent, 18);
    EXPECT_EQ(line.descent, 12);
    EXPECT_EQ(line.runs[2].top, -18);
}

// Portions 1, 0 and 2 with a slack of 10: 10/3, 0 and the rest, exactly 10 in all.
TEST_F(LineMetrics, JustificationExtrasAddUpToTheSlack) {
    std::string bytes = "a bcde f g";
    textBytes.assign(bytes.begin(), bytes.end());
    Line line;
    line.alignment = 0;
    line.width = 90; // content 24 + 16 + 40
    line.runs = {text(0, 3), text(3, 2), text(5, 5)};
    format(line);
    EXPECT_EQ(line.runs[0].extra, 0x35555);
    EXPECT_EQ(line.runs[1].extra, 0);
    EXPECT_EQ(line.runs[2].extra, 0x6AAAB);
    EXPECT_EQ(line.runs[0].extra + line.runs[1].extra + line.runs[2].extra, 10 << 16);
    EXPECT_EQ(line.left, 0);
    EXPECT_EQ(line.width, 90);
}

TEST_F(LineMetrics, AlignmentsPlaceTheContent) {
    std::string bytes = "aaaaaaaaaa"; // 80 wide
    textBytes.assign(bytes.begin(), bytes.end());
    struct Case {
        uint8_t alignment;
        int32_t left, width;
    };
    const Case cases[] = {{0x10, 5, 80}, {0x20, 25, 80}, {0x30, 15, 80}, {0x40, 5, 80}, {0x50, 5, 100}};
    for (const Case& test : cases) {
        Line line;
        line.alignment = test.alignment;
        line.left = 5;
        line.width = 100;
        line.runs = {text(0, 10)};
        format(line);
        EXPECT_EQ(line.left, test.left) << int(test.alignment);
        EXPECT_EQ(line.width, test.width) << int(test.alignment);
    }
}

} // namespace

namespace {

// The measuring context's primitives: vertical scaling, extras, strike-through and the
// application font standing in for a font of another script.
TEST_F(LineMetrics, StylesApplyToThePort) {
    scribl::MeasuringContext& context = scribl::textContext;
    context.heightPercent = 50;
    EXPECT_EQ(scribl::textScaleY(15), 8); // 7.5 rounded
    context.heightPercent = 100;

    styles[2] = 8;   // struck
    styles[7] = 14;  // 14 points
    styles[9] = 150; // 1.5 points of extra spacing
    scribl::textSetStyle(styles.data(), true);
    EXPECT_EQ(context.strikeOffset, 4);
    EXPECT_EQ(GetPortSpExtra(world), 0x18000);
    EXPECT_EQ(GetPortChExtra(world), 0x18000);
    EXPECT_EQ(GetPortTextSize(world), 14);
    EXPECT_EQ(GetPortTextFace(world), 0); // the strike bit is not a face bit of the port

    ASSERT_TRUE(scribl::textRegisterFont("Synthetic Gothic", "Synthetic Gothic"));
    int32_t gothic = scribl::fontRegistryCount() - 1;
    styles[1] = static_cast<uint8_t>(gothic);
    context.script = 0;
    scribl::textSetStyle(styles.data(), false);
    EXPECT_EQ(GetPortTextFont(world), kFontSyntheticRoman); // Gothic is not a Roman font
    context.script = 1;
    scribl::textSetStyle(styles.data(), false);
    EXPECT_EQ(GetPortTextFont(world), kFontSyntheticGothic);
    context.script = 0;
    scribl::clearFontRegistry();
}

} // namespace
