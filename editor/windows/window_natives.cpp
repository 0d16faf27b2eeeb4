// cUIWindow's natives, the window support object and the window event handler: a window
// is one dialog whose reference constant is the window's reference number; the handler
// turns the Window Manager's events into messages of the window object and snaps a
// dragged window to its screen's edges.

#include <toolbox/controls.h>
#include <toolbox/dialogs.h>
#include <toolbox/display.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/windows.h>

#include <array>
#include <cstdlib>

#include "../shared/editor_state.h"
#include "callback_scope.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "window_events.h"
#include "window_handles.h"

namespace editor {

namespace {

// Close box, both zoom directions, collapse box, resizable, the standard handler and live
// resize.
constexpr WindowAttributes kWindowAttributes = 0x1200001F;

EventHandlerUPP gUIWindowEventHandlerUPP = nullptr;
RgnHandle gUIWindowRgnHandle = nullptr;

// The handler's tracking state: a drag or a resize the standard handler runs, and the
// rectangle its events use (the frame's insets while dragging, the old port bounds while
// growing or for a size question).
bool dragging = false;
bool growing = false;
Rect oldRect{};

constexpr EventTypeSpec kWindowEventTypes[] = {
    {kEventClassWindow, kEventWindowClose},          {kEventClassWindow, kEventWindowCloseAll},
    {kEventClassWindow, kEventWindowActivated},      {kEventClassWindow, kEventWindowDeactivated},
    {kEventClassWindow, kEventWindowBoundsChanging}, {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassWindow, kEventWindowClickCloseRgn},  {kEventClassWindow, kEventWindowClickDragRgn},
    {kEventClassWindow, kEventWindowClickResizeRgn}, {kEventClassWindow, kEventWindowClickZoomRgn},
    {kEventClassWindow, kEventWindowGetIdealSize},   {kEventClassWindow, kEventWindowGetMinimumSize},
    {kEventClassWindow, kEventWindowGetMaximumSize},
};

qel::Value sendToSelf(qel::Machine* machine, uint16_t id, std::initializer_list<qel::Value> arguments = {}) {
    return qel::fqSend(machine, id, vessa::selfOf(machine), arguments);
}

Rect portBounds(WindowRef window) {
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    return bounds;
}

SInt16 width(const Rect& r) {
    return static_cast<SInt16>(r.right - r.left);
}
SInt16 height(const Rect& r) {
    return static_cast<SInt16>(r.bottom - r.top);
}

void sendAdjust(qel::Machine* machine, qel::Value window, SInt16 oldWidth, SInt16 oldHeight, SInt16 newWidth,
                SInt16 newHeight) {
    qel::fqSend(machine, Q_ADJUST, window,
                {qel::makeInteger(oldWidth), qel::makeInteger(oldHeight), qel::makeInteger(newWidth),
                 qel::makeInteger(newHeight)});
}

// The screen rectangle a window may use on device: its gdRect, below the menu bar on the
// main screen.
Rect usableRect(GDHandle device) {
    Rect rect = (*device)->bounds;
    if (device == GetMainDevice()) rect.top = static_cast<SInt16>(rect.top + GetMBarHeight());
    return rect;
}

// The four elements of a placement vector, which must hold at least four.
std::array<SInt16, 4> placementOf(qel::Machine* machine, qel::Value vector) {
    vessa::LockedVector locked(machine, vector);
    if (locked.elements().size() < 4) fqJump(machine, qel::kRuntimeFailure);
    const auto& e = locked.elements();
    return {static_cast<SInt16>(e[0]), static_cast<SInt16>(e[1]), static_cast<SInt16>(e[2]),
            static_cast<SInt16>(e[3])};
}

void placeWindow(WindowRef window, const std::array<SInt16, 4>& placement) {
    MoveWindow(window, placement[0], placement[1], false);
    SizeWindow(window, placement[2], placement[3], false);
}

// The window object the list knows for window's reference number, kept in the frame's
// result slot while the handler uses it.
qel::Value windowObject(vessa::CallbackFrame& frame, WindowRef window) {
    qel::Machine* machine = frame.machine();
    const qel::Value list = qel::fqFetch(machine, Q_GUIWINDOWLIST);
    frame.slot(qel::kSlotResult) =
        qel::fqSend(machine, Q_GETWINDOW, list, {qel::makeInteger(referenceOf(window))});
    return frame.slot(qel::kSlotResult);
}

// The INTEGER answer of a size question to the window object.
SInt16 sizeAnswer(vessa::CallbackFrame& frame, uint16_t id,
                  std::initializer_list<qel::Value> arguments = {}) {
    return static_cast<SInt16>(
        vessa::integerAnswer(frame.machine(), frame.slot(qel::kSlotResult), id, arguments));
}

// A drag's proposed content bounds, moved so that an edge of the frame closer than the
// application's POSITIONGRID to the same edge of its screen lands on it (top before bottom,
// left before right).
void snapToScreen(qel::Machine* machine, EventRef event) {
    Rect bounds{};
    if (GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof bounds, nullptr,
                          &bounds) != noErr)
        return;
    Rect structure{static_cast<SInt16>(bounds.top + oldRect.top),
                   static_cast<SInt16>(bounds.left + oldRect.left),
                   static_cast<SInt16>(bounds.bottom + oldRect.bottom),
                   static_cast<SInt16>(bounds.right + oldRect.right)};
    GDHandle device = GetMaxDevice(&structure);
    if (device == nullptr) return;
    const Rect screen = usableRect(device);
    const auto grid = static_cast<SInt16>(
        vessa::integerField(machine, qel::fqFetch(machine, Q_GAPPLICATION), Q_POSITIONGRID));
    auto shift = [grid](int nearEdge, int nearScreen, int farEdge, int farScreen) {
        if (std::abs(nearScreen - nearEdge) < grid) return nearScreen - nearEdge;
        if (std::abs(farScreen - farEdge) < grid) return farScreen - farEdge;
        return 0;
    };
    const auto dv = static_cast<SInt16>(shift(structure.top, screen.top, structure.bottom, screen.bottom));
    const auto dh = static_cast<SInt16>(shift(structure.left, screen.left, structure.right, screen.right));
    OffsetRect(&bounds, dh, dv);
    SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof bounds, &bounds);
}

