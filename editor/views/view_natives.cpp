// cUIView's natives and the view event handler: a view is a dialog item whose control's
// drawing, activity and clicks become messages of the qel view object, routed through the
// window list. Drawing happens in scopes that move the window port's origin to the view's
// corner and clip to the view: UPDATE around DRAW, and FRAME ... UNFRAME at other times.

#include <toolbox/appearance.h>
#include <toolbox/clock.h>
#include <toolbox/events.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/windows.h>

#include <cstdlib>
#include <vector>

#include "../shared/editor_state.h"
#include "../windows/window_events.h"
#include "../windows/window_handles.h"
#include "callback_scope.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/interpreter.h"
#include "qel/module.h"
#include "qel/native.h"
#include "qel/reports.h"
#include "qel/sends.h"
#include "views.h"

namespace editor {

namespace {

constexpr EventTypeSpec kViewEventTypes[] = {
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlContextualMenuClick},
    {kEventClassControl, kEventControlClick},
};

// Clicks further apart than this on either axis start a new series.
constexpr int kClickSlop = 5;
constexpr Rect kWideOpenClip{-32767, -32767, 32767, 32767};

EventHandlerUPP gUIViewEventHandlerUPP = nullptr;

// The click series, one for the program.
UInt16 gClickCount = 0;
Point gClickPoint{};
UInt32 gClickTime = 0;

// The drawing states SETUP saved, the newest last; each CLEANUP gives back the newest.
// A state saved by a nested FRAME's SETUP is marked: that FRAME's UNFRAME ends no scope
// and sends no CLEANUP, so it releases the state itself.
struct SavedState {
    ThemeDrawingState state;
    bool nestedFrame;
};
std::vector<SavedState> gThemeDrawingStates;
bool gInNestedFrame = false;

qel::Value sendToSelf(qel::Machine* machine, uint16_t id, std::initializer_list<qel::Value> arguments = {}) {
    return qel::fqSend(machine, id, vessa::selfOf(machine), arguments);
}

Rect viewRect(const Rect& bounds) {
    return Rect{0, 0, static_cast<SInt16>(bounds.bottom - bounds.top),
                static_cast<SInt16>(bounds.right - bounds.left)};
}

void resetPortOrigin() {
    SetOrigin(0, 0);
    ClipRect(&kWideOpenClip);
}

// The argument rectangle x, y, width, height (low 16 bits each).
Rect argumentRect(qel::Machine* machine) {
    const SInt16 x = vessa::coordinateArgument(machine, 1), y = vessa::coordinateArgument(machine, 2);
    const SInt16 w = vessa::coordinateArgument(machine, 3), h = vessa::coordinateArgument(machine, 4);
    return Rect{y, x, static_cast<SInt16>(y + h), static_cast<SInt16>(x + w)};
}

bool hasContext(qel::Machine* machine) {
    return qel::fqGetField(machine, vessa::selfOf(machine), Q_VIEWCONTEXT).tag != qel::kTagNone;
}

// INVALIDATE and VALIDATE: the part of the view given in view coordinates, whether a scope
// has moved the origin to the view's corner or not.
void markViewRect(qel::Machine* machine, OSStatus (*mark)(WindowRef, const Rect*)) {
    ControlRef control = selfControl(machine);
    Rect bounds = controlBounds(control);
    Rect r = argumentRect(machine);
    if (!hasContext(machine))
        OffsetRect(&r, bounds.left, bounds.top);
    else
        OffsetRect(&bounds, static_cast<SInt16>(-bounds.left), static_cast<SInt16>(-bounds.top));
    Rect common{};
    if (SectRect(&r, &bounds, &common)) mark(GetControlOwner(control), &common);
}

// The message as a MESSAGE value.
qel::Value messageValue(qel::Machine* machine, uint16_t id) {
    fqFromMessage(machine, id);
    return machine->accumulator;
}

void putControlKey(qel::Machine* machine, bool down) {
    qel::fqPutField(machine, qel::fqFetch(machine, Q_GMODIFIERS), Q_CONTROLKEY, qel::makeBoolean(down));
}

// The count of a click at point (window coordinates) in the program's one series.
UInt16 countClick(Point point) {
    const bool late = TickCount() - gClickTime > GetDblTime();
    const bool far =
        std::abs(point.h - gClickPoint.h) > kClickSlop || std::abs(point.v - gClickPoint.v) > kClickSlop;
    if (late || far) {
        gClickCount = 1;
        gClickPoint = point;
    } else {
        ++gClickCount;
    }
    return gClickCount;
}

void handleClick(vessa::CallbackFrame& frame, EventRef event, bool contextual) {
    qel::Machine* machine = frame.machine();
    ControlRef control = nullptr;
    const OSStatus status = GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr,
                                              sizeof control, nullptr, &control);
    if (status != noErr) fqJump(machine, status);
    WindowRef window = GetControlOwner(control);
    Point point{};
    GetGlobalMouse(&point);
    SetPortWindowPort(window);
    GlobalToLocal(&point);
    const Rect bounds = controlBounds(control);
    qel::fqSend(machine, Q_CHANGEKEYS, qel::fqFetch(machine, Q_GMODIFIERS), {});
    if (contextual) putControlKey(machine, true);
    const UInt16 count = countClick(point);
    gMouseControl = control;
    dispatchToControl(machine, control, Q_CLICK,
                      {qel::makeInteger(point.h - bounds.left), qel::makeInteger(point.v - bounds.top),
                       qel::makeInteger(count)});
    gMouseControl = nullptr;
    gClickTime = count == 1 ? TickCount() : 0;
    if (contextual) putControlKey(machine, false);
    qel::fqSend(machine, Q_INVALIDATE, qel::fqFetch(machine, Q_GUIMENUBAR), {});
    qel::fqSend(machine, Q_UPDATE, qel::fqFetch(machine, Q_GUIMENUBAR), {});
}

} // namespace

