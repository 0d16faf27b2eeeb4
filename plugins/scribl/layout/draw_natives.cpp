// DRAWTEXT and ERASE: lines drawn into the current port with their runs' styles and
// justification, pictures by their items, the selection or caret as a painted, blended or
// inverted band; the background painted, blended or inverted.
#include <toolbox/quickdraw.h>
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

using namespace scribl;

namespace {

// An opacity code's band: below 0 inverted, 0 painted, 1 to 99 blended, 100 or more nothing.
enum class Band { Invert, Paint, Blend, Nothing };

// Code 0 is kept apart from the blended codes because its weight in paintBand would be 65536, one
// more than 16 bits hold.
Band bandOf(int32_t code) {
    if (code < 0) return Band::Invert;
    if (code == 0) return Band::Paint;
    return code < 100 ? Band::Blend : Band::Nothing;
}

// Callers add in 64 bits and clamp afterwards, so a far edge stops at the Rect limit instead of
// wrapping: 32000 + 2000 gives 32767.
SInt16 clamp16(int64_t value) {
    return static_cast<SInt16>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// Paints rect in color under the band's mode, leaving fore colour, pen mode and operation
// colour as they were.
void paintBand(const Rect& rect, Band band, int32_t code, const RGBColor& color) {
    if (band == Band::Invert) {
        InvertRect(&rect);
        return;
    }
    if (band == Band::Nothing) return;
    // Saved before any change and put back after painting, so text drawn next in this port keeps
    // its own colour and mode.
    GrafPtr port = CurrentPort();
    RGBColor savedFore, savedOp;
    GetForeColor(&savedFore);
    GetPortOpColor(port, &savedOp);
    SInt16 savedMode = GetPortPenMode(port);
    RGBForeColor(&color);
    if (band == Band::Blend) {
        // The weight is the band colour's share. Code 25 gives 65536 - 16384 = 49152, three
        // quarters colour and one quarter of what was there.
        auto weight = static_cast<UInt16>(65536 - code * 65536 / 100);
        RGBColor op{weight, weight, weight};
        OpColor(&op);
        PenMode(blend);
    }
    PaintRect(&rect);
    PenMode(savedMode);
    OpColor(&savedOp);
    RGBForeColor(&savedFore);
}

// The defaults describe a selection that is not drawn; the edges and colour stay zero unless drawn
// is true.
struct Selection {
    bool drawn = false;
    bool caret = false;
    int32_t code = 100;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    RGBColor color{};
};

// A selection with equal start and stop is a caret, which is drawn just in its visible blink
// phase. Code 100 or more hides both kinds.
Selection readSelection(qel::Machine* machine) {
    Selection selection;
    bool shown = booleanField(machine, selfOf(machine), Q_SELECTIONSHOWN, BooleanTruth::exactlyOne);
    selection.code = integerField(machine, selfOf(machine), Q_SELECTIONOP);
    selection.caret = integerField(machine, selfOf(machine), Q_SELECTIONSTART) ==
                      integerField(machine, selfOf(machine), Q_SELECTIONSTOP);
    selection.drawn = shown && (!selection.caret || textCaretShown != 0) && selection.code < 100;
    if (!selection.drawn) return selection;
    selection.left = integerField(machine, selfOf(machine), Q_SELECTIONLEFT);
    selection.top = integerField(machine, selfOf(machine), Q_SELECTIONTOP);
    selection.right = integerField(machine, selfOf(machine), Q_SELECTIONRIGHT);
    selection.bottom = integerField(machine, selfOf(machine), Q_SELECTIONBOTTOM);
    selection.color =
        colourOfFields(machine, selfOf(machine), Q_SELECTIONRED, Q_SELECTIONGREEN, Q_SELECTIONBLUE);
    return selection;
}

} // namespace

// Walks the stored lines from the first and draws those that meet the vertical span asked for,
// each with its part of the selection. A picture run's style is the complement of its item's
// index, so style -3 asks for item 2.
QEL_NATIVE(cTextDrawText) {
    // Arguments 1 and 3 are read, but their values play no part: lines are chosen by vertical
    // position alone.
    integerArgument(machine, 1);
    int32_t y = integerArgument(machine, 2);
    integerArgument(machine, 3);
    int32_t height = integerArgument(machine, 4);
    NativeSlots slots(machine, 1); // the picture item being drawn
    inTextFrame(
        machine, false, {Q_TEXTBUFFER, Q_STYLEBUFFER, Q_LINEBUFFER}, [&](const LockedBuffers& buffers) {
            Selection selection = readSelection(machine);
            int32_t h = integerAnswer(machine, selfOf(machine), Q_GETRUNTIMEX);
            int32_t v = integerAnswer(machine, selfOf(machine), Q_GETRUNTIMEY);
            // Stored lines count from the top of the text, so the span is moved there: y of 120
            // with the text at 100 gives 20.
            int32_t bandTop = y - v;
            lines::LineWalker walker(failureRaiser(machine), buffers[2]);
            // A picture is drawn by its item, kept in the native's slot while it draws.
            PictureDrawer drawPicture = [&](const lines::Run& run, int32_t ph, int32_t pv) {
                *slots[0] =
                    qel::fqSend(machine, Q_GETITEMAT, *selfSlot(machine), {qel::makeInteger(~run.style)});
                qel::fqSend(machine, Q_DRAW, *slots[0],
                            {qel::makeInteger(ph), qel::makeInteger(pv), qel::makeInteger(run.width),
                             qel::makeInteger(run.height)});
            };
            auto drawLine = [&](const lines::StoredLine& line) {
                textDrawLine(LineSources{buffers[0], buffers[1], buffers[2]}, line, h, v, true,
                             failureRaiser(machine), drawPicture);
            };
            for (lines::StoredLine line = walker.read(0); !line.terminator();) {
                lines::StoredLine next = walker.next(line);
                // A line reaches down to the top of the next, so bands on neighbouring lines meet
                // without a gap. The last line has no successor and uses its own bottom.
                int32_t bottom = next.terminator() ? line.bottom() : next.top;
                if (line.top <= bandTop + height && bottom > bandTop) {
                    // The selection touches a line if the whole line lies between its top and
                    // bottom; other lines are drawn plain.
                    if (!selection.drawn || line.top < selection.top || bottom > selection.bottom) {
                        drawLine(line);
                    } else {
                        // A line below the selection's first starts at its own left edge, and one
                        // above its last runs to its own end. Over three lines with left 30 and
                        // right 50, the first goes from 30 to its end, the middle is covered whole
                        // and the last stops at 50.
                        int32_t left = selection.top < line.top ? line.left : selection.left;
                        int32_t right = bottom < selection.bottom ? line.left + line.width : selection.right;
                        // Widens a caret by one on each side: with both edges at 30 it spans 29 to
                        // 31, where an empty rectangle would show nothing.
                        if (selection.caret) --left, ++right;
                        Rect rect{clamp16(int64_t(line.top) + v), clamp16(int64_t(left) + h),
                                  clamp16(int64_t(bottom) + v), clamp16(int64_t(right) + h)};
                        Band band = bandOf(selection.code);
                        // A painted or blended band goes under the text, or it would cover the
                        // letters. An inverted one comes after, so that the letters are inverted
                        // with it.
                        if (band != Band::Invert) paintBand(rect, band, selection.code, selection.color);
                        drawLine(line);
                        if (band == Band::Invert) InvertRect(&rect);
                    }
                }
                line = next;
            }
        });
    slots.pop();
}

// Fills the given rectangle with the background. With code 100 or more it returns before reading
// the colour fields, and an inverted band gets a blank colour, since paintBand does not use one
// there.
QEL_NATIVE(cTextErase) {
    int32_t x = integerArgument(machine, 1);
    int32_t y = integerArgument(machine, 2);
    int32_t width = integerArgument(machine, 3);
    int32_t height = integerArgument(machine, 4);
    int32_t code = integerField(machine, selfOf(machine), Q_BACKGROUNDOP);
    Band band = bandOf(code);
    if (band == Band::Nothing) return;
    RGBColor color = band == Band::Invert ? RGBColor{}
                                          : colourOfFields(machine, selfOf(machine), Q_BACKGROUNDRED,
                                                           Q_BACKGROUNDGREEN, Q_BACKGROUNDBLUE);
    Rect rect{clamp16(y), clamp16(x), clamp16(int64_t(y) + height), clamp16(int64_t(x) + width)};
    paintBand(rect, band, code, color);
}
