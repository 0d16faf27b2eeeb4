// Line layout: a field's text, paragraph, style and block buffers broken into lines that
// fit a width, in the line buffer's stored form.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "layout/line_buffer.h"

namespace scribl {

struct FieldBuffers {
    std::span<const uint8_t> text, paragraphs, styles, blocks;
};

struct LayoutResult {
    std::vector<uint8_t> lines; // the line buffer's bytes, terminator included
    int32_t widest = 0;         // the larger of the width and the widest line's right edge
    int32_t height = 0;         // total height
};

// Checks the block buffer against the other buffers (run counts at least 1, offsets
// non-decreasing within the text, paragraph and style indexes inside their buffers): fail
// when it does not hold. Answers the text length.
int32_t checkBlocks(const lines::Failure& fail, const FieldBuffers& buffers);

// Lays the field out in the current port with the measuring context taken. width is the
// available width, pageHeight the page height (0 or less for none).
LayoutResult layOutField(const lines::Failure& fail, const FieldBuffers& buffers, int32_t width,
                         int32_t pageHeight);

// The kinsoku tables: 1 where a line may break before the character lead, trail.
bool mayBreakBefore(uint8_t lead, uint8_t trail);

} // namespace scribl
