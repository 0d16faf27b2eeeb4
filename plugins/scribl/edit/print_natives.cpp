// SETUPPRINT and PRINT: the field laid out at full size for the page, and the lines of one
// page drawn into the current port (the printer's page).
//
// Pages are bands of equal height over the laid-out text: page k covers (k - 1) × page
// height up to k × page height. A line that straddles a boundary is drawn on both pages;
// the page's own clipping cuts it. Page arithmetic is 64-bit: a far page of a tall field
// never wraps.
#include <algorithm>

#include "layout/line_buffer.h"
#include "layout/line_drawing.h"
#include "layout/text_frame.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace scribl;

namespace {

int32_t clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Draws line with its left edge at x and its top at y; a picture is printed by its item.
void textPrintLine(qel::Machine* machine, const LockedBuffers& buffers, const lines::StoredLine& line,
                   int32_t x, int32_t y, qel::Value* itemSlot) {
    PictureDrawer printPicture = [&](const lines::Run& run, int32_t h, int32_t v) {
        *itemSlot = qel::fqSend(machine, Q_GETITEMAT, *selfSlot(machine), {qel::makeInteger(~run.style)});
        qel::fqSend(machine, Q_PRINT, *itemSlot,
                    {qel::makeInteger(h), qel::makeInteger(v), qel::makeInteger(run.width),
                     qel::makeInteger(run.height), qel::makeInteger(-1), qel::Value{}});
    };
    textDrawLine(LineSources{buffers[0], buffers[1], buffers[2]}, line, x, y, true, failureRaiser(machine),
                 printPicture);
}

} // namespace

// SETUPPRINT(left, top, width, page height): lays the field out at full scale for width
// and answers the number of pages. A page height below 1 is refused before anything changes.
QEL_NATIVE(cTextSetupPrint) {
    integerArgument(machine, 1);
    integerArgument(machine, 2);
    int32_t width = integerArgument(machine, 3);
    int32_t pageHeight = integerArgument(machine, 4);
    if (pageHeight <= 0) fqJump(machine, qel::kRuntimeFailure);
    qel::fqPutField(machine, *selfSlot(machine), Q_SCALEWIDTH, qel::makeInteger(100));
    qel::fqPutField(machine, *selfSlot(machine), Q_SCALEHEIGHT, qel::makeInteger(100));
    qel::fqSend(machine, Q_FORMATTEXT, *selfSlot(machine),
                {qel::makeInteger(width), qel::makeInteger(pageHeight)});
    qel::Value height = qel::fqGetField(machine, *selfSlot(machine), Q_DATAHEIGHT);
    if (height.tag != qel::kTagInteger) fqJump(machine, qel::kRuntimeFailure);
    int64_t dataHeight = std::max(qel::integerOf(height), 0);
    int64_t pages = (dataHeight + pageHeight - 1) / pageHeight;
    qel::fqAnswer(machine, qel::makeInteger(clamp32(pages)));
}

// PRINT(page, x, y, unused, page height): draws the lines overlapping the page's band,
// each at y less the band's start.
QEL_NATIVE(cTextPrint) {
    int32_t page = integerArgument(machine, 1);
    int32_t x = integerArgument(machine, 2);
    int32_t y = integerArgument(machine, 3);
    integerArgument(machine, 4);
    int32_t pageHeight = integerArgument(machine, 5);
    int64_t bandStart = (int64_t(page) - 1) * pageHeight;
    int64_t bandEnd = bandStart + pageHeight;
    NativeSlots slots(machine, 1); // the picture item being printed
    inTextFrame(
        machine, false, {Q_TEXTBUFFER, Q_STYLEBUFFER, Q_LINEBUFFER}, [&](const LockedBuffers& buffers) {
            lines::LineWalker walker(failureRaiser(machine), buffers[2]);
            for (lines::StoredLine line = walker.read(0); !line.terminator(); line = walker.next(line)) {
                if (bandEnd > line.top && bandStart < line.bottom())
                    textPrintLine(machine, buffers, line, x, clamp32(y - bandStart), slots[0]);
            }
        });
    slots.pop();
}
