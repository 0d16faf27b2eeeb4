// The script text calls: the port's text settings and extras, measuring under a ratio,
// caret positions, hits, justification portions and justified drawing.
#include "text/ink.h"
#include "text/script_text.h"

#include <toolbox/quickdraw.h>
#include <toolbox/text.h>

#include <algorithm>

using namespace toolbox::text;

namespace {

// Without a port this lays out no text under a zero ratio, so the caller gets measures false and a
// single position of 0 and needs no check of its own.
ScriptTextLayout LayOutInCurrentPort(const void* text, SInt32 length, Fixed slop, Point numer, Point denom,
                                     bool withMetrics = false) {
    GrafPtr port = CurrentPort();
    if (port == nullptr) return LayOutScriptText(GrafPort{}, nullptr, 0, 0, Point{}, Point{});
    return LayOutScriptText(*port, static_cast<const std::uint8_t*>(text), length, slop, numer, denom,
                            withMetrics);
}

SInt16 Clamp16(int value) {
    return static_cast<SInt16>(std::clamp(value, -32768, 32767));
}

// The glyph image of one character of the layout; false when it has no ink.
bool ImageOf(const ScriptTextLayout& layout, const ScriptCharacter& character, GlyphBitmap& image) {
    // Synthetic boxes come first because they have no glyph in the font engine and ignore the
    // antialiasing setting.
    if (layout.synthetic) return SyntheticImage(layout, character, image);
    if (character.space) return false;
    return CharacterImage(layout.style, character.code, !AntialiasedAt(layout.style.size), image);
}

} // namespace

// A null port reads as 0; the current port is not used in its place. The other port getters here
// do the same.
SInt16 GetPortTextFont(GrafPtr port) {
    return port != nullptr ? port->textFont : SInt16{0};
}

Style GetPortTextFace(GrafPtr port) {
    return port != nullptr ? port->textFace : Style{0};
}

SInt16 GetPortTextSize(GrafPtr port) {
    return port != nullptr ? port->textSize : SInt16{0};
}

// Takes effect in later layouts, where it widens each single-byte space, scaled by the horizontal
// ratio. Without a current port the value is dropped.
void SpaceExtra(Fixed extra) {
    if (GrafPtr port = CurrentPort(); port != nullptr) port->spExtra = extra;
}

// Added after every character, spaces included, and once for a double-byte character.
void CharExtra(Fixed extra) {
    if (GrafPtr port = CurrentPort(); port != nullptr) port->chExtra = extra;
}

Fixed GetPortSpExtra(GrafPtr port) {
    return port != nullptr ? port->spExtra : 0;
}

Fixed GetPortChExtra(GrafPtr port) {
    return port != nullptr ? port->chExtra : 0;
}

// A null ratio pointer counts as 1/1. If the ratio has a component of 0 or less, the width is 0
// and info is cleared.
SInt16 StdTxMeas(SInt16 byteCount, const void* textAddr, Point* numer, Point* denom, FontInfo* info) {
    Point n = numer != nullptr ? *numer : Point{1, 1}, d = denom != nullptr ? *denom : Point{1, 1};
    ScriptTextLayout layout = LayOutInCurrentPort(textAddr, byteCount, 0, n, d, true);
    if (info != nullptr)
        *info = layout.measures ? FontInfo{Clamp16(layout.ascent), Clamp16(layout.descent),
                                           Clamp16(layout.widMax), Clamp16(layout.leading)}
                                : FontInfo{};
    // The ratio is already in the width and the metrics, so 1/1 is handed back as what remains to
    // be applied.
    if (numer != nullptr) *numer = Point{1, 1};
    if (denom != nullptr) *denom = Point{1, 1};
    return Clamp16(layout.Pixel(std::max<SInt16>(byteCount, 0)));
}

// The result is measured from the start of the text, not from the pen.
SInt16 CharToPixel(const void* textBuf, SInt32 textLength, Fixed slop, SInt32 offset, SInt16, JustStyleCode,
                   Point numer, Point denom) {
    return Clamp16(LayOutInCurrentPort(textBuf, textLength, slop, numer, denom).Pixel(offset));
}

