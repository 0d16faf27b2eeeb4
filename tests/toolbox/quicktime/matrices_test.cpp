// Fixed-point helpers and matrix composition: ratios (saturating on a zero denominator),
// scaling, translation and rotation, each checked by where it maps known points.
#include <toolbox/matrices.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Where the matrix takes (x, y).
Point Map(const MatrixRecord& matrix, SInt16 x, SInt16 y) {
    // Point holds v before h, so y goes first. TransformPoints overwrites the point in place.
    Point point{y, x};
    TransformPoints(&matrix, &point, 1);
    return point;
}

TEST(FixedPoint, RatiosRoundAndSaturate) {
    struct Case {
        SInt16 numerator, denominator;
        Fixed expected;
    };
    // Thirds show the rounding: 2/3 of 65536 is 43690.67 and becomes 0xAAAB (43691), while 1/3 is
    // 21845.33 and becomes 0x5555 (21845). Over zero the numerator's sign picks the limit, and 0/0
    // counts as positive.
    const Case cases[] = {
        {1, 1, 0x10000},    {-1, 1, -0x10000},  {1, 3, 0x5555},     {2, 3, 0xAAAB},
        {1, 0, 0x7FFFFFFF}, {0, 0, 0x7FFFFFFF}, {-5, 0, INT32_MIN}, {32767, 1, 0x7FFF0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixRatio(c.numerator, c.denominator), c.expected) << c.numerator << "/" << c.denominator;
    EXPECT_EQ(FixMul(FixRatio(3, 2), Long2Fix(4)), Long2Fix(6));
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(FixRound(FixRatio(5, 2)), 3);
    EXPECT_EQ(FixRound(FixRatio(-5, 2)), -3);
    // 70000 is beyond the 32767 that the integer part of a Fixed can hold, so it is pinned to the
    // largest value.
    EXPECT_EQ(Long2Fix(70000), INT32_MAX);
}

TEST(Matrices, StepsComposeAfterWhatTheMatrixDoes) {
    struct Case {
        std::string name;
        std::vector<void (*)(MatrixRecord*)> steps;
        Point from, to; // v, h
    };
    // None of these lambdas captures anything, which lets them convert to the plain function
    // pointers in steps.
    auto translate = [](MatrixRecord* m) { TranslateMatrix(m, Long2Fix(10), Long2Fix(20)); };
    auto doubleSize = [](MatrixRecord* m) { ScaleMatrix(m, Long2Fix(2), Long2Fix(2), 0, 0); };
    auto halveAboutTen = [](MatrixRecord* m) {
        ScaleMatrix(m, FixRatio(1, 2), FixRatio(1, 2), Long2Fix(10), Long2Fix(10));
    };
    auto quarterTurn = [](MatrixRecord* m) { RotateMatrix(m, Long2Fix(90), 0, 0); };
    auto halfTurnAboutCentre = [](MatrixRecord* m) {
        RotateMatrix(m, Long2Fix(180), Long2Fix(5), Long2Fix(5));
    };
    // Points are written v, h. Order matters: from h 7, doubling then moving gives 7 * 2 + 10 =
    // 24, while moving then doubling gives (7 + 10) * 2 = 34. Halving about 10 takes h 30 to 10 +
    // 20 / 2 = 20.
    const Case cases[] = {
        {"identity", {}, {3, 7}, {3, 7}},
        {"translate", {translate}, {3, 7}, {23, 17}},
        {"scale then translate", {doubleSize, translate}, {3, 7}, {26, 24}},
        {"translate then scale", {translate, doubleSize}, {3, 7}, {46, 34}},
        {"scale about a point", {halveAboutTen}, {20, 30}, {15, 20}},
        // Clockwise on the screen: right becomes down.
        {"quarter turn", {quarterTurn}, {0, 1}, {1, 0}},
        {"quarter turn of down", {quarterTurn}, {1, 0}, {0, -1}},
        {"half turn about the centre", {halfTurnAboutCentre}, {0, 0}, {10, 10}},
    };
    for (const Case& c : cases) {
        MatrixRecord matrix;
        SetIdentityMatrix(&matrix);
        for (auto step : c.steps)
            step(&matrix);
        Point mapped = Map(matrix, c.from.h, c.from.v);
        EXPECT_EQ(mapped.h, c.to.h) << c.name;
        EXPECT_EQ(mapped.v, c.to.v) << c.name;
    }
}

TEST(Matrices, QuarterTurnsAreExactAndConcatenationComposes) {
    MatrixRecord turn;
    SetIdentityMatrix(&turn);
    RotateMatrix(&turn, Long2Fix(90), 0, 0);
    // Compared exactly, with no tolerance: a rounded sine or cosine would leave a stray bit in the
    // zeros. The last entry is a Fract, hence fract1 and not fixed1.
    EXPECT_EQ(turn.matrix[0][0], 0);
    EXPECT_EQ(turn.matrix[0][1], fixed1);
    EXPECT_EQ(turn.matrix[1][0], -fixed1);
    EXPECT_EQ(turn.matrix[1][1], 0);
    EXPECT_EQ(turn.matrix[2][2], fract1);

    MatrixRecord move;
    SetIdentityMatrix(&move);
    TranslateMatrix(&move, Long2Fix(5), 0);
    // The result lands in the second argument. (1, 0) turns to (0, 1) and moves to (5, 1); the
    // other order would give (0, 6), so the checks below tell them apart.
    ConcatMatrix(&move, &turn); // turn, then move
    Point mapped = Map(turn, 1, 0);
    EXPECT_EQ(mapped.h, 5);
    EXPECT_EQ(mapped.v, 1);
}

} // namespace
