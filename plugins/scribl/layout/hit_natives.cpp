// HITTEXT, GETNEXTOFFSET, GETPREVIOUSOFFSET and IDLECARET.
#include <toolbox/clock.h>
#include <toolbox/script.h>
#include <toolbox/text.h>

#include <algorithm>

#include "field/records.h"
#include "layout/caret.h"
#include "layout/line_buffer.h"
#include "layout/line_drawing.h"
#include "layout/measuring_context.h"
#include "layout/run_text.h"
#include "layout/text_frame.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace scribl {
// Finds text offsets from points, steps an offset by one character and times the caret's blinking.
// Hit testing and stepping open the text, style and line buffers through inTextFrame and walk the
// stored lines, so they answer for the layout as last stored. Blinking touches no buffer: it works
// on the two globals here, a shown flag and the tick after which that flag flips next.
uint8_t textCaretShown = 0;
// -1 is earlier than an ordinary tick count, so the first idle call flips the caret at once.
int32_t textNextBlinkTime = -1;
} // namespace scribl

using namespace scribl;

namespace {

int32_t textLength(qel::Machine* machine) {
    return qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETTEXTLENGTH, *selfSlot(machine)));
}

int32_t hitText(qel::Machine* machine, const LockedBuffers& buffers, int32_t x, int32_t y, bool caret) {
    lines::LineWalker walker(failureRaiser(machine), buffers[2]);
    lines::StoredLine line = walker.read(0);
    if (y < line.top) return caret ? 0 : -1;
    // Stops at the line whose successor starts below y: with tops 0, 12 and 24, a y of 12 picks
    // the second line. A y at or past the terminator's top runs on to the terminator itself.
    for (;;) {
        if (line.terminator()) return caret ? textLength(machine) : -1;
        lines::StoredLine next = walker.next(line);
        if (next.top > y) break;
        line = next;
    }
    // Runs 0 and runCount - 1 are read below, so a line without runs has to leave first.
    if (line.runCount == 0) return -1;
    if (x <= line.left) return caret ? lines::storedRun(buffers[2], line, 0).offset : -1;
    if (x >= line.left + line.width)
        return caret ? lines::runEnd(lines::storedRun(buffers[2], line, line.runCount - 1)) : -1;
    return textHitLine(failureRaiser(machine), LineSources{buffers[0], buffers[1], buffers[2]}, line, x, y,
                       caret);
}

// The caret offset one character from offset in direction (+1 or -1).
int32_t stepOffset(qel::Machine* machine, int32_t offset, int direction) {
    int32_t n = offset + direction;
    int32_t length = textLength(machine);
    if (n < 0) return 0;
    if (n > length) return length;
    // The plain step stands unless n turns out to split a double-byte character.
    int32_t answer = n;
    inTextFrame(
        machine, true, {Q_TEXTBUFFER, Q_STYLEBUFFER, Q_LINEBUFFER}, [&](const LockedBuffers& buffers) {
            lines::LineWalker walker(failureRaiser(machine), buffers[2]);
            for (lines::StoredLine line = walker.read(0); !line.terminator(); line = walker.next(line)) {
                if (line.runCount == 0) continue;
                lines::StoredLine next = walker.next(line);
                int32_t first = lines::storedRun(buffers[2], line, 0).offset;
                int32_t end = next.terminator() ? length : walker.firstOffset(next, length);
                // A line's end offset belongs to the next line, except on the last line: with
                // lines starting at 0 and 10, offset 10 is looked up in the second.
                bool holds = first <= n && (n < end || (next.terminator() && n <= end));
                if (!holds) continue;
                if (n == first) return;
                for (int index = 0; index < line.runCount; ++index) {
                    lines::Run run = lines::storedRun(buffers[2], line, index);
                    if (!run.isText() || run.offset >= n || lines::runEnd(run) <= n) continue;
                    // CharByte judges bytes by the current font's script, so the run's style must
                    // be set first.
                    textSetStyle(runStyle(buffers[1], run, [&] { fqJump(machine, qel::kRuntimeFailure); }),
                                 false);
                    RunBytes bytes = runBytes(buffers[0], run);
                    int32_t within = n - static_cast<int32_t>(bytes.bytes - buffers[0].data());
                    // With a double-byte character at 4 and 5, stepping forward from 4 lands on 5
                    // and is pushed to 6; stepping back from 6 lands on 5 and is pushed to 4.
                    if (within > 0 && within < bytes.length &&
                        CharByte(bytes.bytes, static_cast<SInt16>(within)) == smLastByte)
                        answer = n + direction;
                    return;
                }
                return;
            }
        });
    return answer;
}

} // namespace

QEL_NATIVE(cTextHitText) {
    int32_t x = integerArgument(machine, 1);
    int32_t y = integerArgument(machine, 2);
    qel::Value caretMode = *argumentSlot(machine, 3);
    if (caretMode.tag != qel::kTagBoolean) fqJump(machine, qel::kRuntimeFailure);
    int32_t result = -1;
    inTextFrame(
        machine, true, {Q_TEXTBUFFER, Q_STYLEBUFFER, Q_LINEBUFFER},
        [&](const LockedBuffers& buffers) { result = hitText(machine, buffers, x, y, caretMode == gqTrue); });
    qel::fqAnswer(machine, qel::makeInteger(result));
}

QEL_NATIVE(cTextGetNextOffset) {
    qel::fqAnswer(machine, qel::makeInteger(stepOffset(machine, integerArgument(machine, 1), +1)));
}

QEL_NATIVE(cTextGetPreviousOffset) {
    qel::fqAnswer(machine, qel::makeInteger(stepOffset(machine, integerArgument(machine, 1), -1)));
}

QEL_NATIVE(cTextIdleCaret) {
    auto now = static_cast<int32_t>(TickCount());
    bool changed = now > textNextBlinkTime;
    if (changed) {
        // Counted from now, not from the missed time, so a late call flips once instead of
        // catching up.
        textNextBlinkTime = now + static_cast<int32_t>(GetCaretTime());
        textCaretShown = textCaretShown == 0 ? 1 : 0;
    }
    qel::fqAnswer(machine, qel::makeBoolean(changed));
}