// Runs the rest of the handler chain with flag set.
OSStatus passOnWith(bool& flag, EventHandlerCallRef call, EventRef event) {
    flag = true;
    const OSStatus status = CallNextEventHandler(call, event);
    flag = false;
    return status;
}

OSStatus handleWindowEvent(EventHandlerCallRef call, EventRef event, WindowRef window) {
    const UInt32 kind = GetEventKind(event);
    switch (kind) {
    case kEventWindowActivated:
    case kEventWindowDeactivated:
        if (gRunningModalWindow != 0) return noErr;
        vessa::runReportingErrors([&](vessa::CallbackFrame& frame) {
            qel::fqSend(frame.machine(), Q_ACTIVATE, windowObject(frame, window),
                        {qel::makeBoolean(kind == kEventWindowActivated)});
        });
        return noErr;
    case kEventWindowClickDragRgn: {
        Rect structure{}, content{};
        GetWindowBounds(window, kWindowStructureRgn, &structure);
        GetWindowBounds(window, kWindowContentRgn, &content);
        oldRect = Rect{static_cast<SInt16>(structure.top - content.top),
                       static_cast<SInt16>(structure.left - content.left),
                       static_cast<SInt16>(structure.bottom - content.bottom),
                       static_cast<SInt16>(structure.right - content.right)};
        passOnWith(dragging, call, event);
        return noErr;
    }
    case kEventWindowClickResizeRgn:
    case kEventWindowClickZoomRgn:
        passOnWith(growing, call, event);
        return noErr;
    case kEventWindowClickCloseRgn: {
        SelectWindow(window);
        const bool refreshed = vessa::runReportingErrors([](vessa::CallbackFrame& frame) {
            qel::Machine* machine = frame.machine();
            qel::fqSend(machine, Q_INVALIDATE, qel::fqFetch(machine, Q_GUIMENUBAR), {});
            qel::fqSend(machine, Q_UPDATE, qel::fqFetch(machine, Q_GUIMENUBAR), {});
        });
        if (refreshed) CallNextEventHandler(call, event);
        return noErr;
    }
    case kEventWindowBoundsChanging:
        if (dragging)
            vessa::runReportingErrors(
                [&](vessa::CallbackFrame& frame) { snapToScreen(frame.machine(), event); });
        else if (growing)
            oldRect = portBounds(window);
        return noErr;
    case kEventWindowBoundsChanged:
        if (!growing) return noErr;
        vessa::runReportingErrors([&](vessa::CallbackFrame& frame) {
            const Rect bounds = portBounds(window);
            sendAdjust(frame.machine(), windowObject(frame, window), width(oldRect), height(oldRect),
                       width(bounds), height(bounds));
            BeginUpdate(window);
            DrawControls(window);
            EndUpdate(window);
        });
        return noErr;
    case kEventWindowClose:
    case kEventWindowCloseAll:
        vessa::runReportingErrors([&](vessa::CallbackFrame& frame) {
            qel::fqSend(frame.machine(), Q_GOAWAY, windowObject(frame, window),
                        {qel::makeBoolean(kind == kEventWindowCloseAll)});
        });
        return noErr;
    case kEventWindowGetIdealSize:
    case kEventWindowGetMinimumSize:
    case kEventWindowGetMaximumSize:
        vessa::runReportingErrors([&](vessa::CallbackFrame& frame) {
            windowObject(frame, window);
            Point dimensions{};
            if (kind == kEventWindowGetIdealSize) {
                oldRect = portBounds(window);
                dimensions.h = sizeAnswer(frame, Q_FITWIDTH, {qel::makeInteger(width(oldRect))});
                dimensions.v = sizeAnswer(frame, Q_FITHEIGHT, {qel::makeInteger(height(oldRect))});
            } else if (kind == kEventWindowGetMinimumSize) {
                dimensions.h = sizeAnswer(frame, Q_GETMINWIDTH);
                dimensions.v = sizeAnswer(frame, Q_GETMINHEIGHT);
            } else {
                dimensions.h = sizeAnswer(frame, Q_GETMAXWIDTH);
                dimensions.v = sizeAnswer(frame, Q_GETMAXHEIGHT);
            }
            SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof dimensions, &dimensions);
        });
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

} // namespace

