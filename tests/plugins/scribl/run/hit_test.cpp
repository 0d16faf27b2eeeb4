// HITTEXT, GETNEXTOFFSET, GETPREVIOUSOFFSET and IDLECARET on laid-out synthetic text.
//
// The hit field's one line: "a" 0..8, "M" 8..24, a tab gap to 40, "b" 40..48, a picture
// 20 × 10 (code 0: bottom on the baseline) 48..68; top 0, baseline 12, bottom 18.
#include "layout_fixture.h"

namespace scribl_test {
namespace {

class HitTest : public LayoutTest {
  protected:
    int32_t hit(int32_t x, int32_t y, bool caret) {
        return answer(S::Q_HITTEXT, {makeInteger(x), makeInteger(y), qel::makeBoolean(caret)});
    }
};

FieldPlan hitField() {
    FieldPlan plan;
    plan.text = "aM\tb*";
    plan.paragraphs[0].tabs = {{0x10, 40}};
    plan.blocks = {Block{0, 0, {BlockRun{0, 0}, BlockRun{4, ~1, 20, 10, 0}, BlockRun{5, 0}}}};
    return plan;
}

TEST_F(HitTest, PointsOnTheLineTable) {
    setUpField(hitField());
    ASSERT_EQ(format(200), 0);
    struct Case {
        const char* where;
        int32_t x, y;
        int32_t caret, character;
    };
    const Case cases[] = {
        {"above the first line", 5, -1, 0, -1},
        {"at the total height", 5, 18, 5, -1},
        {"on the left edge", 0, 5, 0, -1},
        {"past the right end, after the picture", 68, 5, 5, -1},
        {"leading half of a", 3, 5, 0, 0},
        {"trailing half of a", 5, 5, 1, 0},
        {"leading half of M", 10, 5, 1, 1},
        {"trailing half of M", 20, 5, 2, 1},
        {"tab gap", 30, 5, 2, 2},
        {"tab gap at the line's bottom", 30, 17, 2, 2},
        {"b", 43, 5, 3, 3},
        {"picture", 50, 5, 4, 4},
        {"above the picture", 50, 1, 4, -1},
        {"below the picture", 50, 14, 4, -1},
        {"below the text's descent", 5, 16, 1, -1},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(hit(test.x, test.y, true), test.caret) << test.where;
        EXPECT_EQ(hit(test.x, test.y, false), test.character) << test.where;
    }
}

// A double-byte glyph: its trailing half names its first byte in character mode.
TEST_F(HitTest, DoubleByteGlyphHalves) {
    setUpField(japanese("\x88\x9F"
                        "a"));
    ASSERT_EQ(format(200), 0);
    EXPECT_EQ(hit(4, 5, false), 0);
    EXPECT_EQ(hit(4, 5, true), 0);
    EXPECT_EQ(hit(10, 5, false), 0);
    EXPECT_EQ(hit(10, 5, true), 2);
    EXPECT_EQ(hit(21, 5, false), 2);
    EXPECT_EQ(hit(21, 5, true), 3);
}

TEST_F(HitTest, OnlyTheTerminatorGivesTheTextLengthInCaretMode) {
    setUpField(noBlocks("abc"));
    ASSERT_EQ(format(100), 0);
    EXPECT_EQ(hit(5, 5, true), 3);
    EXPECT_EQ(hit(5, 5, false), -1);
}

// Steps never stop between the bytes of a double-byte character and pass a picture whole.
TEST_F(HitTest, NextAndPreviousOffsets) {
    FieldPlan plan = japanese("\x88\x9F"
                              "a*b");
    plan.blocks = {Block{0, 0, {BlockRun{0, 0}, BlockRun{3, ~1, 10, 10, 0}, BlockRun{4, 0}}}};
    setUpField(plan);
    ASSERT_EQ(format(200), 0);
    struct Case {
        uint16_t message;
        int32_t from, to;
    };
    const Case cases[] = {
        {S::Q_GETNEXTOFFSET, 0, 2},      {S::Q_GETNEXTOFFSET, 2, 3},     {S::Q_GETNEXTOFFSET, 3, 4},
        {S::Q_GETNEXTOFFSET, 5, 5},      {S::Q_GETNEXTOFFSET, 99, 5},    {S::Q_GETPREVIOUSOFFSET, 2, 0},
        {S::Q_GETPREVIOUSOFFSET, 5, 4},  {S::Q_GETPREVIOUSOFFSET, 4, 3}, {S::Q_GETPREVIOUSOFFSET, 0, 0},
        {S::Q_GETPREVIOUSOFFSET, -3, 0},
    };
    for (const Case& test : cases)
        EXPECT_EQ(answer(test.message, {makeInteger(test.from)}), test.to)
            << (test.message == S::Q_GETNEXTOFFSET ? "next from " : "previous from ") << test.from;
}

// The first IDLECARET shows the caret even at tick 0; then it blinks every caret time.
TEST_F(HitTest, IdleCaretBlinksOnTheClock) {
    auto idle = [&] {
        Value result{};
        EXPECT_EQ(send(S::Q_IDLECARET, roots[kField], {}, &result), 0);
        return result == gqTrue;
    };
    EXPECT_TRUE(idle());
    EXPECT_FALSE(idle());
    clock.AdvanceTicks(GetCaretTime());
    EXPECT_FALSE(idle());
    clock.AdvanceTicks(1);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(idle());
}

} // namespace
} // namespace scribl_test
