// The sixteen transition shapes, seen on the window: the clock is scripted so that the first
// pass reads t, and the window is read before the second pass (or after the run, when t is
// already d). The stage mask is the whole stage, so every pixel the shape covers shows.

#include <string>
#include <vector>

#include "host_stub.h"
#include "transition_fixture.h"

namespace {

using namespace transitions_test;

class TransitionShapes : public TransitionTest {};

// r as (left, top, right, bottom) for the default 101 by 50 rectangle at the origin.
const Rect kR = box(0, 0, 101, 50);

} // namespace

TEST_F(TransitionShapes, EachShapeRevealsItsAreaAtTimeT) {
    struct Case {
        std::string name;
        int32_t shape;
        Rect r;
        int32_t duration, scale, t;
        std::vector<Rect> expected;
    };
    // The horizontal comb on r: ten strips H / 8 = 6 high (past r's bottom, as ten strips
    // are), p(W) = 25 wide, from the left and the right in turn.
    std::vector<Rect> combStrips;
    for (int j = 0; j < 10; ++j)
        combStrips.push_back(j % 2 == 0 ? box(0, 6 * j, 25, 6 * j + 6) : box(76, 6 * j, 101, 6 * j + 6));
    // The vertical comb on (0, 0, 80, 50), d = 5, t = 2: columns 10 wide, p(H) = 20 high.
    std::vector<Rect> combColumns;
    for (int j = 0; j < 10; ++j)
        combColumns.push_back(j % 2 == 0 ? box(10 * j, 0, 10 * j + 10, 20)
                                         : box(10 * j, 30, 10 * j + 10, 50));
    const Case cases[] = {
        {"horizontal comb", 0, kR, 4, 1000, 1, combStrips},
        {"horizontal comb under 8 rows reveals nothing", 0, box(0, 0, 101, 7), 4, 1000, 4, {}},
        {"horizontal comb 15 high never reveals the last 5 rows",
         0,
         box(0, 0, 40, 15),
         4,
         1000,
         4,
         {box(0, 0, 40, 10)}},
        {"vertical comb", 1, box(0, 0, 80, 50), 5, 1000, 2, combColumns},
        {"vertical comb under 8 columns reveals nothing", 1, box(0, 0, 7, 50), 2, 1000, 2, {}},
        {"iris close",
         2,
         box(0, 0, 40, 30),
         4,
         1000,
         1,
         {box(0, 0, 40, 3), box(0, 27, 40, 30), box(0, 3, 5, 27), box(35, 3, 40, 27)}},
        {"iris close at t = d, even sizes: all of r", 2, box(0, 0, 40, 30), 4, 1000, 4, {box(0, 0, 40, 30)}},
        {"iris close at t = d, odd sizes: all but the centre",
         2,
         box(4, 4, 25, 25),
         4,
         1000,
         4,
         {box(4, 4, 25, 14), box(4, 15, 25, 25), box(4, 14, 14, 15), box(15, 14, 25, 15)}},
        {"iris open", 3, box(0, 0, 40, 30), 4, 1000, 1, {box(15, 11, 25, 19)}},
        {"iris open at t = 0, odd sizes: the centre pixel",
         3,
         box(0, 0, 41, 31),
         4,
         1000,
         0,
         {box(20, 15, 21, 16)}},
        {"wipe bottom", 4, kR, 2, 1000, 1, {box(0, 25, 101, 50)}},
        {"wipe bottom-left", 5, kR, 2, 1000, 1, {box(0, 25, 50, 50)}},
        {"wipe bottom-right", 6, kR, 2, 1000, 1, {box(51, 25, 101, 50)}},
        {"wipe left", 7, kR, 2, 1000, 1, {box(0, 0, 50, 50)}},
        {"wipe left at t = d", 7, kR, 2, 1000, 2, {kR}},
        {"wipe right", 8, kR, 2, 1000, 1, {box(51, 0, 101, 50)}},
        {"wipe top", 9, kR, 2, 1000, 1, {box(0, 0, 101, 25)}},
        {"wipe top-left", 10, kR, 2, 1000, 1, {box(0, 0, 50, 25)}},
        {"wipe top-right", 11, kR, 2, 1000, 1, {box(51, 0, 101, 25)}},
        {"wipe top-right off the origin", 11, box(20, 10, 80, 40), 3, 1000, 1, {box(60, 10, 80, 20)}},
        {"horizontal close leaves the middle column",
         12,
         kR,
         2,
         1000,
         2,
         {box(0, 0, 50, 50), box(51, 0, 101, 50)}},
        {"horizontal open", 13, kR, 2, 1000, 1, {box(25, 0, 75, 50)}},
        {"vertical close leaves the middle row",
         14,
         box(0, 0, 101, 51),
         2,
         1000,
         2,
         {box(0, 0, 101, 25), box(0, 26, 101, 51)}},
        {"vertical open", 15, kR, 2, 1000, 1, {box(0, 13, 101, 37)}},
        // W × t = 101 × 10^9 needs more than 32 bits.
        {"wipe left over 2000 s at microseconds",
         7,
         kR,
         2000000000,
         1000000,
         1000000000,
         {box(0, 0, 50, 50)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillWindow(kSentinel);
        passes = 0;
        setMask(rectangle(0, 0, kStageWidth, kStageHeight));
        makeTransition(c.shape, c.duration, c.scale);
        Pixels seen;
        scriptReadings({c.t, c.duration}, c.scale, [&](int pass) {
            if (pass == 1) seen = windowPixels();
        });
        ASSERT_EQ(runTransition(c.r), std::nullopt);
        EXPECT_EQ(passes, c.t < c.duration ? 2 : 1);
        if (c.t == c.duration) seen = windowPixels();
        EXPECT_TRUE(pixelsAre(seen, Area{c.expected}, kRed, kSentinel));
        EXPECT_EQ(port()->bitsLockCount, 0);
    }
}
