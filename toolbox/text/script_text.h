// Script text: bytes of the port font's script laid out at 16.16 positions under a
// scaling ratio, which measuring (StdTxMeas, CharToPixel, PixelToChar, PortionLine) and
// drawing (DrawJustified) all read, so they agree to the pixel.
#pragma once

#include "text/font_engine.h"

#include <toolbox/gworld.h>
#include <toolbox/text.h>

#include <cstdint>
#include <vector>

namespace toolbox::text {

// One character of the text: where its bytes start, how many there are, what it is.
struct ScriptCharacter {
    std::int32_t start = 0;
    std::int32_t length = 1;
    char32_t code = 0;
    bool space = false;          // a single-byte 0x20
    std::int32_t naturalAdvance; // 16.16, without extras or slop
};

// The text laid out: its characters and the 16.16 position of every byte boundary (an
// offset inside a double-byte character has its start's position).
struct ScriptTextLayout {
    bool measures = false; // false for a ratio with a component of 0 or less
    std::vector<ScriptCharacter> characters;
    std::vector<std::int64_t> positions; // length + 1 entries
    std::int32_t portions = 0;           // how many parts the slop is shared in
    TextStyle style;                     // the port's style, at the vertical scaled pixel size
    bool synthetic = false;
    int ascent = 0, descent = 0, leading = 0, widMax = 0; // at the scaled size
    int underlineOffset = 1, underlineThickness = 1;

    // The pixel position of a byte offset (clamped to the text): the 16.16 position rounded.
    int Pixel(std::int32_t offset) const;
};

// Lays length bytes out in port's text settings under numer / denom with slop; the font's
// line measurements are taken only withMetrics (measuring them resizes the face).
ScriptTextLayout LayOutScriptText(const GrafPort& port, const std::uint8_t* bytes, std::int32_t length,
                                  Fixed slop, Point numer, Point denom, bool withMetrics = false);

// True for synthetic family numbers while synthetic fonts are in use.
bool IsSyntheticFamily(SInt16 family);
// The glyph box of a synthetic character at the layout's size, a solid image (no coverage
// rows, so any size costs the same); false when it has no ink.
bool SyntheticImage(const ScriptTextLayout& layout, const ScriptCharacter& character, GlyphBitmap& image);

// True when glyphs of pixelSize are drawn antialiased (else with two levels).
bool AntialiasedAt(int pixelSize);

} // namespace toolbox::text
