// Measuring a selection.
#include "edit/selection.h"

#include <toolbox/script.h>
#include <toolbox/text.h>

#include <algorithm>

#include "layout/measuring_context.h"
#include "layout/run_text.h"

namespace scribl {

namespace {

// Which end of the selection a position is: a start on a trail byte moves back to its
// character's first byte, a stop moves past the character.
enum class End { Start, Stop };

struct Located {
    lines::StoredLine line;
    bool lastLine = false;
    int32_t end = 0; // the line's end offset
};

// The first line, from line on, whose end is at least p. A line's end is its last run's
// end; the last line's is the text's length.
Located locate(const lines::LineWalker& walker, lines::StoredLine line, int32_t p, int32_t length) {
    for (;;) {
        lines::StoredLine next = walker.next(line);
        Located found{line, next.terminator(), length};
        if (!found.lastLine && line.runCount > 0)
            found.end = lines::runEnd(lines::storedRun(walker.buffer(), line, line.runCount - 1));
        if (found.lastLine || (line.runCount > 0 && found.end >= p)) return found;
        line = next;
    }
}

// x of position *p on its line (field coordinates); *p moves off a trail byte.
int32_t xOf(const LineSources& sources, const Located& at, int32_t* p, End which,
            const lines::Failure& fail) {
    const lines::StoredLine& line = at.line;
    if (line.runCount == 0) return line.left;
    if (*p == lines::storedRun(sources.lines, line, 0).offset) return line.left;
    if (*p == at.end) return line.left + line.width;
    int64_t x = line.left;
    for (int index = 0; index < line.runCount; ++index) {
        lines::Run run = lines::storedRun(sources.lines, line, index);
        if (run.offset >= *p) break;
        if (!run.isText()) {
            x += run.width;
            continue;
        }
        textSetStyle(runStyle(sources.styles, run, [&] { lines::failWith(fail); }), false);
        RunBytes bytes = runBytes(sources.text, run);
        auto within = static_cast<int32_t>(std::min<int64_t>(int64_t(*p) - run.offset, bytes.length));
        if (within > 0 && within < bytes.length &&
            CharByte(bytes.bytes, static_cast<SInt16>(std::min<int32_t>(within, INT16_MAX))) == smLastByte) {
            within += which == End::Start ? -1 : 1;
            *p += which == End::Start ? -1 : 1;
        }
        x += CharToPixel(bytes.bytes, bytes.length, run.extra, within, leftCaret, onlyStyleRun,
                         textContext.numer, textContext.denom);
    }
    return static_cast<int32_t>(x);
}

} // namespace

SelectionBox measureSelection(const LineSources& sources, int32_t start, int32_t stop, int32_t length,
                              const lines::Failure& fail) {
    SelectionBox box;
    lines::LineWalker walker(fail, sources.lines);
    lines::StoredLine first = walker.read(0);
    if (length <= 0) {
        box.bottom = first.terminator() ? 0 : first.ascent + first.descent + first.leading;
        return box;
    }
    if (first.terminator()) lines::failWith(fail); // no layout of this text
    start = std::clamp(start, 0, length);
    stop = std::clamp(stop, 0, length);
    Located startLine = locate(walker, first, start, length);
    Located stopLine = locate(walker, startLine.line, stop, length);
    box.left = xOf(sources, startLine, &start, End::Start, fail);
    box.top = startLine.line.top;
    box.right = xOf(sources, stopLine, &stop, End::Stop, fail);
    box.bottom = stopLine.lastLine ? stopLine.line.bottom() : walker.next(stopLine.line).top;
    box.start = start;
    box.stop = stop;
    return box;
}

} // namespace scribl
