// Drawing and hitting one stored line: what DRAWTEXT and HITTEXT do per line, apart from
// the qel sends (a picture is drawn by its item, which the caller sends DRAW).
#pragma once

#include <toolbox/types.h>

#include <cstdint>
#include <functional>
#include <span>

#include "layout/line_buffer.h"

namespace scribl {

// The text, style and line buffers a line is read against.
struct LineSources {
    std::span<const uint8_t> text, styles, lines;
};

// Draws a picture run whose box starts at (h, v) of the current port.
using PictureDrawer = std::function<void(const lines::Run& run, int32_t h, int32_t v)>;

// Draws line with the field's top-left corner at port position (h, v): text runs in their
// styles (their colours too when withColour) with justification, strike-through and
// baseline shift, tab gaps skipped, pictures through drawPicture.
void textDrawLine(const LineSources& sources, const lines::StoredLine& line, int32_t h, int32_t v,
                   bool withColour, const lines::Failure& fail, const PictureDrawer& drawPicture);

// The text offset at (x, y) of line (field coordinates), or -1: in caret mode the nearest
// character boundary, else the character under the point (its first byte).
int32_t textHitLine(const lines::Failure& fail, const LineSources& sources, const lines::StoredLine& line,
                     int32_t x, int32_t y, bool caret);

} // namespace scribl
