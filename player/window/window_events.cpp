// The player window's Carbon event handler: window events become messages to the window
// object, size questions are answered from the project's size (the strip's 15 pixels added
// to the height), the shaped mode gets its regions and hit test, and a content click starts
// the mouse tracking. Each event runs in a callback frame that reports a failing message
// through gApplication's REPORTERROR and answers as if it had succeeded.

#include <toolbox/processes.h>
#include <toolbox/quickdraw.h>

#include "../application/player_callbacks.h"
#include "../application/player_state.h"
#include "host_stub.h"
#include "qel/errors.h"
#include "qel/sends.h"
#include "run_window_state.h"
#include "window_events.h"
#include "window_objects.h"

namespace player {

namespace {

// The window event kinds the handler asks for, in this order.
const EventTypeSpec kWindowEventKinds[] = {
    {kEventClassWindow, kEventWindowClose},          {kEventClassWindow, kEventWindowCloseAll},
    {kEventClassWindow, kEventWindowDrawContent},    {kEventClassWindow, kEventWindowActivated},
    {kEventClassWindow, kEventWindowDeactivated},    {kEventClassWindow, kEventWindowBoundsChanging},
    {kEventClassWindow, kEventWindowBoundsChanged},  {kEventClassWindow, kEventWindowClickCloseRgn},
    {kEventClassWindow, kEventWindowClickDragRgn},   {kEventClassWindow, kEventWindowClickResizeRgn},
    {kEventClassWindow, kEventWindowClickZoomRgn},   {kEventClassWindow, kEventWindowGetIdealSize},
    {kEventClassWindow, kEventWindowGetMinimumSize}, {kEventClassWindow, kEventWindowGetMaximumSize},
    {kEventClassWindow, kEventWindowConstrain},      {kEventClassWindow, kEventWindowHandleContentClick},
    {kEventClassWindow, kEventWindowGetRegion},      {kEventClassWindow, kEventWindowHitTest},
    {kEventClassWindow, kEventWindowDrawFrame},      {kEventClassWindow, kEventWindowDrawPart},
    {kEventClassWindow, kEventWindowPaint},
};

// The window object of the event's window: gApplication's GETWINDOW of its reference
// constant, kept in the frame's result slot while messages go to it.
qel::Value windowObject(vessa::CallbackFrame& frame, WindowRef window) {
    frame.slot(0) = windowObjectOf(frame.machine(), window);
    return frame.slot(0);
}

// Sends the window object message id with the arguments, in a reporting callback frame.
void sendToWindow(WindowRef window, uint16_t id, std::initializer_list<qel::Value> arguments = {}) {
    std::vector<qel::Value> row(arguments);
    runReportingErrors([&](vessa::CallbackFrame& frame) {
        qel::fqSend(frame.machine(), id, windowObject(frame, window), std::span<const qel::Value>(row));
    });
}

// A size question (80, 81, 82): dimensions := (width, height + 15) from the two messages,
// left as they were when either fails or answers other than an INTEGER.
void answerSize(WindowRef window, EventRef event, uint16_t widthMessage, uint16_t heightMessage) {
    runReportingErrors([&](vessa::CallbackFrame& frame) {
        qel::Machine* machine = frame.machine();
        qel::fqSendFor(machine, qel::kTagInteger, widthMessage, windowObject(frame, window));
        const auto width = static_cast<SInt16>(qel::integerOf(machine->accumulator));
        qel::fqSendFor(machine, qel::kTagInteger, heightMessage, frame.slot(0));
        const auto height = static_cast<SInt16>(qel::integerOf(machine->accumulator) + kStripHeight);
        const Point dimensions{height, width};
        SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof dimensions, &dimensions);
    });
}

// growing while a resize or zoom click runs in the standard handler.
class Growing {
  public:
    Growing() { runWindow().growing = true; }
    ~Growing() { runWindow().growing = false; }
    Growing(const Growing&) = delete;
    Growing& operator=(const Growing&) = delete;
};

// A content click: brings a floating player to the front, sets gMouseDown and has the
// window object track the click. When a message failed during the tracking, a quit asked
// meanwhile is carried out once the failure is reported.
void contentClick(WindowRef window, EventRef event) {
    if (runWindow().floating) {
        ProcessSerialNumber front, current{0, kCurrentProcess};
        Boolean same = false;
        if (GetFrontProcess(&front) == noErr && SameProcess(&front, &current, &same) == noErr && !same)
            SetFrontProcess(&current);
    }
    gMouseDown = true;
    runWindow().trackingFailed = false;
    Point where{};
    GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
    UInt32 clicks = 1;
    GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof clicks, nullptr, &clicks);
    sendToWindow(window, Q_TRACKMOUSE,
                 {qel::makeInteger(where.h), qel::makeInteger(where.v),
                  qel::makeInteger(static_cast<int32_t>(clicks))});
    if (!runWindow().trackingFailed) return;
    runWindow().trackingFailed = false;
    if (gQuitState != kNoQuit)
        runReportingErrors([](vessa::CallbackFrame& frame) { carryOutPendingQuit(frame.machine()); });
}

