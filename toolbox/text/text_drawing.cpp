// Drawing text: glyph coverage blended into the current port at the pen, clipped
// to what the port may touch, in the port's text mode.
#include "text/ink.h"
#include "text/port_text.h"
#include "text/text_decoding.h"

#include <toolbox/quickdraw.h>
#include <toolbox/text.h>

#include <algorithm>
#include <cassert>
#include <vector>

using namespace toolbox::text;

namespace toolbox::text {

namespace {

// Mixes one 8-bit channel of ink into a pixel's channel by coverage.
std::uint32_t MixChannel(std::uint32_t destination, std::uint32_t ink, std::uint32_t coverage, int shift) {
    int d = static_cast<int>((destination >> shift) & 0xFF), s = static_cast<int>((ink >> shift) & 0xFF);
    // Division cuts toward zero, so adding 127 with the sign of the difference rounds to the
    // nearest: from 0 to 255 at coverage 128 gives (32640 + 127) / 255 = 128. Coverage 0 keeps the
    // pixel's channel and 255 gives exactly the ink.
    int mixed = d + ((s - d) * static_cast<int>(coverage) + (s > d ? 127 : -127)) / 255;
    return static_cast<std::uint32_t>(std::clamp(mixed, 0, 255)) << shift;
}

// The pixels drawing into port may touch: bounds ∩ visible region ∩ clip region.
std::vector<Rect> DrawableRects(GrafPort& port) {
    // PutCoverage writes whole 32-bit pixels, so a port of another depth gets no rectangles and
    // nothing is drawn.
    if (port.pixMap.baseAddr == nullptr || port.pixMap.pixelSize != 32) return {};
    ScopedRgn area;
    if (area.get() == nullptr) return {};
    RectRgn(area, &port.portRect);
    // A missing visible or clip region sets no limit.
    if (port.visRgn != nullptr) SectRgn(area, port.visRgn, area);
    if (port.clipRgn != nullptr) SectRgn(area, port.clipRgn, area);
    return GetRegionRects(area);
}

} // namespace

// srcBic inks in the background colour and srcXor inverts; other modes blend the foreground
// colour. The rectangles are worked out here once, so a later change of the clip needs a new
// target.
InkTarget TextInk(GrafPort& port) {
    InkTarget target{port, DrawableRects(port)};
    target.color = PixelForColor(port.textMode == srcBic ? port.backColor : port.foreColor);
    target.kind = port.textMode == srcXor ? InkKind::Invert : InkKind::Blend;
    return target;
}

// h and v are the bitmap's top left corner in port coordinates, not the baseline; callers subtract
// the glyph's top themselves.
void PutCoverage(InkTarget& target, int h, int v, const GlyphBitmap& bitmap) {
    GrafPort& port = target.port;
    if (bitmap.width <= 0 || bitmap.height <= 0) return; // nothing to ink
    assert(bitmap.solid ? bitmap.coverage.empty()
                        : bitmap.coverage.size() == std::size_t(bitmap.width) * std::size_t(bitmap.height));
    if (!bitmap.solid && bitmap.coverage.empty()) return;
    for (const Rect& rect : target.drawable) {
        // Cutting to both the rectangle and the bitmap keeps the indexes below in range: with
        // rect.left 10 and h 7, drawing starts at bitmap column 3.
        int left = std::max<int>(rect.left, h), right = std::min<int>(rect.right, h + bitmap.width);
        int top = std::max<int>(rect.top, v), bottom = std::min<int>(rect.bottom, v + bitmap.height);
        for (int y = top; y < bottom; ++y) {
            // The first pixel in memory is the top left of portRect, so rows and columns count
            // from there.
            auto* row = reinterpret_cast<std::uint32_t*>(
                port.pixMap.baseAddr + std::ptrdiff_t(y - port.portRect.top) * port.pixMap.rowBytes);
            const std::uint8_t* coverage =
                bitmap.solid ? nullptr : bitmap.coverage.data() + std::ptrdiff_t(y - v) * bitmap.width;
            for (int x = left; x < right; ++x) {
                std::uint32_t amount = coverage != nullptr ? coverage[x - h] : 0xFFu;
                if (amount == 0) continue;
                std::uint32_t& pixel = row[x - port.portRect.left];
                if (target.kind == InkKind::Invert) {
                    // Inversion cannot be partial, so coverage from 128 up flips the pixel and
                    // less leaves it. The top byte stays, and inverting twice restores the colour.
                    if (amount >= 128) pixel ^= 0x00FFFFFFu;
                    continue;
                }
                // The top byte is forced to 0xFF whatever it held before.
                pixel = 0xFF000000u | MixChannel(pixel, target.color, amount, 16) |
                        MixChannel(pixel, target.color, amount, 8) |
                        MixChannel(pixel, target.color, amount, 0);
            }
        }
    }
}

// A negative size becomes 0, which PutCoverage takes as nothing to ink.
GlyphBitmap SolidBlock(int width, int height) {
    GlyphBitmap block;
    block.width = std::max(width, 0);
    block.height = std::max(height, 0);
    block.solid = true;
    return block;
}

// Blends even when the target inverts, so the cell becomes plain background. With v 20, ascent 9
// and descent 3 it covers rows 11 to 22.
void EraseTextCell(InkTarget& target, int h, int v, int width, int ascent, int descent) {
    InkTarget eraser{target.port, target.drawable, PixelForColor(target.port.backColor), InkKind::Blend};
    PutCoverage(eraser, h, v - ascent, SolidBlock(width, ascent + descent));
}

} // namespace toolbox::text

