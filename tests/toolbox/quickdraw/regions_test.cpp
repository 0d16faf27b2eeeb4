// Region algebra against pixel-grid references built from rectangles, plus moving,
// scaling, queries and bitmaps.
#include "test_support.h"

#include <random>

namespace {

using test::Grid;
using test::RegionFromRects;
using test::RegionMatches;

// Random rectangles inside a 64 by 64 window at (-8, -8).
std::vector<Rect> RandomRects(std::mt19937& random, int count) {
    // Only the top-left corners stay within -8 to 55; with sizes up to 20 the far edges can reach
    // 75. A size of 0 is allowed on purpose of coverage: such a rectangle must add no pixels.
    std::uniform_int_distribution<int> position(-8, 55);
    std::uniform_int_distribution<int> size(0, 20);
    std::vector<Rect> rects;
    for (int index = 0; index < count; ++index) {
        int left = position(random), top = position(random);
        rects.push_back({static_cast<SInt16>(top), static_cast<SInt16>(left),
                         static_cast<SInt16>(top + size(random)), static_cast<SInt16>(left + size(random))});
    }
    return rects;
}

// Selects both the per-pixel rule and the region call in the test below, so the two must be kept
// in step.
enum class Operation { Union, Intersection, Difference, Exclusive };

TEST(RegionAlgebra, MatchesPixelReferenceForRandomRectangleSets) {
    std::mt19937 random(1234);
    const Operation operations[] = {Operation::Union, Operation::Intersection, Operation::Difference,
                                    Operation::Exclusive};
    for (int round = 0; round < 40; ++round) {
        // The set sizes cycle through 1 to 7 and 1 to 5. As 7 and 5 share no factor, the first 35
        // rounds meet every pairing of sizes.
        std::vector<Rect> first = RandomRects(random, 1 + round % 7),
                          second = RandomRects(random, 1 + round % 5);
        // The grids span -10 to 79, wider than the -8 to 75 that the rectangles can reach. Grid
        // does no bounds check, so larger random rectangles need a larger grid; the margin also
        // reveals pixels added outside the shapes.
        Grid gridA(-10, -10, 90, 90), gridB(-10, -10, 90, 90);
        for (const Rect& rect : first)
            gridA.addRect(rect);
        for (const Rect& rect : second)
            gridB.addRect(rect);
        // The result region is reused for all four operations, so each call must replace what the
        // previous one left there.
        ScopedRgn a, b, result;
        RegionFromRects(a, first);
        RegionFromRects(b, second);
        // Checks the input before the algebra and stops the test if it is wrong, so that a later
        // mismatch isn't blamed on an operation.
        ASSERT_TRUE(RegionMatches(a, gridA));
        for (Operation operation : operations) {
            SCOPED_TRACE(testing::Message() << "round " << round << " operation " << int(operation));
            Grid expected(-10, -10, 90, 90);
            for (int v = -10; v < 80; ++v)
                for (int h = -10; h < 80; ++h) {
                    // The expected answer is worked out pixel by pixel from the grids, without any
                    // region call. Difference is the one rule where order matters: in a but not in
                    // b.
                    bool inA = gridA.at(h, v), inB = gridB.at(h, v);
                    bool in = operation == Operation::Union          ? (inA || inB)
                              : operation == Operation::Intersection ? (inA && inB)
                              : operation == Operation::Difference   ? (inA && !inB)
                                                                     : (inA != inB);
                    expected.set(h, v, in);
                }
            switch (operation) {
            case Operation::Union:
                UnionRgn(a, b, result);
                break;
            case Operation::Intersection:
                SectRgn(a, b, result);
                break;
            case Operation::Difference:
                DiffRgn(a, b, result);
                break;
            case Operation::Exclusive:
                XorRgn(a, b, result);
                break;
            }
            EXPECT_TRUE(RegionMatches(result, expected));
        }
    }
}

TEST(RegionAlgebra, DestinationMayBeAnOperand) {
    ScopedRgn a, b;
    Rect left{0, 0, 10, 10}, right{0, 5, 10, 20};
    RectRgn(a, &left);
    RectRgn(b, &right);
    // Columns 0 to 10 and 5 to 20 overlap in 5 to 10, so parity leaves 0 to 5 and 10 to 20.
    // Writing into a before it has been fully read would spoil this.
    XorRgn(a, b, a);
    Grid expected(0, 0, 25, 12);
    expected.addRect({0, 0, 10, 5});
    expected.addRect({0, 10, 10, 20});
    EXPECT_TRUE(RegionMatches(a, expected));
    // The same handle serves as both operands and destination; every pixel is covered twice, so
    // nothing remains.
    XorRgn(a, a, a);
    EXPECT_TRUE(EmptyRgn(a));
}

TEST(RegionQueries, HalfOpenPointsEmptinessEqualityAndBounds) {
    ScopedRgn region, other;
    // SetRectRgn takes left, top, right, bottom, while Rect lists top first and Point takes the
    // vertical position first. Point{20, 10} is therefore the top-left pixel, which is inside.
    SetRectRgn(region, 10, 20, 110, 70);
    EXPECT_TRUE(PtInRgn(Point{20, 10}, region));
    EXPECT_FALSE(PtInRgn(Point{70, 110}, region));
    EXPECT_FALSE(PtInRgn(Point{20, 110}, region));
    Rect bounds;
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 110);
    EXPECT_EQ(bounds.bottom, 70);
    SetRectRgn(other, 10, 20, 110, 70);
    EXPECT_TRUE(EqualRgn(region, other));
    SetRectRgn(other, 10, 20, 110, 69);
    EXPECT_FALSE(EqualRgn(region, other));
    SetRectRgn(other, 50, 50, 40, 60); // no area
    EXPECT_TRUE(EmptyRgn(other));
    // An empty region reports zero bounds, not the inverted 50 to 40 it was set from.
    GetRegionBounds(other, &bounds);
    EXPECT_TRUE(EmptyRect(&bounds));
    EXPECT_EQ(bounds.left, 0);
    // The first rectangle begins at row 70, where the region ends, so they share an edge but no
    // pixel. The second shares rows 60 to 70 and columns 100 to 110.
    Rect touching{70, 10, 80, 110}, crossing{60, 100, 80, 120};
    EXPECT_FALSE(RectInRgn(&touching, region));
    EXPECT_TRUE(RectInRgn(&crossing, region));
}

