// Drawing and hitting one stored line.
#include "layout/line_drawing.h"

#include <toolbox/quickdraw.h>
#include <toolbox/script.h>
#include <toolbox/text.h>

#include <algorithm>

#include "field/records.h"
#include "layout/measuring_context.h"
#include "layout/run_text.h"

namespace scribl {

namespace {

SInt16 clamp16(int64_t value) {
    return static_cast<SInt16>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// Draws a text run at the pen with its justification extra, and its strike-through line.
void textDrawRun(const RunBytes& run, Fixed extra) {
    Point start;
    GetPen(&start);
    DrawJustified(run.bytes, run.length, extra, onlyStyleRun, textContext.numer, textContext.denom);
    Point end;
    GetPen(&end);
    if (textContext.strikeOffset != 0 && end.h > start.h) {
        SInt16 v = clamp16(start.v - textContext.strikeOffset);
        MoveTo(start.h, v);
        LineTo(static_cast<SInt16>(end.h - 1), v);
        MoveTo(end.h, end.v);
    }
}

} // namespace

void textDrawLine(const LineSources& buffers, const lines::StoredLine& line, int32_t h, int32_t v,
                   bool withColour, const lines::Failure& fail, const PictureDrawer& drawPicture) {
    MoveTo(clamp16(int64_t(h) + line.left), clamp16(int64_t(v) + line.top + line.ascent));
    for (int index = 0; index < line.runCount; ++index) {
        lines::Run run = lines::storedRun(buffers.lines, line, index);
        Point pen;
        GetPen(&pen);
        if (run.isText()) {
            const uint8_t* style = runStyle(buffers.styles, run, [&] { lines::failWith(fail); });
            textSetStyle(style, withColour);
            auto shift =
                static_cast<SInt16>(textScaleY(ReadBigEndianSigned16(style + records::kBaselineShift)));
            Move(0, shift);
            textDrawRun(runBytes(buffers.text, run), run.extra);
            Move(0, static_cast<SInt16>(-shift));
        } else if (run.isTab()) {
            // Layout writes no leaders (count 0): the gap is only skipped.
            MoveTo(clamp16(int64_t(pen.h) + run.width), pen.v);
        } else {
            drawPicture(run, pen.h, pen.v + run.top);
            MoveTo(clamp16(int64_t(pen.h) + run.width), pen.v);
        }
    }
}

namespace {

// The offset within a text run under remaining (16.16, reduced by what the run spans).
int32_t textHitRun(const RunBytes& run, Fixed extra, Fixed& remaining, bool caret) {
    Boolean leading = true;
    Fixed left = remaining;
    int32_t offset = PixelToChar(run.bytes, run.length, extra, remaining, &leading, &left, onlyStyleRun,
                                 textContext.numer, textContext.denom);
    remaining = left;
    if (caret || leading || offset == 0) return offset;
    // The character under the point: its first byte, also for a double-byte character.
    bool trail = offset >= 2 && CharByte(run.bytes, static_cast<SInt16>(offset - 1)) == smLastByte;
    return offset - (trail ? 2 : 1);
}

} // namespace

int32_t textHitLine(const lines::Failure& fail, const LineSources& sources, const lines::StoredLine& line,
                     int32_t x, int32_t y, bool caret) {
    std::span<const uint8_t> text = sources.text, styles = sources.styles, buffer = sources.lines;
    // Stored lines come from documents: positions and widths are summed in 64 bits and
    // kept within Fixed's range, so no value a line holds can overflow the walk.
    auto clampedFixed = [](int64_t value) {
        return static_cast<Fixed>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    };
    Fixed remaining = clampedFixed((int64_t(x) - line.left) * 65536);
    const int64_t dy = int64_t(y) - (int64_t(line.top) + line.ascent);
    for (int index = 0; index < line.runCount; ++index) {
        lines::Run run = lines::storedRun(buffer, line, index);
        if (run.isText()) {
            const uint8_t* style = runStyle(styles, run, [&] { lines::failWith(fail); });
            textSetStyle(style, false);
            RunBytes bytes = runBytes(text, run);
            int32_t k = textHitRun(bytes, run.extra, remaining, caret);
            if (remaining >= 0) continue;
            if (!caret) {
                const int64_t shifted = dy - textScaleY(ReadBigEndianSigned16(style + records::kBaselineShift));
                StyleInfo info = textGetStyleInfo();
                if (shifted < -info.ascent || shifted >= info.descent) return -1;
            }
            return static_cast<int32_t>(bytes.bytes - text.data()) + k;
        }
        remaining = clampedFixed(int64_t(remaining) - int64_t(run.width) * 65536);
        if (remaining >= 0) continue;
        if (run.isPicture() && !caret) {
            const int64_t shifted = dy - run.top;
            if (shifted < 0 || shifted >= run.height) return -1;
        }
        return run.offset;
    }
    return -1;
}

} // namespace scribl
