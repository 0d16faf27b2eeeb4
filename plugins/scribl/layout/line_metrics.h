// A line's vertical metrics, picture placement, alignment and justification.
#pragma once

#include <cstdint>
#include <span>

#include "layout/line_buffer.h"

namespace scribl {

// Gives line (its runs copied, ascent and descent 0, width the available width) its
// metrics from its styles and pictures, places its pictures, applies its alignment and
// shares a justified line's slack among its text runs. Style records and run bytes must
// lie inside styles and text (layout checks them first).
void textFormatLine(std::span<const uint8_t> text, std::span<const uint8_t> styles, lines::Line& line);

} // namespace scribl
