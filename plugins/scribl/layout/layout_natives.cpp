// FORMATTEXT, CHANGEITEMSIZE and the line geometry natives.
#include <algorithm>
#include <cstring>

#include "field/buffer_access.h"
#include "field/records.h"
#include "layout/line_buffer.h"
#include "layout/line_layout.h"
#include "layout/text_frame.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace scribl;

namespace {

// Connects the layout code to the qel object that owns the text. Formatting lays the field out,
// fills a fresh line buffer and then stores it on self with the new width and height; the geometry
// natives later read that stored buffer back. Changing an item's size patches the block buffer
// alone, so the line geometry follows at the next format. A failure while formatting ends up in
// self's status field instead of reaching the caller.
constexpr int32_t kLineBufferIncrement = 1024;

// The text length self's GETTEXTLENGTH answers.
int32_t textLength(qel::Machine* machine) {
    return qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETTEXTLENGTH, *selfSlot(machine)));
}

// Lays self out and stores the new line buffer, width and height.
void formatText(qel::Machine* machine, qel::Value* lineBuffer, int32_t width, int32_t pageHeight) {
    // Owns its bytes, so the source buffers are needed only during the layout and not for the
    // sends that follow.
    LayoutResult result;
    inTextFrame(machine, true, {Q_TEXTBUFFER, Q_PARAGRAPHBUFFER, Q_STYLEBUFFER, Q_BLOCKBUFFER},
                [&](const LockedBuffers& buffers) {
                    result = layOutField(failureRaiser(machine),
                                         FieldBuffers{buffers[0], buffers[1], buffers[2], buffers[3]}, width,
                                         pageHeight);
                });
    qel::Value blocks = qel::fqGetField(machine, *selfSlot(machine), Q_BLOCKBUFFER);
    // The block buffer's size serves as a first guess for the line buffer: 600 gives the minimum
    // of 1024, 3000 stays 3000.
    int32_t capacity = qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETBUFFERSIZE, blocks));
    *lineBuffer = qel::fqSend(machine, Q_CREATEBUFFER, *selfSlot(machine),
                              {qel::makeInteger(std::max<int32_t>(capacity, kLineBufferIncrement)),
                               qel::makeInteger(kLineBufferIncrement)});
    auto size = static_cast<int32_t>(result.lines.size());
    // The data size has to be set before locking, since the copy needs a span that covers the
    // whole result.
    setDataSize(machine, lineBuffer, size);
    withLockedBuffer(machine, lineBuffer, [&](std::span<uint8_t> bytes) {
        if (bytes.size() < result.lines.size()) fqJump(machine, qel::kRuntimeFailure);
        std::memcpy(bytes.data(), result.lines.data(), result.lines.size());
    });
    // Self changes only after the copy has succeeded, so a failure in the layout or the copy
    // leaves the old sizes and line buffer in place.
    qel::fqPutField(machine, *selfSlot(machine), Q_DATAWIDTH, qel::makeInteger(result.widest));
    qel::fqPutField(machine, *selfSlot(machine), Q_DATAHEIGHT, qel::makeInteger(result.height));
    qel::fqPutField(machine, *selfSlot(machine), Q_LINEBUFFER, *lineBuffer);
}

// What the geometry natives read of the line holding an offset.
struct LineGeometry {
    int32_t top = 0, bottom = 0, width = 0;
};

// Walks to the first line whose end reaches offset and reads its geometry; the three line natives
// each pick one field of the answer.
LineGeometry geometryAt(qel::Machine* machine, int32_t offset) {
    int32_t length = textLength(machine);
    // std::clamp needs an upper bound no lower than 0, so a negative length counts as 0.
    offset = std::clamp(offset, 0, std::max(length, 0));
    NativeSlots slots(machine, 1);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_LINEBUFFER);
    LineGeometry geometry;
    withLockedBuffer(machine, slots[0], [&](std::span<uint8_t> bytes) {
        lines::LineWalker walker(failureRaiser(machine), bytes);
        lines::StoredLine line = walker.read(0);
        // The answer for a buffer that holds just the terminator: an empty line at the
        // terminator's top.
        geometry = LineGeometry{line.top, line.top, 0};
        while (!line.terminator()) {
            lines::StoredLine next = walker.next(line);
            int32_t end = next.terminator() ? length : walker.firstOffset(next, length);
            // An offset where one line ends and the next begins goes to the earlier line: with
            // lines starting at 0 and 10, offset 10 gives the first. The last line takes what
            // remains.
            if (end >= offset || next.terminator()) {
                // The bottom is the next line's top, so it includes paragraph spacing and a jump
                // to a new page.
                geometry = LineGeometry{line.top, next.top, line.width};
                return;
            }
            line = next;
        }
    });
    slots.pop();
    return geometry;
}

} // namespace