SInt16 referenceOf(WindowRef window) {
    return static_cast<SInt16>(reinterpret_cast<intptr_t>(GetWRefCon(window)));
}

OSStatus cUIWindowEventHandler(EventHandlerCallRef call, EventRef event, void*) {
    if (GetEventClass(event) != kEventClassWindow) return eventNotHandledErr;
    WindowRef window = nullptr;
    if (GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr,
                          &window) != noErr ||
        window == nullptr)
        return eventNotHandledErr;
    return handleWindowEvent(call, event, window);
}

void ResetWindowTracking() {
    dragging = growing = false;
    oldRect = Rect{};
}

} // namespace editor

using editor::selfDialog;
using editor::selfWindow;

QEL_NATIVE(oUIWindowSupportInitialize) {
    editor::gUIWindowEventHandlerUPP = NewEventHandlerUPP(editor::cUIWindowEventHandler);
    editor::gUIWindowRgnHandle = NewRgn();
    if (editor::gUIWindowEventHandlerUPP == nullptr || editor::gUIWindowRgnHandle == nullptr)
        fqJump(machine, qel::kOutOfMemory);
}

QEL_NATIVE(oUIWindowSupportTerminate) {
    if (editor::gUIWindowEventHandlerUPP != nullptr) DisposeEventHandlerUPP(editor::gUIWindowEventHandlerUPP);
    editor::gUIWindowEventHandlerUPP = nullptr;
    if (editor::gUIWindowRgnHandle != nullptr) DisposeRgn(editor::gUIWindowRgnHandle);
    editor::gUIWindowRgnHandle = nullptr;
}

