// cRunWindow's layout and update: the window cut into a project area (centred, the
// project's size or the whole window along an axis where the project is larger), a
// border around it and a 15-pixel strip along the bottom; the update repaints what is
// visible of each.

#include <toolbox/appearance.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "run_window_state.h"
#include "window_objects.h"

using namespace vessa;
using namespace player;

namespace {

// One axis of the project area inside [0, extent): centred at the project's size, or all of
// it when the project is larger. Negative sizes (project data) give an empty span.
void centreSpan(SInt16 extent, SInt16 size, SInt16& low, SInt16& high) {
    if (size > extent) {
        low = 0;
        high = extent;
    } else {
        low = static_cast<SInt16>((extent - size) / 2);
        high = static_cast<SInt16>(low + size);
    }
}

// Call slot 0: keeps the project reachable while its fields are read.
qel::Value& resultSlot(qel::Machine* machine) {
    return machine->frame->slots[qel::kSlotResult];
}

// The project's foreground colour, black when the stage has no project.
RGBColor projectForeColour(qel::Machine* machine) {
    resultSlot(machine) = qel::fqGetField(machine, selfOf(machine), Q_RUNTIME);
    if (resultSlot(machine).tag == qel::kTagNone) return RGBColor{0, 0, 0};
    resultSlot(machine) = qel::fqGetField(machine, resultSlot(machine), Q_PROJECT);
    if (resultSlot(machine).tag == qel::kTagNone) return RGBColor{0, 0, 0};
    return colourOfFields(machine, resultSlot(machine), Q_FORERED, Q_FOREGREEN, Q_FOREBLUE);
}

// temporary := the port's visible region ∩ area; true when not empty.
bool visiblePart(CGrafPtr port, RgnHandle area, RgnHandle temporary) {
    GetPortVisibleRegion(port, temporary);
    SectRgn(temporary, area, temporary);
    return !EmptyRgn(temporary);
}

} // namespace

// ADJUSTWINDOW: see the file comment. The port's origin moves so that the project area's
// top-left is local (0, 0) (shaped mode: the shape's top-left; mode 1: not moved), and the
// port is clipped to the project area.
QEL_NATIVE(cRunWindowAdjustWindow) {
    makeWindowPortCurrent(machine);
    CGrafPtr port = GetWindowPort(playerWindow(machine));
    SetOrigin(0, 0);
    Rect bounds;
    GetPortBounds(port, &bounds);
    Rect centre{};
    RunWindowState& state = runWindow();
    if (state.displayFlag == -2) {
        Rect shape;
        GetRegionBounds(state.shape, &shape);
        bounds = Rect{shape.top, shape.left, static_cast<SInt16>(shape.bottom + shape.top),
                      static_cast<SInt16>(shape.right + shape.left)};
        centre = bounds;
        bounds.bottom = static_cast<SInt16>(bounds.bottom + kStripHeight);
    } else {
        bounds.bottom = static_cast<SInt16>(bounds.bottom - kStripHeight);
        centreSpan(bounds.right, askSize(machine, Q_GETMAXWIDTH), centre.left, centre.right);
        centreSpan(bounds.bottom, askSize(machine, Q_GETMAXHEIGHT), centre.top, centre.bottom);
        bounds.bottom = static_cast<SInt16>(bounds.bottom + kStripHeight);
    }
    qel::fqSend(machine, Q_ADJUSTRUNTIME, selfOf(machine),
                {qel::makeInteger(centre.right - centre.left), qel::makeInteger(centre.bottom - centre.top)});

    // The qel code may have done anything: the port and the regions are looked up again.
    makeWindowPortCurrent(machine);
    const Rect strip{static_cast<SInt16>(bounds.bottom - kStripHeight), bounds.left, bounds.bottom,
                     bounds.right};
    RectRgn(state.border, &bounds);
    RectRgn(state.temporary, &centre);
    DiffRgn(state.border, state.temporary, state.border);
    RectRgn(state.temporary, &strip);
    DiffRgn(state.border, state.temporary, state.border);
    RectRgn(state.centre, &centre);
    RectRgn(state.progress, &strip);
    if (state.displayFlag == -2)
        SetOrigin(centre.left, centre.top);
    else if (state.displayFlag != 1)
        SetOrigin(static_cast<SInt16>(-centre.left), static_cast<SInt16>(-centre.top));
    const auto dh = static_cast<SInt16>(-centre.left), dv = static_cast<SInt16>(-centre.top);
    OffsetRgn(state.border, dh, dv);
    OffsetRgn(state.centre, dh, dv);
    OffsetRgn(state.progress, dh, dv);
    SetClip(state.centre);
}

// UPDATE: paints the visible border in the project's foreground colour, sends DRAW with the
// bounds of the visible project area (local coordinates) and draws the placard where the
// strip shows, active while the window is hilited; then clips to the project area again and
// hands the pixels to the screen.
QEL_NATIVE(cRunWindowUpdate) {
    makeWindowPortCurrent(machine);
    RunWindowState& state = runWindow();
    CGrafPtr port = GetWindowPort(state.window);
    if (visiblePart(port, state.border, state.temporary)) {
        const RGBColor border = projectForeColour(machine);
        SetClip(state.border);
        RGBColor saved;
        GetForeColor(&saved);
        RGBForeColor(&border);
        PaintRgn(state.temporary);
        RGBForeColor(&saved);
    }
    if (visiblePart(port, state.centre, state.temporary)) {
        SetClip(state.centre);
        Rect area;
        GetRegionBounds(state.temporary, &area);
        qel::fqSend(machine, Q_DRAW, selfOf(machine),
                    {qel::makeInteger(area.left), qel::makeInteger(area.top),
                     qel::makeInteger(area.right - area.left), qel::makeInteger(area.bottom - area.top)});
        makeWindowPortCurrent(machine); // DRAW may have made another port current
        port = GetWindowPort(state.window);
    }
    if (visiblePart(port, state.progress, state.temporary)) {
        SetClip(state.progress);
        Rect strip;
        GetRegionBounds(state.progress, &strip);
        DrawThemePlacard(&strip, IsWindowHilited(state.window) ? kThemeStateActive : kThemeStateInactive);
    }
    SetClip(state.centre);
    QDFlushPortBuffer(port, nullptr);
    answerNone(machine);
}