QEL_NATIVE(cTextFormatText) {
    int32_t width = integerArgument(machine, 1);
    int32_t pageHeight = integerArgument(machine, 2);
    NativeSlots slots(machine, 2); // the new line buffer, the status
    qel::fqProtect(
        machine, [&] { formatText(machine, slots[0], width, pageHeight); },
        [&](int32_t code) {
            // The failure has been taken over here, so the machine's error is cleared before new
            // sends are made.
            machine->error = 0;
            // The slot holds an object only once the new buffer exists; an earlier failure leaves
            // nothing to terminate. The inner protection keeps a second failure from skipping the
            // status below.
            if (slots[0]->tag == qel::kTagObject)
                qel::fqProtect(
                    machine, [&] { qel::fqSend(machine, Q_TERMINATE, *slots[0]); }, [](int32_t) {});
            // The termination may have failed and set the error again.
            machine->error = 0;
            *slots[1] = qel::fqCreate(machine, Q_CERRORSTATUS);
            *slots[1] = qel::fqSend(machine, Q_WITHNUMBER, *slots[1], {qel::makeInteger(code)});
            qel::fqPutField(machine, *selfSlot(machine), Q_STATUS, *slots[1]);
        });
    slots.pop();
}

QEL_NATIVE(cTextChangeItemSize) {
    int32_t item = integerArgument(machine, 1);
    int32_t width = integerArgument(machine, 2);
    int32_t height = integerArgument(machine, 3);
    NativeSlots slots(machine, 1);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_BLOCKBUFFER);
    withLockedBuffer(machine, slots[0], [&](std::span<uint8_t> bytes) {
        size_t at = 0;
        while (at + records::kBlockRecordSize <= bytes.size()) {
            // A negative count marks the sentinel after the last block, where the search ends
            // without a change.
            int32_t runCount = records::get32(bytes.data() + at, records::kRunCount);
            if (runCount < 0) return;
            for (int32_t index = 1; index <= runCount; ++index) {
                size_t run = at + records::kBlockRecordSize * size_t(index);
                if (run + records::kBlockRecordSize > bytes.size()) return;
                // Items are stored as the complement of their number: item 1 is -2, item 2 is -3.
                // The first match ends the search.
                if (records::get32(bytes.data() + run, records::kStyleWord) == ~item) {
                    // Bytes 8 and 10 of a picture run are the width and height that layout reads.
                    records::put16(bytes.data() + run, 8, width);
                    records::put16(bytes.data() + run, 10, height);
                    return;
                }
            }
            at += records::kBlockRecordSize * (size_t(runCount) + 1);
        }
    });
    slots.pop();
}

QEL_NATIVE(cTextGetLineTop) {
    qel::fqAnswer(machine, qel::makeInteger(geometryAt(machine, integerArgument(machine, 1)).top));
}

QEL_NATIVE(cTextGetLineBottom) {
    qel::fqAnswer(machine, qel::makeInteger(geometryAt(machine, integerArgument(machine, 1)).bottom));
}

QEL_NATIVE(cTextGetLineWidth) {
    qel::fqAnswer(machine, qel::makeInteger(geometryAt(machine, integerArgument(machine, 1)).width));
}

// Takes the maximum of the stored line widths, 0 without lines. It differs from the data width
// field, which also counts the left edge and is never below the width given to the format.
QEL_NATIVE(cTextGetLinesLongestWidth) {
    NativeSlots slots(machine, 1);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_LINEBUFFER);
    int32_t longest = 0;
    withLockedBuffer(machine, slots[0], [&](std::span<uint8_t> bytes) {
        lines::LineWalker walker(failureRaiser(machine), bytes);
        for (lines::StoredLine line = walker.read(0); !line.terminator(); line = walker.next(line))
            longest = std::max<int32_t>(longest, line.width);
    });
    slots.pop();
    qel::fqAnswer(machine, qel::makeInteger(longest));
}