TEST(RegionMoves, OffsetAndPlaneEdge) {
    ScopedRgn region;
    SetRectRgn(region, 0, 0, 10, 10);
    OffsetRgn(region, 5, -3);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.top, -3);
    // Left becomes 5 + 32760 = 32765, but right would be 32775 and is held at 32767. Regions are
    // cut at the edge, unlike OffsetRect, which wraps.
    OffsetRgn(region, 32760, 0); // pushed past the right edge of the plane: the rest is cut off
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(bounds.left, 32765);
    EXPECT_EQ(bounds.right, 32767);
}

// Each edge is taken relative to the source rectangle, scaled by the ratio of the sizes and added
// to the target's origin. In the last row the scale is 50/100, so top 10 becomes 100 + 5 = 105 and
// right 40 becomes 100 + 20 = 120.
TEST(RegionMoves, MapScalesAboutTheOrigin) {
    struct Case {
        Rect region, from, to, expected;
    } cases[] = {
        {{0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 50, 200}, {0, 0, 50, 200}},
        {{10, 20, 30, 40}, {0, 0, 100, 100}, {0, 0, 200, 200}, {20, 40, 60, 80}},
        {{10, 20, 30, 40}, {0, 0, 100, 100}, {100, 100, 150, 150}, {105, 110, 115, 120}},
    };
    for (const Case& test : cases) {
        ScopedRgn region;
        RectRgn(region, &test.region);
        MapRgn(region, &test.from, &test.to);
        Rect bounds;
        GetRegionBounds(region, &bounds);
        EXPECT_TRUE(EqualRect(&bounds, &test.expected))
            << bounds.top << "," << bounds.left << "," << bounds.bottom << "," << bounds.right;
        EXPECT_TRUE(IsRegionRectangular(region));
    }
}

TEST(RegionMoves, InsetShrinksAndGrowsEveryEdge) {
    ScopedRgn region;
    test::RegionFromRects(region, {{0, 0, 10, 30}, {10, 0, 30, 10}}); // an L
    // Left and right edges move in by 2, top and bottom by 1. The wide arm's underside rises from
    // row 10 to 9, so the narrow leg, now columns 2 to 8, takes over from row 9.
    InsetRgn(region, 2, 1);
    Grid expected(-5, -5, 40, 40);
    expected.addRect({1, 2, 9, 28});
    expected.addRect({9, 2, 29, 8});
    EXPECT_TRUE(RegionMatches(region, expected));
    // Growing by the same amounts restores the L exactly because both arms were thick enough to
    // survive the shrinking.
    InsetRgn(region, -2, -1);
    Grid grown(-5, -5, 40, 40);
    grown.addRect({0, 0, 10, 30});
    grown.addRect({10, 0, 30, 10});
    EXPECT_TRUE(RegionMatches(region, grown));
}

TEST(RegionBitmaps, SetBitsBecomeTheRegion) {
    // 10 by 3 pixels, rows of 2 bytes: row 0 bits 0-3, row 1 bit 9, row 2 bits 1 and 3.
    unsigned char bits[6] = {0xF0, 0x00, 0x00, 0x40, 0x50, 0x00};
    BitMap bitmap;
    bitmap.baseAddr = reinterpret_cast<Ptr>(bits);
    bitmap.rowBytes = 2;
    bitmap.bounds = Rect{5, 5, 8, 15};
    ScopedRgn region;
    ASSERT_EQ(BitMapToRegion(region, &bitmap), noErr);
    // The highest bit of a byte is the leftmost pixel, and bounds places bit 0 of row 0 at column
    // 5, row 5. Bit 9 of row 1 is 0x40 in the second byte and lands at column 5 + 9 = 14, row 6.
    Grid expected(0, 0, 20, 20);
    expected.addRect({5, 5, 6, 9});
    expected.addRect({6, 14, 7, 15});
    expected.addRect({7, 6, 8, 7});
    expected.addRect({7, 8, 8, 9});
    EXPECT_TRUE(RegionMatches(region, expected));

    bitmap.rowBytes = 1; // too short for 10 pixels
    EXPECT_EQ(BitMapToRegion(region, &bitmap), paramErr);
    // Restores a valid row length so that the null base address alone can cause the next paramErr.
    bitmap.rowBytes = 2;
    bitmap.baseAddr = nullptr;
    EXPECT_EQ(BitMapToRegion(region, &bitmap), paramErr);
}

} // namespace
