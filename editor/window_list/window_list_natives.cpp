// cUIWindowList's natives: the modal and callback brackets, cursor polling over views, the
// front and next visible windows, and the cursors.

#include <toolbox/controls.h>
#include <toolbox/cursors.h>
#include <toolbox/dialogs.h>
#include <toolbox/events.h>
#include <toolbox/windows.h>

#include "../shared/editor_state.h"
#include "../views/views.h"
#include "../windows/window_events.h"
#include "../windows/window_handles.h"
#include "cursor_shapes.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace editor {

namespace {

// Floating windows (and their root controls) dimmed or lit again. Floating windows lie in
// front of all others, so the walk covers the whole list from the front.
void lightFloatingWindows(bool lit) {
    for (WindowRef window = GetWindowList(); window != nullptr; window = GetNextWindow(window)) {
        if (GetWindowClassOf(window) != kFloatingWindowClass) continue;
        HiliteWindow(window, lit);
        ControlRef root = nullptr;
        if (GetRootControl(window, &root) != noErr || root == nullptr) continue;
        SetPortWindowPort(window);
        if (lit)
            ActivateControl(root);
        else
            DeactivateControl(root);
    }
}

ControlRef cursorControl() {
    auto control = static_cast<ControlRef>(gCursorControl);
    // A control gone with its window is no control any more.
    return control != nullptr && IsValidControlHandle(control) ? control : nullptr;
}

void sendCursor(qel::Machine* machine, ControlRef control, uint16_t message, Point point) {
    const Rect bounds = controlBounds(control);
    dispatchToControl(machine, control, message,
                      {qel::makeInteger(point.h - bounds.left), qel::makeInteger(point.v - bounds.top)});
}

// The window object the list knows for window, or NONE.
void answerWindowObject(qel::Machine* machine, WindowRef window) {
    if (window == nullptr) return;
    machine->frame->slots[qel::kSlotResult] =
        qel::fqSend(machine, Q_GETWINDOW, vessa::selfOf(machine), {qel::makeInteger(referenceOf(window))});
}

WindowRef nextVisible(WindowRef window) {
    while (window != nullptr && !IsWindowVisible(window))
        window = GetNextWindow(window);
    return window;
}

} // namespace

} // namespace editor

QEL_NATIVE(cUIWindowListBeforeOpeningModalWindow) {
    if (editor::gRunningModalWindow == 0) editor::lightFloatingWindows(false);
    ++editor::gRunningModalWindow;
}

QEL_NATIVE(cUIWindowListAfterClosingModalWindow) {
    if (--editor::gRunningModalWindow == 0) editor::lightFloatingWindows(true);
    qel::fqSend(machine, Q_REFRESHMEDIA, qel::fqFetch(machine, Q_GUIMEDIAPALETTE), {});
}

QEL_NATIVE(cUIWindowListBeforeBlockingCallBacks) {
    ++editor::gRunningBlockCallBacks;
}

QEL_NATIVE(cUIWindowListAfterBlockingCallBacks) {
    --editor::gRunningBlockCallBacks;
}

QEL_NATIVE(cUIWindowListIsModal) {
    vessa::answerBoolean(machine, editor::gRunningModalWindow != 0);
}

QEL_NATIVE(cUIWindowListIsTracking) {
    vessa::answerBoolean(machine, editor::gMouseControl != nullptr);
}

// POLLCURSOR: the view under the mouse in the highlighted window hears that the mouse
// entered, moved, rests or left; over anything else the cursor becomes the arrow, or the
// I-beam over a text field. Nothing while a view's click is being handled.
QEL_NATIVE(cUIWindowListPollCursor) {
    if (editor::gMouseControl != nullptr) return;
    Point point{};
    GetGlobalMouse(&point);
    WindowRef window = nullptr;
    ControlRef candidate = nullptr;
    ControlPartCode part = kControlNoPart;
    if (FindWindow(point, &window) == inContent && window != nullptr && IsWindowHilited(window)) {
        SetPortWindowPort(window);
        GlobalToLocal(&point);
        ControlRef under = FindControlUnderMouse(point, window, &part);
        if (part == editor::kViewPart) candidate = under;
    }
    ControlRef current = editor::cursorControl();
    if (candidate != current) {
        if (current != nullptr) editor::sendCursor(machine, current, Q_CURSORLEAVE, point);
        editor::gCursorControl = candidate;
        if (candidate != nullptr) editor::sendCursor(machine, candidate, Q_CURSORENTER, point);
    }
    ControlRef control = editor::cursorControl();
    if (control == nullptr) {
        SetThemeCursor(part == kControlEditTextPart ? kThemeIBeamCursor : kThemeArrowCursor);
        return;
    }
    const Rect bounds = editor::controlBounds(control);
    const Point inView{static_cast<SInt16>(point.v - bounds.top), static_cast<SInt16>(point.h - bounds.left)};
    if (inView.h != editor::gCursorPoint.h || inView.v != editor::gCursorPoint.v) {
        editor::sendCursor(machine, control, Q_CURSORMOVED, point);
        editor::gCursorPoint = inView;
    } else {
        editor::sendCursor(machine, control, Q_CURSORIDLE, point);
    }
}

QEL_NATIVE(cUIWindowListGetFrontFileWindow) {
    editor::answerWindowObject(machine, editor::nextVisible(FrontNonFloatingWindow()));
}

// GETNEXTFILEWINDOW(window): the next visible window behind window's dialog.
QEL_NATIVE(cUIWindowListGetNextFileWindow) {
    DialogRef dialog =
        editor::dialogOfPointer(machine, qel::fqGetField(machine, vessa::argumentAt(machine, 1), Q_DATA));
    editor::answerWindowObject(machine, editor::nextVisible(GetNextWindow(GetDialogWindow(dialog))));
}

QEL_NATIVE(cUIWindowListSetArrowCursor) {
    SetThemeCursor(kThemeArrowCursor);
}
QEL_NATIVE(cUIWindowListSetContextCursor) {
    SetThemeCursor(kThemeContextualMenuArrowCursor);
}
QEL_NATIVE(cUIWindowListSetIBeamCursor) {
    SetThemeCursor(kThemeIBeamCursor);
}
QEL_NATIVE(cUIWindowListSetCrossAddCursor) {
    SetCursor(&editor::cursor_shapes::kCrossAdd);
}
QEL_NATIVE(cUIWindowListSetCrossCursor) {
    SetCursor(&editor::cursor_shapes::kCross);
}
QEL_NATIVE(cUIWindowListSetCrossIntersectCursor) {
    SetCursor(&editor::cursor_shapes::kCrossIntersect);
}
QEL_NATIVE(cUIWindowListSetCrossSubtractCursor) {
    SetCursor(&editor::cursor_shapes::kCrossSubtract);
}
QEL_NATIVE(cUIWindowListSetHandCursor) {
    SetCursor(&editor::cursor_shapes::kHand);
}
QEL_NATIVE(cUIWindowListSetLensMinusCursor) {
    SetCursor(&editor::cursor_shapes::kLensMinus);
}
QEL_NATIVE(cUIWindowListSetLensNoneCursor) {
    SetCursor(&editor::cursor_shapes::kLensNone);
}
QEL_NATIVE(cUIWindowListSetLensPlusCursor) {
    SetCursor(&editor::cursor_shapes::kLensPlus);
}