// OPENDATA(reference): the dialog of 'DLOG' ID in front of every window, the reference
// number as its reference constant, then INITIALIZE with the dialog.
QEL_NATIVE(cUIWindowOpenData) {
    const auto id = static_cast<SInt16>(vessa::integerField(machine, vessa::selfOf(machine), Q_ID));
    const SInt16 reference = vessa::coordinateArgument(machine, 1);
    DialogRef dialog = GetNewDialog(id, nullptr, reinterpret_cast<WindowRef>(-1));
    if (dialog == nullptr) fqJump(machine, qel::kOutOfMemory);
    SetWRefCon(GetDialogWindow(dialog), reinterpret_cast<SRefCon>(static_cast<intptr_t>(reference)));
    editor::sendToSelf(machine, Q_INITIALIZE, {editor::dialogPointer(machine, dialog)});
}

// INITIALIZEDATA(dialog): DATA, no default or cancel item, the window's attributes and the
// window event handler.
QEL_NATIVE(cUIWindowInitializeData) {
    const qel::Value pointer = vessa::argumentAt(machine, 1);
    DialogRef dialog = editor::dialogOfPointer(machine, pointer);
    qel::fqPutField(machine, vessa::selfOf(machine), Q_DATA, pointer);
    SetDialogDefaultItem(dialog, 0);
    SetDialogCancelItem(dialog, 0);
    WindowRef window = GetDialogWindow(dialog);
    ChangeWindowAttributes(window, editor::kWindowAttributes, 0);
    InstallWindowEventHandler(window, editor::gUIWindowEventHandlerUPP, std::size(editor::kWindowEventTypes),
                              editor::kWindowEventTypes, dialog, nullptr);
}

// CLOSEDATA: ACTIVATE(false), TERMINATE, then the dialog read first is disposed of.
QEL_NATIVE(cUIWindowCloseData) {
    DialogRef dialog = selfDialog(machine);
    editor::sendToSelf(machine, Q_ACTIVATE, {gqFalse});
    editor::sendToSelf(machine, Q_TERMINATE);
    editor::disposeDialog(machine, dialog);
}

QEL_NATIVE(cUIWindowTerminateData) {
    qel::fqPutField(machine, vessa::selfOf(machine), Q_DATA, gqVoid);
}

// STATETODATA(placement): on the first active screen holding its top-left corner the
// window takes the placement; on none, DEFAULTSTATE fills STATE first and the window takes
// that. Then ADJUST with the old and the requested size.
QEL_NATIVE(cUIWindowStateToData) {
    WindowRef window = selfWindow(machine);
    const Rect old = editor::portBounds(window);
    std::array<SInt16, 4> placement = editor::placementOf(machine, vessa::argumentAt(machine, 1));
    const Point corner{placement[1], placement[0]};
    bool onScreen = false;
    for (GDHandle device = GetDeviceList(); device != nullptr && !onScreen; device = GetNextDevice(device)) {
        if (!TestDeviceAttribute(device, screenDevice) || !TestDeviceAttribute(device, screenActive))
            continue;
        const Rect screen = editor::usableRect(device);
        onScreen = PtInRect(corner, &screen);
    }
    if (!onScreen) {
        // The saved placement is filled with the default, and that is what applies.
        machine->frame->slots[qel::kSlotResult] = qel::fqGetField(machine, vessa::selfOf(machine), Q_STATE);
        editor::sendToSelf(machine, Q_DEFAULTSTATE, {machine->frame->slots[qel::kSlotResult]});
        placement = editor::placementOf(machine, machine->frame->slots[qel::kSlotResult]);
        machine->frame->slots[qel::kSlotResult] = gqVoid;
    }
    editor::placeWindow(window, placement);
    editor::sendAdjust(machine, vessa::selfOf(machine), editor::width(old), editor::height(old), placement[2],
                       placement[3]);
}