namespace {

// Draws the bytes at the pen in the current port and advances the pen.
void DrawBytes(std::string_view bytes) {
    GrafPtr port = CurrentPort();
    if (port == nullptr || bytes.empty()) return;
    std::u32string characters = DecodeText(bytes);
    TextStyle style = StyleOfPort(*port);
    Point pen = port->penLocation;
    InkTarget target = TextInk(*port);
    // Only erasing and underlining use the line metrics, so other text skips measuring them.
    bool needsLine = port->textMode == srcCopy || (style.face & underline) != 0;
    LineMetrics metrics = needsLine ? MeasureLine(style) : LineMetrics{};

    // The cell must be erased before any glyph lands, so its width comes from a separate layout
    // pass without a visitor.
    if (port->textMode == srcCopy)
        EraseTextCell(target, pen.h, pen.v, LayOutText(style, characters, nullptr), metrics.ascent,
                      metrics.descent);
    GlyphVisitor visit = [&](int offset, const GlyphBitmap& bitmap) {
        PutCoverage(target, pen.h + offset + bitmap.left, pen.v - bitmap.top, bitmap);
    };
    // With nothing drawable the layout runs for its width alone, which the pen still needs.
    int width = target.drawable.empty() ? LayOutText(style, characters, nullptr)
                                        : LayOutText(style, characters, &visit);
    if ((style.face & underline) != 0)
        PutCoverage(target, pen.h, pen.v + metrics.underlineOffset,
                    SolidBlock(width, metrics.underlineThickness));
    port->penLocation.h = static_cast<SInt16>(pen.h + width);
}

} // namespace

// Draws a length-prefixed string.
void DrawString(const unsigned char* string) {
    // A null or empty string ends in DrawBytes without moving the pen.
    DrawBytes(PascalBytes(string));
}

// Draws a stretch of text.
void DrawText(const void* text, SInt16 firstByte, SInt16 byteCount) {
    DrawBytes(TextBytes(text, firstByte, byteCount));
}

// Draws one character.
void DrawChar(SInt16 character) {
    // A code from 0x80 to 0xFF arrives as one lone byte, which is not valid UTF-8, so it is drawn
    // as its Mac Roman character.
    DrawBytes(CharacterBytes(character));
}
