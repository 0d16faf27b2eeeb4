// Which rows a column draws for a clip, and which drawn cell holds a point.
#include <gtest/gtest.h>

#include <climits>

#include "column/column_geometry.h"

namespace {

TEST(VisibleRows, OneRowBeforeTheClipAndTwoAfterItsSpan) {
    struct Case {
        int32_t clipStart, clipExtent, origin, step, rows;
        int32_t first, last;
    } cases[] = {
        {100, 100, 0, 20, 50, 4, 11}, // clip over rows 6 to 10: 100 / 20 - 1 = 4, span 5
        {100, 100, 0, 20, 8, 4, 8},   // capped by the row count
        {0, 60, 0, 20, 50, 1, 6},     // first at least 1
        {0, 60, 200, 20, 50, 1, 6},   // a clip above the column
        {-50, 10, 0, 20, 50, 1, 3},   // truncation toward zero: -50 / 20 - 1 = -3
        {10, 30, 5, 7, 100, 1, 7},    // (10 - 5) / 7 - 1 = -1; 1 + 30 / 7 + 2
        {INT32_MAX, INT32_MAX, INT32_MIN, 1, 3, INT32_MAX, 3}, // no overflow; first beyond last draws nothing
    };
    for (const Case& c : cases) {
        gridle::RowRange range = gridle::visibleRows(c.clipStart, c.clipExtent, c.origin, c.step, c.rows);
        EXPECT_EQ(range.first, c.first) << c.clipStart << " " << c.step;
        EXPECT_EQ(range.last, c.last) << c.clipStart << " " << c.step;
    }
}

TEST(CellHits, RightAndBottomEdgesBelongToTheNextCell) {
    gridle::HitCells cells{10, 5, 20, 50}; // cells along from 10 every 20, 50 across from 5
    struct Case {
        int32_t along, crossing, first, last, row;
    } cases[] = {
        {10, 5, 1, 9, 1},   // the first cell's corner
        {29, 54, 1, 9, 1},  // inside, by the far corner
        {30, 20, 1, 9, 2},  // the edge between cells 1 and 2 is cell 2's
        {189, 20, 1, 9, 9}, // the last drawn cell
        {190, 20, 1, 9, 0}, // its far edge: no cell
        {50, 55, 1, 9, 0},  // the cross edge
        {50, 4, 1, 9, 0},   // before the cross origin
        {9, 20, 1, 9, 0},   // before the origin
        {50, 20, 4, 9, 0},  // row 3, not drawn
        {50, 20, 3, 3, 3},  // row 3, drawn
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridle::rowAt(cells, c.first, c.last, c.along, c.crossing), c.row)
            << c.along << "," << c.crossing;
}

TEST(CellHits, CellsWithoutExtentHoldNothing) {
    EXPECT_EQ(gridle::rowAt(gridle::HitCells{0, 0, 0, 10}, 1, 5, 0, 0), 0);
    EXPECT_EQ(gridle::rowAt(gridle::HitCells{0, 0, 10, 0}, 1, 5, 0, 0), 0);
    EXPECT_EQ(gridle::rowAt(gridle::HitCells{0, 0, -10, 10}, 1, 5, 0, 0), 0);
}

TEST(CellPositions, StepFromTheOrigin) {
    EXPECT_EQ(gridle::cellPosition(7, 1, 20), 7);
    EXPECT_EQ(gridle::cellPosition(7, 4, 20), 67);
    EXPECT_EQ(gridle::cellPosition(0, INT32_MAX, INT32_MAX), INT32_MAX);
}

} // namespace
