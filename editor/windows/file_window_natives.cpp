// cUIFileWindow's DEFAULTSTATE and the file window support object: document windows open
// on the main screen, each one a title bar's height further down and right than the one
// before, ten steps and round again.

#include <toolbox/display.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "window_handles.h"

namespace editor {

namespace {

// Kept free at the left and the bottom of the main screen.
constexpr SInt16 kLeftMargin = 256;
constexpr SInt16 kBottomMargin = 128;
constexpr UInt16 kStaggerSteps = 10;

// The stagger position of the next default placement, shared by all file windows.
UInt16 gStagger = 0;

} // namespace

void ResetFileWindowStagger() {
    gStagger = 0;
}

} // namespace editor

QEL_NATIVE(oUIFileWindowSupportInitialize) {}
QEL_NATIVE(oUIFileWindowSupportTerminate) {}

// DEFAULTSTATE(placement): the main screen below the menu bar, less the margins and a
// seventh at the right and the bottom, moved by the stagger, inset by the frame; then the
// scroller's own DEFAULTSTATE with the same vector.
QEL_NATIVE(cUIFileWindowDefaultState) {
    WindowRef window = editor::selfWindow(machine);
    {
        vessa::LockedVector locked(machine, vessa::argumentAt(machine, 1));
        auto e = locked.elements();
        if (e.size() < 4) fqJump(machine, qel::kRuntimeFailure);
        Rect frame{};
        GetWindowStructureWidths(window, &frame);
        Rect r = (*GetMainDevice())->bounds;
        r.left = static_cast<SInt16>(r.left + editor::kLeftMargin);
        r.top = static_cast<SInt16>(r.top + GetMBarHeight());
        r.bottom = static_cast<SInt16>(r.bottom - editor::kBottomMargin);
        r.right = static_cast<SInt16>(r.right - (r.right - r.left) / 7);
        r.bottom = static_cast<SInt16>(r.bottom - (r.bottom - r.top) / 7);
        const auto step = static_cast<SInt16>(editor::gStagger * frame.top);
        OffsetRect(&r, step, step);
        if (++editor::gStagger == editor::kStaggerSteps) editor::gStagger = 0;
        r.left = static_cast<SInt16>(r.left + frame.left);
        r.top = static_cast<SInt16>(r.top + frame.top);
        r.right = static_cast<SInt16>(r.right - frame.right);
        r.bottom = static_cast<SInt16>(r.bottom - frame.bottom);
        e[0] = r.left;
        e[1] = r.top;
        e[2] = r.right - r.left;
        e[3] = r.bottom - r.top;
    }
    machine->frame->slots[qel::kSlotResult] = qel::fqGetField(machine, vessa::selfOf(machine), Q_SCROLLER);
    qel::fqSend(machine, Q_DEFAULTSTATE, machine->frame->slots[qel::kSlotResult],
                {vessa::argumentAt(machine, 1)});
    machine->frame->slots[qel::kSlotResult] = gqVoid;
}
