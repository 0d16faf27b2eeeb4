// cData's DRAWCOLUMN and MOUSE2CELLSELECTION: a table column drawn cell by cell through
// the element's own styled text machinery (TEXTTODATA, FORMATTEXT, ERASE, DRAWTEXT), with
// the selected rows painted, blended or inverted, and the drawn cell under a point.
//
// Heap objects move when a send collects: self, the descriptor and the variant live in
// call slots or the native's own stack slots and are read from there after every send.
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>

#include <algorithm>

#include "column/column_geometry.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/native_slots.h"
#include "qel/sends.h"

using qel::Value;

namespace {

constexpr int kDescriptorArgument = 5;

using qel::argumentSlot;
using qel::NativeSlots;
using qel::selfSlot;

using vessa::BooleanTruth;
using vessa::integerAnswer;
using vessa::integerField;

SInt16 clamp16(int64_t value) {
    return static_cast<SInt16>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

Rect boxOf(int32_t left, int32_t top, int32_t width, int32_t height) {
    return Rect{clamp16(top), clamp16(left), clamp16(int64_t(top) + height), clamp16(int64_t(left) + width)};
}

// The variant's shape as the descriptor and the variant tell it.
struct ColumnShape {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t column = 0;
    bool downwards = true;
    bool hasCells() const { return columns >= 1 && column <= columns && rows >= 1; }
};

enum Slot { kVariant, kCell, kRemembered, kSlotCount };

// Asks the descriptor for the variant (kept in slots[kVariant]), the variant for its size,
// and the descriptor for the column and the orientation.
ColumnShape readShape(qel::Machine* machine, const NativeSlots& slots, const Value* descriptor) {
    ColumnShape shape;
    *slots[kVariant] = qel::fqSend(machine, Q_GETVARIANT, *descriptor);
    shape.columns = integerAnswer(machine, *slots[kVariant], Q_COUNTCOLUMNS);
    shape.rows = integerAnswer(machine, *slots[kVariant], Q_COUNTROWS);
    shape.column = integerAnswer(machine, *descriptor, Q_GETCOLUMN);
    Value orientation = qel::fqGetField(machine, *descriptor, Q_ORIENTATION);
    if (orientation.tag != qel::kTagBoolean) fqJump(machine, qel::kRuntimeFailure);
    shape.downwards = orientation == gqTrue;
    return shape;
}

// The port's drawing state, put back however the drawing ends: clip, fore colour, pen
// mode and operation colour. Owns the two regions (the saved clip and the cell clip).
class PortState {
  public:
    explicit PortState(qel::Machine* machine) : port_(CurrentPort()) {
        if (savedClip_.get() == nullptr || cellClip_.get() == nullptr) fqJump(machine, qel::kOutOfMemory);
        GetClip(savedClip_);
        GetForeColor(&fore_);
        GetPortOpColor(port_, &opColor_);
        penMode_ = GetPortPenMode(port_);
    }
    ~PortState() {
        SetClip(savedClip_);
        RGBForeColor(&fore_);
        OpColor(&opColor_);
        PenMode(penMode_);
    }
    PortState(const PortState&) = delete;
    PortState& operator=(const PortState&) = delete;

    Rect clipBounds() const {
        Rect bounds{};
        GetRegionBounds(savedClip_, &bounds);
        return bounds;
    }
    // Clips to box within the saved clip.
    void clipTo(const Rect& box) {
        RectRgn(cellClip_, &box);
        SectRgn(cellClip_, savedClip_, cellClip_);
        SetClip(cellClip_);
    }
    // Paints box in color, blended by weight when weight is set; fore colour, pen mode and
    // operation colour are put back afterwards.
    void paint(const Rect& box, const RGBColor& color, bool blended, UInt16 weight) {
        RGBForeColor(&color);
        if (blended) {
            RGBColor op{weight, weight, weight};
            OpColor(&op);
            PenMode(blend);
        }
        PaintRect(&box);
        PenMode(penMode_);
        OpColor(&opColor_);
        RGBForeColor(&fore_);
    }

  private:
    GrafPtr port_;
    ScopedRgn savedClip_;
    ScopedRgn cellClip_;
    RGBColor fore_{};
    RGBColor opColor_{};
    SInt16 penMode_ = patCopy;
};

// The selection highlight: rows start..stop by op (below 0 inverted after the text, 0
// painted, 1 to 99 blended before it; 100 or more none).
struct Highlight {
    bool on = false;
    int32_t start = 0, stop = 0, op = 100;
    RGBColor color{};
    bool covers(int32_t row) const { return on && row >= start && row <= stop; }
};

Highlight readHighlight(qel::Machine* machine, const Value* descriptor) {
    Highlight highlight;
    highlight.start = integerAnswer(machine, *descriptor, Q_GETSELECTIONSTART);
    highlight.stop = integerAnswer(machine, *descriptor, Q_GETSELECTIONSTOP);
    highlight.op = integerField(machine, *selfSlot(machine), Q_SELECTIONOP);
    highlight.on = highlight.start > 0 && highlight.stop > 0 && highlight.op < 100;
    if (highlight.on && highlight.op >= 0) {
        highlight.color = vessa::colourOfFields(machine, *selfSlot(machine), Q_SELECTIONRED, Q_SELECTIONGREEN,
                                                Q_SELECTIONBLUE);
    }
    return highlight;
}

// Where the cells go and how big they are.
struct CellLayout {
    int32_t originX = 0, originY = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t step = 0;
    int32_t textHeight = 0; // the text box: at least one line high, plus one
};

// Draws rows first..last of the column.
void drawCells(qel::Machine* machine, const NativeSlots& slots, PortState& port, const ColumnShape& shape,
               const CellLayout& layout, const Highlight& highlight, gridle::RowRange rows) {
    for (int32_t row = rows.first; row <= rows.last; ++row) {
        int32_t position =
            gridle::cellPosition(shape.downwards ? layout.originY : layout.originX, row, layout.step);
        int32_t left = shape.downwards ? layout.originX : position;
        int32_t top = shape.downwards ? position : layout.originY;

        *slots[kCell] = qel::fqSend(machine, Q_GETCELLAT, *slots[kVariant],
                                    {qel::makeInteger(row), qel::makeInteger(shape.column)});
        *slots[kCell] = qel::fqSend(machine, Q_TOSTRING, *slots[kCell]);
        qel::fqPutField(machine, *selfSlot(machine), Q_TEXT, *slots[kCell]);
        qel::fqSend(machine, Q_TEXTTODATA, *selfSlot(machine));
        qel::fqSend(machine, Q_UNFORMATTEXT, *selfSlot(machine));
        qel::fqSend(machine, Q_FORMATTEXT, *selfSlot(machine),
                    {qel::makeInteger(layout.cellWidth), qel::makeInteger(layout.textHeight)});
        qel::fqPutField(machine, *selfSlot(machine), shape.downwards ? Q_Y : Q_X,
                        qel::makeInteger(shape.downwards ? top : left));

        Rect cellBox = boxOf(left, top, layout.cellWidth, layout.cellHeight);
        port.clipTo(cellBox);
        std::initializer_list<Value> textBox{qel::makeInteger(left), qel::makeInteger(top),
                                             qel::makeInteger(layout.cellWidth),
                                             qel::makeInteger(layout.textHeight)};
        qel::fqSend(machine, Q_ERASE, *selfSlot(machine), textBox);
        bool selected = highlight.covers(row);
        if (selected && highlight.op >= 0) {
            bool blended = highlight.op > 0;
            auto weight = static_cast<UInt16>(blended ? 65536 - highlight.op * 65536 / 100 : 0);
            port.paint(cellBox, highlight.color, blended, weight);
        }
        qel::fqSend(machine, Q_DRAWTEXT, *selfSlot(machine), textBox);
        if (selected && highlight.op < 0) InvertRect(&cellBox);
    }
}

} // namespace

// DRAWCOLUMN(x, y, width, height, descriptor): the visible cells of the descriptor's column.
// A qel error on the way puts the port and self's X or Y back before it passes on.
QEL_NATIVE(cDataDrawColumn) {
    const Value* descriptor = argumentSlot(machine, kDescriptorArgument);
    NativeSlots slots(machine, kSlotCount);
    PortState port(machine);
    ColumnShape shape = readShape(machine, slots, descriptor);
    if (!shape.hasCells()) {
        slots.pop();
        return;
    }
    CellLayout layout;
    layout.originX = integerAnswer(machine, *selfSlot(machine), Q_GETRUNTIMEX);
    layout.originY = integerAnswer(machine, *selfSlot(machine), Q_GETRUNTIMEY);
    integerAnswer(machine, *selfSlot(machine), Q_GETRUNTIMEWIDTH);
    integerAnswer(machine, *selfSlot(machine), Q_GETRUNTIMEHEIGHT);
    integerAnswer(machine, *descriptor, Q_GETCELLSPACING);
    layout.cellHeight = integerAnswer(machine, *descriptor, Q_GETCELLHEIGHT);
    layout.cellWidth = integerAnswer(machine, *descriptor, Q_GETCELLWIDTH);
    int32_t rowWidth = integerAnswer(machine, *descriptor, Q_GETROWWIDTH);
    int32_t rowHeight = integerAnswer(machine, *descriptor, Q_GETROWHEIGHT);
    layout.step = shape.downwards ? rowHeight : rowWidth;
    // The step divides the clip's extent: a step below 1 is refused before anything changes.
    if (layout.step < 1) fqJump(machine, qel::kRuntimeFailure);

    Rect clip = port.clipBounds();
    gridle::RowRange rows =
        shape.downwards
            ? gridle::visibleRows(clip.top, clip.bottom - clip.top, layout.originY, layout.step, shape.rows)
            : gridle::visibleRows(clip.left, clip.right - clip.left, layout.originX, layout.step, shape.rows);
    qel::fqPutField(machine, *selfSlot(machine), Q_DRAWNFROM, qel::makeInteger(rows.first));
    qel::fqPutField(machine, *selfSlot(machine), Q_DRAWNTO, qel::makeInteger(rows.last));

    Highlight highlight = readHighlight(machine, descriptor);
    uint16_t moved = shape.downwards ? Q_Y : Q_X;
    *slots[kRemembered] = qel::fqGetField(machine, *selfSlot(machine), moved);
    int64_t lineBox = int64_t(integerAnswer(machine, *descriptor, Q_GETLINEHEIGHT)) + 1;
    layout.textHeight =
        static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(layout.cellHeight, lineBox), INT32_MAX));
    qel::fqProtect(
        machine, [&] { drawCells(machine, slots, port, shape, layout, highlight, rows); },
        [&](int32_t code) {
            qel::fqPutField(machine, *selfSlot(machine), moved, *slots[kRemembered]);
            fqJump(machine, code);
        });
    qel::fqPutField(machine, *selfSlot(machine), moved, *slots[kRemembered]);
    slots.pop();
}