// Shaped mode's regions: 5 the caption, 32 and 33 the shape.
OSStatus answerRegion(EventRef event) {
    if (runWindow().displayFlag != -2) return eventNotHandledErr;
    WindowRegionCode code = 0;
    RgnHandle region = nullptr;
    GetEventParameter(event, kEventParamWindowRegionCode, typeWindowRegionCode, nullptr, sizeof code, nullptr,
                      &code);
    GetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, nullptr, sizeof region, nullptr, &region);
    if (region == nullptr) return paramErr;
    switch (code) {
    case kWindowDragRgn:
        CopyRgn(runWindow().caption, region);
        return noErr;
    case kWindowStructureRgn:
    case kWindowContentRgn:
        CopyRgn(runWindow().shape, region);
        return noErr;
    default:
        return errWindowRegionCodeInvalid;
    }
}

// Shaped mode's hit test, in the window port's coordinates: the caption drags, the rest is content.
OSStatus answerHitTest(WindowRef window, EventRef event) {
    if (runWindow().displayFlag != -2) return eventNotHandledErr;
    Point where{};
    GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
    where = portLocal(GetWindowPort(window), where);
    const WindowDefPartCode part = PtInRgn(where, runWindow().caption) ? wInDrag : wInContent;
    SetEventParameter(event, kEventParamWindowDefPart, typeWindowDefPartCode, sizeof part, &part);
    return noErr;
}

// The port's size, for a bounds change reported while growing.
void reportGrowth(WindowRef window) {
    Rect bounds;
    GetPortBounds(GetWindowPort(window), &bounds);
    sendToWindow(
        window, Q_ADJUST,
        {qel::makeInteger(bounds.right - bounds.left), qel::makeInteger(bounds.bottom - bounds.top)});
}

OSStatus handleWindowEvent(EventHandlerCallRef call, EventRef event, void* userData) {
    auto* window = static_cast<WindowRef>(userData);
    if (GetEventClass(event) != kEventClassWindow) return eventNotHandledErr;
    switch (GetEventKind(event)) {
    case kEventWindowDrawContent:
        sendToWindow(window, Q_UPDATE);
        return noErr;
    case kEventWindowActivated:
    case kEventWindowDeactivated:
        sendToWindow(window, Q_ACTIVATE, {qel::makeBoolean(GetEventKind(event) == kEventWindowActivated)});
        return noErr;
    case kEventWindowBoundsChanged:
        if (runWindow().growing) reportGrowth(window);
        return eventNotHandledErr;
    case kEventWindowClickDragRgn:
        CallNextEventHandler(call, event);
        return noErr;
    case kEventWindowClickResizeRgn:
    case kEventWindowClickZoomRgn: {
        Growing growing;
        CallNextEventHandler(call, event);
        return noErr;
    }
    case kEventWindowClickCloseRgn:
        SelectWindow(window);
        CallNextEventHandler(call, event);
        return noErr;
    case kEventWindowClose:
    case kEventWindowCloseAll:
        sendToWindow(window, Q_GOAWAY, {qel::makeBoolean(GetEventKind(event) == kEventWindowCloseAll)});
        return noErr;
    case kEventWindowGetIdealSize:
    case kEventWindowGetMaximumSize:
        answerSize(window, event, Q_GETMAXWIDTH, Q_GETMAXHEIGHT);
        return noErr;
    case kEventWindowGetMinimumSize:
        answerSize(window, event, Q_GETMINWIDTH, Q_GETMINHEIGHT);
        return noErr;
    case kEventWindowConstrain:
        return noErr;
    case kEventWindowHandleContentClick:
        contentClick(window, event);
        return noErr;
    case kEventWindowGetRegion:
        return answerRegion(event);
    case kEventWindowHitTest:
        return answerHitTest(window, event);
    default: // bounds changing, frame and part drawing, paint
        return eventNotHandledErr;
    }
}

} // namespace

EventHandlerRef installWindowEventHandler(WindowRef window) {
    EventHandlerRef handler = nullptr;
    if (InstallWindowEventHandler(window, NewEventHandlerUPP(handleWindowEvent),
                                  static_cast<UInt32>(std::size(kWindowEventKinds)), kWindowEventKinds,
                                  window, &handler) != noErr)
        return nullptr;
    return handler;
}

} // namespace player
