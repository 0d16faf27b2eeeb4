// The font engine: FreeType faces found through fontconfig, cached, and the
// glyph images and advances that measuring and drawing share.
//
// All work happens under one process-wide lock, because FreeType faces are not
// safe to use from two threads at once. Faces stay open for the life of the
// process; rendered glyphs are cached per face, size, synthetic style and glyph,
// and the cache is emptied when it grows past its limit.
#pragma once

#include <toolbox/types.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace toolbox::text {

// What selects a face and its size: a family number, a size in pixels (0 for the
// default) and the face bits.
struct TextStyle {
    SInt16 family = 0;
    SInt16 size = 0;
    UInt8 face = 0;
};

// A rendered glyph: 8-bit coverage rows, placed relative to the glyph's origin on
// the baseline (left is the offset of the first column, top the height of the first
// row above the baseline). A solid image (a synthetic glyph, an underline, an erased
// cell) is full coverage everywhere and keeps no rows: what drawing it costs follows the
// pixels it touches, never its whole area, which at large sizes runs to gigabytes.
struct GlyphBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool solid = false;                 // every pixel at full coverage; coverage is empty
    std::vector<std::uint8_t> coverage; // width × height, row by row, unless solid
};

// Measurements of one line in a style, in whole pixels.
struct LineMetrics {
    int ascent = 0;
    int descent = 0;
    int widMax = 0;
    int leading = 0;
    int underlineOffset = 1;    // rows below the baseline where the underline starts
    int underlineThickness = 1; // rows the underline covers
};

// Receives each glyph with ink: the offset of its origin from the text's start, and its image.
using GlyphVisitor = std::function<void(int offset, const GlyphBitmap& bitmap)>;

// Lays the characters out in style, calling visit (when given) for every glyph with
// ink, and answers the width in pixels.
int LayOutText(const TextStyle& style, std::u32string_view characters, const GlyphVisitor* visit);

// The line measurements of style.
LineMetrics MeasureLine(const TextStyle& style);

// Appends the unhinted advance of each character, 16.16 pixels, at a size given in 26.6
// pixels horizontally and vertically (style.size is not used); characters fall back to
// other families as LayOutText's do, and synthetic bold adds its extra width.
void ScaledAdvances(const TextStyle& style, long width26, long height26, std::u32string_view characters,
                    std::vector<std::int32_t>& advances);

// The image of one character at style's pixel size (with fallback); with twoLevel its
// coverage is ink (255) or none. False when no face has an image for it.
bool CharacterImage(const TextStyle& style, char32_t character, bool twoLevel, GlyphBitmap& image);

} // namespace toolbox::text
