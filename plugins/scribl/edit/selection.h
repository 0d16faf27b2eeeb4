// Measuring a selection on the laid-out lines: its offsets moved off trail bytes, and its
// rectangle in line-buffer coordinates (what SELECT writes into the field).
#pragma once

#include <cstdint>

#include "layout/line_buffer.h"
#include "layout/line_drawing.h"

namespace scribl {

struct SelectionBox {
    int32_t start = 0, stop = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The selection from start to stop (clamped to 0..length) over the sources' lines, in the
// current port with the measuring context taken. An empty text gives zeros and the first
// line's height as the bottom. A line buffer without lines for a text fails.
SelectionBox measureSelection(const LineSources& sources, int32_t start, int32_t stop, int32_t length,
                              const lines::Failure& fail);

} // namespace scribl