// MOUSE2CELLSELECTION(x, y, descriptor): the row of the drawn cell under the point.
QEL_NATIVE(cDataMouse2CellSelection) {
    int32_t x = qel::integerOf(qel::fqArgument(machine, 1, qel::kTagInteger));
    int32_t y = qel::integerOf(qel::fqArgument(machine, 2, qel::kTagInteger));
    const Value* descriptor = argumentSlot(machine, 3);
    if (!vessa::booleanAnswer(machine, *selfSlot(machine), Q_ISSHOWN, BooleanTruth::exactlyOne)) {
        qel::fqAnswer(machine, qel::makeInteger(-1));
        return;
    }
    NativeSlots slots(machine, kSlotCount);
    ColumnShape shape = readShape(machine, slots, descriptor);
    int32_t rowHeight = integerAnswer(machine, *descriptor, Q_GETROWHEIGHT);
    int32_t rowWidth = integerAnswer(machine, *descriptor, Q_GETROWWIDTH);
    bool downwards = shape.downwards;
    int32_t row = 0;
    Value from = qel::fqGetField(machine, *selfSlot(machine), Q_DRAWNFROM);
    Value to = qel::fqGetField(machine, *selfSlot(machine), Q_DRAWNTO);
    // A column never drawn has no drawn cells.
    bool drawn = from.tag != qel::kTagNone && to.tag != qel::kTagNone;
    if (drawn && (from.tag != qel::kTagInteger || to.tag != qel::kTagInteger))
        fqJump(machine, qel::kRuntimeFailure);
    if (shape.hasCells() && drawn) {
        int32_t selfX = integerField(machine, *selfSlot(machine), Q_X);
        int32_t selfY = integerField(machine, *selfSlot(machine), Q_Y);
        gridle::HitCells cells;
        cells.origin = downwards ? selfY : selfX;
        cells.crossOrigin = downwards ? selfX : selfY;
        cells.step = downwards ? rowHeight : rowWidth;
        cells.across = downwards ? rowWidth : rowHeight;
        row = gridle::rowAt(cells, qel::integerOf(from), qel::integerOf(to), downwards ? y : x,
                            downwards ? x : y);
    }
    slots.pop();
    qel::fqAnswer(machine, qel::makeInteger(row));
}
