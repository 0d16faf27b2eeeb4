// The box kinds' natives: the filter (a tint or an inversion of what lies under the
// element), the two-colour gradient, the frame and the opaque box. All draw into the
// current port, which the caller sets (the stage's offscreen, or a printed page's port).

#include <toolbox/quickdraw.h>

#include <cstdint>

#include "boxes/element_box.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace vessa;
using namespace vessa::boxes;

namespace {

// The colour of the INTEGER arguments first to first + 2.
RGBColor colourArguments(qel::Machine* machine, int first) {
    auto component = [&](int n) {
        return colourComponent(qel::integerOf(qel::fqArgument(machine, n, qel::kTagInteger)));
    };
    return RGBColor{component(first), component(first + 1), component(first + 2)};
}

// The blend weight of the destination for a filter of `operand` percent:
// 0x10000 - operand × 65536 / 100 (truncated), kept to 16 bits. So 25 gives 49152 and 50
// gives 32768; 0 gives 0 like 100, since 0x10000 does not fit in 16 bits.
UInt16 filterWeight(int32_t operand) {
    return static_cast<UInt16>((0x10000 - int64_t{operand} * 65536 / 100) & 0xFFFF);
}

// Adds delta to a component, wrapping at 16 bits.
UInt16 step(UInt16 component, int32_t delta) {
    return static_cast<UInt16>(component + delta);
}

} // namespace

// DRAWAUX(element, x, y, width, height, red, green, blue, blend): paints the colour over a
// copy of the element's rectangle, then mixes the destination's pixels in: by blending
// with the weight OPERAND gives (blend true) or by exclusive-or (blend false); the result
// goes back onto the destination. x, y, width and height are not read.
QEL_NATIVE(oFilterLiteBoxKindDraw) {
    Rect rect = elementRectangle(machine);
    RGBColor colour = colourArguments(machine, 6);
    bool blending = qel::fqArgument(machine, 9, qel::kTagBoolean).payload != 0;
    UInt16 weight = filterWeight(integerField(machine, selfOf(machine), Q_OPERAND));
    answerNone(machine);

    BoxWorld world(rect);
    if (!world) return;
    RGBColor saved;
    GetForeColor(&saved);
    RGBForeColor(&colour);
    PaintRect(&world.local());
    RGBForeColor(&saved);

    RGBColor savedWeight;
    GetPortOpColor(CurrentPort(), &savedWeight);
    const RGBColor weights{weight, weight, weight};
    OpColor(&weights);
    CopyBits(world.destinationBits(), world.worldBits(), &world.onDestination(), &world.local(),
             blending ? blend : srcXor, nullptr);
    OpColor(&savedWeight);
    world.copyBack();
}

// DRAW(element, ...): fills the element's rectangle with bands 2 pixels wide that run
// from one colour to the other: left to right when DIRECTION has bit 0 (1), else top to
// bottom; from (TORED, TOGREEN, TOBLUE) to (RED, GREEN, BLUE) when it has bit 3 (8),
// else the other way. The last band may lie past the rectangle and is cut off.
QEL_NATIVE(oGradientBoxKindDraw) {
    Rect rect = elementRectangle(machine);
    qel::Value self = selfOf(machine);
    int32_t direction = integerField(machine, self, Q_DIRECTION);
    RGBColor base = colourOfFields(machine, self, Q_RED, Q_GREEN, Q_BLUE);
    RGBColor other = colourOfFields(machine, self, Q_TORED, Q_TOGREEN, Q_TOBLUE);
    answerNone(machine);

    BoxWorld world(rect);
    if (!world) return;
    Rect band = world.local();
    bool across = (direction & 1) != 0;
    int32_t span = across ? band.right - band.left : band.bottom - band.top;
    if (across)
        band.right = static_cast<SInt16>(band.left + 2);
    else
        band.bottom = static_cast<SInt16>(band.top + 2);
    int32_t bands = span / 2;
    RGBColor current = (direction & 8) != 0 ? other : base;
    const RGBColor end = (direction & 8) != 0 ? base : other;
    auto delta = [&](UInt16 from, UInt16 to) {
        return bands == 0 ? 0 : (int32_t{to} - int32_t{from}) / bands;
    };
    const int32_t redStep = delta(current.red, end.red), greenStep = delta(current.green, end.green),
                  blueStep = delta(current.blue, end.blue);
    for (int32_t index = 0; index <= bands; ++index) {
        RGBForeColor(&current);
        PaintRect(&band);
        current = RGBColor{step(current.red, redStep), step(current.green, greenStep),
                           step(current.blue, blueStep)};
        OffsetRect(&band, across ? 2 : 0, across ? 0 : 2);
    }
    world.copyBack();
}

// DRAW(element, ...): frames the element's rectangle inside it with a pen WIDTH wide and
// HEIGHT high in (RED, GREEN, BLUE); the port's pen size and colour are restored.
QEL_NATIVE(cFrameBoxKindDraw) {
    Rect rect = elementRectangle(machine);
    qel::Value self = selfOf(machine);
    RGBColor colour = colourOfFields(machine, self, Q_RED, Q_GREEN, Q_BLUE);
    auto penWidth = static_cast<SInt16>(integerField(machine, self, Q_WIDTH));
    auto penHeight = static_cast<SInt16>(integerField(machine, self, Q_HEIGHT));
    answerNone(machine);

    GrafPtr port = CurrentPort();
    if (port == nullptr) return;
    Point savedPen = port->penSize;
    RGBColor savedColour;
    GetForeColor(&savedColour);
    PenSize(penWidth, penHeight);
    RGBForeColor(&colour);
    FrameRect(&rect);
    PenSize(savedPen.h, savedPen.v);
    RGBForeColor(&savedColour);
}

// DRAW(element, x, y, width, height): paints the part of the element's rectangle inside
// the area to redraw in (RED, GREEN, BLUE); nothing when they do not meet. The port's
// colour is restored.
QEL_NATIVE(cOpaqueBoxKindDraw) {
    Rect rect = elementRectangle(machine);
    Rect area = rectangleArguments(machine, 2);
    RGBColor colour = colourOfFields(machine, selfOf(machine), Q_RED, Q_GREEN, Q_BLUE);
    answerNone(machine);

    Rect painted;
    if (CurrentPort() == nullptr || !SectRect(&rect, &area, &painted)) return;
    RGBColor saved;
    GetForeColor(&saved);
    RGBForeColor(&colour);
    PaintRect(&painted);
    RGBForeColor(&saved);
}
