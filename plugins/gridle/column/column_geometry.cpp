// Where a column's cells lie (see column_geometry.h).
#include "column/column_geometry.h"

#include <algorithm>

namespace gridle {

namespace {

int32_t clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

RowRange visibleRows(int32_t clipStart, int32_t clipExtent, int32_t origin, int32_t step, int32_t rowCount) {
    // Integer division truncates toward zero, as the row arithmetic always has.
    int64_t first = (int64_t(clipStart) - origin) / step - 1;
    int64_t span = int64_t(clipExtent) / step;
    first = std::max<int64_t>(first, 1);
    int64_t last = std::min<int64_t>(first + span + 2, rowCount);
    return RowRange{clamp32(first), clamp32(last)};
}

int32_t cellPosition(int32_t origin, int32_t row, int32_t step) {
    return clamp32(int64_t(origin) + (int64_t(row) - 1) * step);
}

int32_t rowAt(const HitCells& cells, int32_t first, int32_t last, int32_t along, int32_t crossing) {
    if (cells.step <= 0 || cells.across <= 0) return 0;
    if (crossing < cells.crossOrigin || int64_t(crossing) >= int64_t(cells.crossOrigin) + cells.across)
        return 0;
    int64_t offset = int64_t(along) - cells.origin;
    if (offset < 0) return 0;
    // The cells tile the axis, so at most one holds the point: the one offset falls in.
    int64_t row = offset / cells.step + 1;
    return row >= first && row <= last ? static_cast<int32_t>(row) : 0;
}

} // namespace gridle
