// Putting glyph coverage into the current port: what DrawText and DrawJustified share.
#pragma once

#include "text/font_engine.h"

#include <toolbox/gworld.h>

#include <cstdint>
#include <vector>

namespace toolbox::text {

// How ink changes a pixel.
enum class InkKind { Blend, Invert };

// Where and how one call draws: the port, the pixels it may touch and the ink colour.
struct InkTarget {
    GrafPort& port;
    std::vector<Rect> drawable; // local coordinates, within the port's bounds
    std::uint32_t color = 0;    // ARGB of the ink
    InkKind kind = InkKind::Blend;
};

// The ink of text in port: its text mode picks the colour and the kind.
InkTarget TextInk(GrafPort& port);
// Puts a coverage image whose top-left lies at local (h, v) into the target's pixels.
void PutCoverage(InkTarget& target, int h, int v, const GlyphBitmap& bitmap);
// A solid block of full coverage: the underline and the erased cell of srcCopy.
GlyphBitmap SolidBlock(int width, int height);
// srcCopy's erasing of the text's cell: width pixels from h, ascent above to descent below v.
void EraseTextCell(InkTarget& target, int h, int v, int width, int ascent, int descent);

} // namespace toolbox::text
