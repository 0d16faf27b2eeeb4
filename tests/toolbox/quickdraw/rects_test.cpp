// Rectangle arithmetic: intersection, inset, union, offset and containment rules.
#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>

namespace {

// Compares the four edges exactly through EqualRect, so two empty rectangles with different edges
// don't count as the same. The tables rely on this to check that an empty result comes back as all
// zeros.
bool Same(const Rect& a, const Rect& b) {
    return EqualRect(&a, &b);
}

// Rect fields run top, left, bottom, right. In the last row the overlap takes the larger top and
// left, max(-20, -10) = -10 and max(-20, -30) = -20, and the smaller bottom and right, both -5.
TEST(Rects, SectRectTable) {
    struct Case {
        Rect a, b, expected;
        bool overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, false}, // touching edges share no pixel
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, false},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
        {{5, 5, 5, 10}, {0, 0, 20, 20}, {0, 0, 0, 0}, false}, // empty input
        {{-20, -20, -5, -5}, {-10, -30, 0, 0}, {-10, -20, -5, -5}, true},
    };
    for (const Case& test : cases) {
        // Starts non-zero so that a call which leaves the result untouched when nothing overlaps
        // fails against the expected zeros.
        Rect result{1, 1, 1, 1};
        EXPECT_EQ(SectRect(&test.a, &test.b, &result), test.overlap);
        EXPECT_TRUE(Same(result, test.expected))
            << result.top << "," << result.left << "," << result.bottom << "," << result.right;
    }
}

// dh moves left and right, dv moves top and bottom; negative values grow the rectangle. In the
// fourth row top becomes 13 and bottom 12, so the edges cross and all four must become 0,
// including the untouched left and right.
TEST(Rects, InsetRectTable) {
    struct Case {
        Rect rect;
        SInt16 dh, dv;
        Rect expected;
    } cases[] = {
        {{0, 0, 10, 20}, 2, 3, {3, 2, 7, 18}},
        {{0, 0, 10, 20}, -2, -1, {-1, -2, 11, 22}},
        {{0, 0, 10, 20}, 10, 0, {0, 0, 0, 0}}, // nothing left horizontally
        {{10, 10, 15, 20}, 0, 3, {0, 0, 0, 0}},
        {{0, 0, 50, 101}, 50, 0, {0, 50, 50, 51}}, // one column left of an odd width
    };
    for (const Case& test : cases) {
        Rect rect = test.rect;
        InsetRect(&rect, test.dh, test.dv);
        EXPECT_TRUE(Same(rect, test.expected))
            << rect.top << "," << rect.left << "," << rect.bottom << "," << rect.right;
    }
}

// 32760 + 10 = 32770, which wraps to 32770 - 65536 = -32766; likewise 32777 becomes -32759. Both
// edges wrap, so the width stays 7.
TEST(Rects, OffsetWrapsAtSixteenBits) {
    Rect rect{0, 32760, 10, 32767};
    OffsetRect(&rect, 10, 0);
    EXPECT_EQ(rect.left, -32766);
    EXPECT_EQ(rect.right, -32759);
    EXPECT_EQ(rect.top, 0);
}

TEST(Rects, UnionEmptyEqualAndPoints) {
    // The union is the smallest rectangle around both, including the gap between rows 10 and 20
    // that neither covers.
    Rect a{0, 0, 10, 10}, b{20, -5, 30, 5}, u;
    UnionRect(&a, &b, &u);
    EXPECT_TRUE(Same(u, Rect{0, -5, 30, 10}));
    Rect flat{0, 0, 0, 10};
    EXPECT_TRUE(EmptyRect(&flat));
    EXPECT_FALSE(EmptyRect(&a));
    Rect inverted{10, 10, 0, 0};
    EXPECT_TRUE(EmptyRect(&inverted));
    EXPECT_TRUE(PtInRect(Point{0, 0}, &a));    // top-left pixel is inside
    EXPECT_FALSE(PtInRect(Point{10, 10}, &a)); // bottom-right corner is outside
    EXPECT_FALSE(PtInRect(Point{5, 10}, &a));  // right edge is outside
    EXPECT_TRUE(PtInRect(Point{9, 9}, &a));
    Rect same;
    SetRect(&same, 0, 0, 10, 10);
    EXPECT_TRUE(EqualRect(&same, &a));
}

} // namespace