Rect controlBounds(ControlRef control) {
    Rect bounds{};
    GetControlBounds(control, &bounds);
    return bounds;
}

int32_t itemOf(ControlRef control) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(GetControlReference(control)));
}

qel::Value dispatchToControl(qel::Machine* machine, ControlRef control, uint16_t message,
                             std::initializer_list<qel::Value> arguments) {
    std::vector<qel::Value> all{qel::makeInteger(referenceOf(GetControlOwner(control))),
                                qel::makeInteger(itemOf(control)), messageValue(machine, message)};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return qel::fqSend(machine, Q_DISPATCHCONTROL, qel::fqFetch(machine, Q_GUIWINDOWLIST),
                       std::span<const qel::Value>(all));
}

OSStatus cUIViewEventHandler(EventHandlerCallRef, EventRef event, void*) {
    if (GetEventClass(event) != kEventClassControl) return eventNotHandledErr;
    const UInt32 kind = GetEventKind(event);
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                      &control);
    switch (kind) {
    case kEventControlHitTest: {
        const ControlPartCode part = kViewPart;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    case kEventControlDraw:
        vessa::runReportingErrors([&](vessa::CallbackFrame& frame) {
            SetPortWindowPort(GetControlOwner(control));
            const Rect b = controlBounds(control);
            dispatchToControl(frame.machine(), control, Q_UPDATE,
                              {qel::makeInteger(b.left), qel::makeInteger(b.top),
                               qel::makeInteger(b.right - b.left), qel::makeInteger(b.bottom - b.top)});
        });
        return noErr;
    case kEventControlActivate:
    case kEventControlDeactivate:
        vessa::runReportingErrors([&](vessa::CallbackFrame& frame) {
            dispatchToControl(frame.machine(), control, Q_HILITE,
                              {qel::makeBoolean(kind == kEventControlActivate)});
        });
        return noErr;
    case kEventControlContextualMenuClick:
    case kEventControlClick: {
        const bool contextual = kind == kEventControlContextualMenuClick;
        vessa::runReportingErrors([&](vessa::CallbackFrame& frame) { handleClick(frame, event, contextual); },
                                  [&](vessa::CallbackFrame& frame) {
                                      gMouseControl = nullptr;
                                      if (contextual)
                                          frame.run([&] { putControlKey(frame.machine(), false); });
                                  });
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}

void ResetViewState() {
    gClickCount = 0;
    gClickPoint = Point{};
    gClickTime = 0;
    for (const SavedState& saved : gThemeDrawingStates)
        DisposeThemeDrawingState(saved.state);
    gThemeDrawingStates.clear();
    gInNestedFrame = false;
}

} // namespace editor

using editor::selfControl;

QEL_NATIVE(oUIViewSupportInitialize) {
    editor::gUIViewEventHandlerUPP = NewEventHandlerUPP(editor::cUIViewEventHandler);
    if (editor::gUIViewEventHandlerUPP == nullptr) fqJump(machine, qel::kOutOfMemory);
}

QEL_NATIVE(oUIViewSupportTerminate) {}

// INITIALIZEDATA(item): cUIControl's binding, then the view handler on the control.
QEL_NATIVE(cUIViewInitializeData) {
    const qel::Value item = vessa::argumentAt(machine, 1);
    fqOverflow(machine, -3);
    *--machine->stack = item;
    *--machine->stack = qel::makeInteger(1);
    *--machine->stack = vessa::selfOf(machine);
    fqRecallID(machine, Q_CUICONTROL, Q_INITIALIZEDATA);
    machine->stack += 3;
    ControlRef control = selfControl(machine);
    InstallControlEventHandler(control, editor::gUIViewEventHandlerUPP, std::size(editor::kViewEventTypes),
                               editor::kViewEventTypes, control, nullptr);
}

QEL_NATIVE(cUIViewTerminateData) {
    fqOverflow(machine, -2);
    *--machine->stack = qel::makeInteger(0);
    *--machine->stack = vessa::selfOf(machine);
    fqRecallID(machine, Q_CUICONTROL, Q_TERMINATEDATA);
    machine->stack += 2;
}

// SETUP: the current drawing state saved, then pen normal, a clear background pattern,
// black on white.
QEL_NATIVE(cUIViewSetup) {
    ThemeDrawingState state = nullptr;
    if (GetThemeDrawingState(&state) == noErr)
        editor::gThemeDrawingStates.push_back({state, editor::gInNestedFrame});
    PenNormal();
    const Pattern clear{};
    BackPat(&clear);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
}

// CLEANUP: the newest saved state back, and released.
QEL_NATIVE(cUIViewCleanup) {
    if (editor::gThemeDrawingStates.empty()) return;
    const ThemeDrawingState state = editor::gThemeDrawingStates.back().state;
    editor::gThemeDrawingStates.pop_back();
    SetThemeDrawingState(state, true);
}

// DRAW: the whole view erased.
QEL_NATIVE(cUIViewDraw) {
    const Rect view = editor::viewRect(editor::controlBounds(selfControl(machine)));
    EraseRect(&view);
}

// UPDATE(x, y, width, height), window coordinates: the visible part of the view drawn with
// the origin at the view's corner and the whole view as the clip. Inside a FRAME scope the
// scope's saved port, origin and clip come back at the end, for its UNFRAME.
QEL_NATIVE(cUIViewUpdate) {
    const qel::Value outer = qel::fqGetField(machine, vessa::selfOf(machine), Q_VIEWCONTEXT);
    const bool framed = outer.tag != qel::kTagNone;
    if (framed) fqPrint("cUIViewUpdate Q_VIEWCONTEXT != void\n");
    ControlRef control = selfControl(machine);
    Rect r = editor::argumentRect(machine);
    GrafPtr port = nullptr;
    GetPort(&port);
    Rect portRect{};
    GetPortBounds(port, &portRect);
    RgnHandle clip = framed ? NewRgn() : nullptr;
    if (clip != nullptr) GetClip(clip);
    qel::fqPutField(machine, vessa::selfOf(machine), Q_VIEWCONTEXT, editor::savedPortPointer(machine, port));
    Rect bounds = editor::controlBounds(control);
    Rect visible{};
    if (SectRect(&r, &bounds, &visible)) {
        const auto dh = static_cast<SInt16>(-bounds.left), dv = static_cast<SInt16>(-bounds.top);
        SetOrigin(dh, dv);
        OffsetRect(&visible, dh, dv);
        OffsetRect(&bounds, dh, dv);
        ClipRect(&bounds);
        editor::sendToSelf(machine, Q_SETUP);
        editor::sendToSelf(machine, Q_DRAW,
                           {qel::makeInteger(visible.left), qel::makeInteger(visible.top),
                            qel::makeInteger(visible.right - visible.left),
                            qel::makeInteger(visible.bottom - visible.top)});
        editor::sendToSelf(machine, Q_CLEANUP);
        editor::resetPortOrigin();
    }
    const qel::Value saved = qel::fqGetField(machine, vessa::selfOf(machine), Q_VIEWCONTEXT);
    if (saved.tag == qel::kTagNone) fqPrint("cUIViewUpdate Q_VIEWCONTEXT = void\n");
    SetPort(editor::takeSavedPort(machine, saved));
    qel::fqPutField(machine, vessa::selfOf(machine), Q_VIEWCONTEXT, outer);
    if (clip != nullptr) {
        SetOrigin(portRect.left, portRect.top);
        SetClip(clip);
        DisposeRgn(clip);
    }
}

// FRAME: the window's port current with the origin at the view's corner, clipped to the
// view, and SETUP. The outermost FRAME saves the port that was current; a nested one keeps
// it.
QEL_NATIVE(cUIViewFrame) {
    const bool nested = editor::hasContext(machine);
    ControlRef control = selfControl(machine);
    if (!nested) {
        GrafPtr port = nullptr;
        GetPort(&port);
        qel::fqPutField(machine, vessa::selfOf(machine), Q_VIEWCONTEXT,
                        editor::savedPortPointer(machine, port));
        vessa::putIntegerField(machine, Q_VIEWCONTEXTCOUNTER, 1);
    } else {
        fqPrint("cUIViewFrame Q_VIEWCONTEXT <> void\n");
        vessa::putIntegerField(machine, Q_VIEWCONTEXTCOUNTER,
                               vessa::integerField(machine, vessa::selfOf(machine), Q_VIEWCONTEXTCOUNTER) +
                                   1);
    }
    SetPortWindowPort(GetControlOwner(control));
    const Rect bounds = editor::controlBounds(control);
    SetOrigin(static_cast<SInt16>(-bounds.left), static_cast<SInt16>(-bounds.top));
    const Rect view = editor::viewRect(bounds);
    ClipRect(&view);
    editor::gInNestedFrame = nested;
    struct Unmark {
        ~Unmark() { editor::gInNestedFrame = false; }
    } unmark;
    editor::sendToSelf(machine, Q_SETUP);
}

// UNFRAME: one level less; the last one sends CLEANUP, resets the origin and the clip and
// makes the saved port current again.
QEL_NATIVE(cUIViewUnframe) {
    if (!editor::hasContext(machine)) {
        fqPrint("cUIViewUnframe Q_VIEWCONTEXT = void\n");
        return;
    }
    const int32_t depth = vessa::integerField(machine, vessa::selfOf(machine), Q_VIEWCONTEXTCOUNTER);
    if (depth == 1) {
        editor::sendToSelf(machine, Q_CLEANUP);
        editor::resetPortOrigin();
        SetPort(
            editor::takeSavedPort(machine, qel::fqGetField(machine, vessa::selfOf(machine), Q_VIEWCONTEXT)));
        qel::fqPutField(machine, vessa::selfOf(machine), Q_VIEWCONTEXT, gqVoid);
    } else if (!editor::gThemeDrawingStates.empty() && editor::gThemeDrawingStates.back().nestedFrame) {
        DisposeThemeDrawingState(editor::gThemeDrawingStates.back().state);
        editor::gThemeDrawingStates.pop_back();
    }
    vessa::putIntegerField(machine, Q_VIEWCONTEXTCOUNTER, depth - 1);
}

QEL_NATIVE(cUIViewInvalidate) {
    editor::markViewRect(machine, InvalWindowRect);
}

QEL_NATIVE(cUIViewValidate) {
    editor::markViewRect(machine, ValidWindowRect);
}