// Compares the hit with the same rounded edges that CharToPixel returns and DrawJustified draws
// at, so a click agrees with what is on screen.
SInt16 PixelToChar(const void* textBuf, SInt32 textLength, Fixed slop, Fixed pixelWidth, Boolean* leadingEdge,
                   Fixed* widthRemaining, JustStyleCode, Point numer, Point denom) {
    ScriptTextLayout layout = LayOutInCurrentPort(textBuf, textLength, slop, numer, denom);
    std::int64_t x = pixelWidth;
    std::int64_t width = std::int64_t(layout.Pixel(static_cast<std::int32_t>(layout.positions.size()) - 1))
                         << 16;
    // Negative when the hit lies inside the text: with a width of 18, a hit at 20 leaves 2.0 and
    // one at 10 leaves -8.0.
    if (widthRemaining != nullptr)
        *widthRemaining = static_cast<Fixed>(std::clamp<std::int64_t>(x - width, INT32_MIN, INT32_MAX));
    for (const ScriptCharacter& character : layout.characters) {
        std::int64_t left = std::int64_t(layout.Pixel(character.start)) << 16;
        std::int64_t right = std::int64_t(layout.Pixel(character.start + character.length)) << 16;
        if (x >= right) continue;
        // The exact middle belongs to the trailing half. In a character from 0 to 6, a hit at 2
        // returns its start and a hit at 3 the offset after it. A hit left of the text counts as
        // the leading edge of the first character.
        bool leading = x - left < right - x;
        if (leadingEdge != nullptr) *leadingEdge = leading;
        return Clamp16(leading ? character.start : character.start + character.length);
    }
    // Reached for a hit at or beyond the right end and when there are no characters; the answer is
    // the text length.
    if (leadingEdge != nullptr) *leadingEdge = true;
    return Clamp16(static_cast<int>(layout.positions.size()) - 1);
}

Fixed PortionLine(const void* textPtr, SInt32 textLength, JustStyleCode, Point numer, Point denom) {
    ScriptTextLayout layout = LayOutInCurrentPort(textPtr, textLength, 0, numer, denom);
    // The count is returned as 16.16, whose whole part holds at most 0x7FFF: two spaces in Roman
    // text give 0x20000.
    return layout.measures ? static_cast<Fixed>(std::min(layout.portions, 0x7FFF) << 16) : 0;
}

// Each glyph is placed from its own position instead of by adding rounded widths, so extras and
// slop land where measuring reports them.
void DrawJustified(const void* textPtr, SInt32 textLength, Fixed slop, JustStyleCode, Point numer,
                   Point denom) {
    GrafPtr port = CurrentPort();
    if (port == nullptr) return;
    ScriptTextLayout layout = LayOutInCurrentPort(textPtr, textLength, slop, numer, denom, true);
    if (!layout.measures) return;
    Point pen = port->penLocation;
    int width = layout.Pixel(static_cast<std::int32_t>(layout.positions.size()) - 1);
    InkTarget target = TextInk(*port);
    // Has to come before the glyphs, which it would otherwise wipe out.
    if (port->textMode == srcCopy) EraseTextCell(target, pen.h, pen.v, width, layout.ascent, layout.descent);
    if (!target.drawable.empty()) {
        GlyphBitmap image;
        for (const ScriptCharacter& character : layout.characters)
            if (ImageOf(layout, character, image))
                PutCoverage(target, pen.h + layout.Pixel(character.start) + image.left, pen.v - image.top,
                            image);
        // Runs under the whole width, gaps from extras and slop included.
        if ((layout.style.face & underline) != 0)
            PutCoverage(target, pen.h, pen.v + layout.underlineOffset,
                        SolidBlock(width, layout.underlineThickness));
    }
    // The pen advances even if everything was clipped away, and stops at the 16-bit limit instead
    // of wrapping.
    port->penLocation.h = Clamp16(pen.h + width);
}