// DATATOSTATE(placement): the port's global bounds into the vector.
QEL_NATIVE(cUIWindowDataToState) {
    WindowRef window = selfWindow(machine);
    Rect bounds{};
    GetWindowBounds(window, kWindowGlobalPortRgn, &bounds);
    vessa::LockedVector locked(machine, vessa::argumentAt(machine, 1));
    auto e = locked.elements();
    if (e.size() < 4) fqJump(machine, qel::kRuntimeFailure);
    e[0] = bounds.left;
    e[1] = bounds.top;
    e[2] = bounds.right - bounds.left;
    e[3] = bounds.bottom - bounds.top;
}

QEL_NATIVE(cUIWindowGetTitle) {
    WindowRef window = selfWindow(machine);
    unsigned char title[256];
    GetWTitle(window, title);
    fqFromSystemPascalString(machine, title);
    machine->frame->slots[qel::kSlotResult] = machine->accumulator;
}

// SETTITLE(title): the title in the system encoding, then the modified mark from ISDIRTY.
QEL_NATIVE(cUIWindowSetTitle) {
    WindowRef window = selfWindow(machine);
    machine->accumulator = vessa::argumentAt(machine, 1);
    unsigned char title[256];
    fqToSystemPascalString(machine, title, sizeof title);
    SetWTitle(window, title);
    SetWindowModified(window, vessa::booleanField(machine, vessa::selfOf(machine), Q_ISDIRTY));
}

QEL_NATIVE(cUIWindowIsSelected) {
    vessa::answerBoolean(machine, IsWindowHilited(selfWindow(machine)));
}

QEL_NATIVE(cUIWindowIsShown) {
    vessa::answerBoolean(machine, IsWindowVisible(selfWindow(machine)));
}

// REFRESH: the controls drawn now, in the window's port.
QEL_NATIVE(cUIWindowRefresh) {
    WindowRef window = selfWindow(machine);
    SavedGWorld saved;
    SetPortWindowPort(window);
    BeginUpdate(window);
    DrawControls(window);
    EndUpdate(window);
}

QEL_NATIVE(cUIWindowSelect) {
    SelectWindow(selfWindow(machine));
}

QEL_NATIVE(cUIWindowSetPosition) {
    WindowRef window = selfWindow(machine);
    MoveWindow(window, vessa::coordinateArgument(machine, 1), vessa::coordinateArgument(machine, 2), true);
}

// SETSIZE(width, height): sized with an update, then ADJUST with the size read back.
QEL_NATIVE(cUIWindowSetSize) {
    WindowRef window = selfWindow(machine);
    const SInt16 w = vessa::coordinateArgument(machine, 1), h = vessa::coordinateArgument(machine, 2);
    const Rect old = editor::portBounds(window);
    SizeWindow(window, w, h, true);
    const Rect now = editor::portBounds(window);
    editor::sendAdjust(machine, vessa::selfOf(machine), editor::width(old), editor::height(old),
                       editor::width(now), editor::height(now));
}

QEL_NATIVE(cUIWindowShow) {
    WindowRef window = selfWindow(machine);
    const bool shown = vessa::booleanArgument(machine, 1);
    if (!shown && IsWindowVisible(window)) HideWindow(window);
    if (shown && !IsWindowVisible(window)) ShowWindow(window);
}

QEL_NATIVE(cUIWindowShowDirty) {
    WindowRef window = selfWindow(machine);
    SetWindowModified(window, vessa::booleanArgument(machine, 1));
}
