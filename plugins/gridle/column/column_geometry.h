// Where a column's cells lie: which rows a clip box shows, and which drawn cell holds a
// point. Positions are along the column's axis (y downwards, x across); a step is the
// distance from one cell to the next. Arithmetic is 64-bit, so no input overflows.
#pragma once

#include <cstdint>

namespace gridle {

struct RowRange {
    int32_t first = 0; // at least 1
    int32_t last = 0;  // first + span + 2, at most the row count
};

// The rows to draw for a clip that starts at clipStart and extends clipExtent along the
// axis, for cells from origin every step (step >= 1), of rowCount rows (>= 1). The first
// is one row before the one the clip starts in and the last two after the clip's span,
// so partly visible cells at both ends are drawn.
RowRange visibleRows(int32_t clipStart, int32_t clipExtent, int32_t origin, int32_t step, int32_t rowCount);

// The cell position of row (from 1): origin + (row - 1) * step, clamped to 32 bits.
int32_t cellPosition(int32_t origin, int32_t row, int32_t step);

// A column's cells as hit testing sees them: each step wide along the axis and across
// wide across it, from origin along the axis and crossOrigin across it.
struct HitCells {
    int32_t origin = 0;
    int32_t crossOrigin = 0;
    int32_t step = 0;
    int32_t across = 0;
};

// The row among first..last whose cell holds the point (along, crossing), the right and
// bottom edges excluded; 0 when none does.
int32_t rowAt(const HitCells& cells, int32_t first, int32_t last, int32_t along, int32_t crossing);

} // namespace gridle
