// The application's standard handler: a mouse press in the menu bar chooses from the menus,
// one elsewhere goes to the window under it (hit test 1003, then the click kind of the part
// hit; the secondary button's presses reach the content only), the quit command ends the loop, Apple
// Event notices go to the Apple Event Manager, and an update nobody handled is
// validated so that it does not come back.
#include "events/event_targets.h"
#include "events/input_state.h"

#include "windows/window_record.h"

#include <toolbox/carbon_events.h>
#include <toolbox/windows.h>

namespace toolbox::events {

namespace {

// Parameters a click event takes over from the mouse press.
constexpr EventParamName kClickParameters[] = {kEventParamMouseLocation, kEventParamKeyModifiers,
                                               kEventParamMouseButton, kEventParamClickCount,
                                               kEventParamMouseChord};

// Copies a parameter from one event to another when the first has it.
void CopyParameter(EventRef from, EventRef to, EventParamName name) {
    auto found = from->parameters.find(name);
    if (found != from->parameters.end()) to->parameters[name] = found->second;
}

// The window's own hit test (kEventWindowHitTest), else the frame's geometry.
WindowDefPartCode AskHitTest(WindowRef window, EventRef press, Point where) {
    EventHolder hitTest = MakeEvent(kEventClassWindow, kEventWindowHitTest);
    SetParameter(hitTest.get(), kEventParamDirectObject, typeWindowRef, window);
    CopyParameter(press, hitTest.get(), kEventParamMouseLocation);
    CopyParameter(press, hitTest.get(), kEventParamKeyModifiers);
    WindowDefPartCode part = wNoHit;
    if (SendToWindow(window, hitTest.get()) == noErr &&
        GetParameter(hitTest.get(), kEventParamWindowDefPart, typeWindowDefPartCode, part))
        return part;
    return toolbox::windows::HitTestFrame(window, where);
}

// The click kind for a hit-test part, or 0 for none.
UInt32 ClickKindOf(WindowDefPartCode part) {
    switch (part) {
    case wInContent:
        return kEventWindowClickContentRgn;
    case wInDrag:
        return kEventWindowClickDragRgn;
    case wInGrow:
        return kEventWindowClickResizeRgn;
    case wInGoAway:
        return kEventWindowClickCloseRgn;
    case wInZoomIn:
    case wInZoomOut:
        return kEventWindowClickZoomRgn;
    case wInCollapseBox:
        return kEventWindowClickCollapseRgn;
    default:
        return 0;
    }
}

// A press in a window: a press in the content of an inactive window only activates it
// (so that a click to bring a window forward does nothing else); other parts act at once.
// The secondary button acts on content only: the bar, the frame and its boxes track the
// primary button.
OSStatus RoutePress(EventRef press) {
    Point where;
    if (!GetParameter(press, kEventParamMouseLocation, typeQDPoint, where)) return eventNotHandledErr;
    bool secondary = !IsPrimaryPressOrRelease(press);
    WindowRef window = nullptr;
    if (FindWindow(where, &window) == inMenuBar)
        return secondary ? noErr : CarryOutMenuBarPress(press, where);
    if (window == nullptr) return eventNotHandledErr;
    WindowDefPartCode part = AskHitTest(window, press, where);
    if (secondary && part != wInContent) return noErr;
    bool floating = toolbox::windows::IsFloating(GetWindowClassOf(window));
    if (!floating && !IsWindowActive(window)) {
        SelectWindow(window);
        if (part == wInContent) return noErr;
    }
    UInt32 kind = ClickKindOf(part);
    if (kind == 0) return noErr;
    EventHolder click = MakeEvent(kEventClassWindow, kind);
    for (EventParamName name : kClickParameters)
        CopyParameter(press, click.get(), name);
    SetParameter(click.get(), kEventParamDirectObject, typeWindowRef, window);
    SetParameter(click.get(), kEventParamWindowDefPart, typeWindowDefPartCode, part);
    SendToWindow(window, click.get());
    return noErr;
}

// An update that no handler took: validate it, or it would come back at once.
OSStatus ValidateUnhandledUpdate(EventRef event) {
    WindowRef window = nullptr;
    if (!GetParameter(event, kEventParamDirectObject, typeWindowRef, window)) window = event->target;
    BeginUpdate(window);
    EndUpdate(window);
    return noErr;
}

} // namespace

OSStatus RunStandardApplicationHandler(EventHandlerCallRef, EventRef event) {
    switch (event->eventClass) {
    case kEventClassMouse:
        return event->kind == kEventMouseDown ? RoutePress(event) : eventNotHandledErr;
    case kEventClassCommand: {
        HICommand command;
        if (event->kind == kEventCommandProcess &&
            GetParameter(event, kEventParamDirectObject, typeHICommand, command) &&
            command.commandID == MakeFourCharCode("quit")) {
            QuitApplicationEventLoop();
            return noErr;
        }
        return eventNotHandledErr;
    }
    case kEventClassAppleEvent:
        return event->kind == kEventAppleEvent ? HandleAppleEventNotice(event) : eventNotHandledErr;
    case kEventClassWindow:
        return event->kind == kEventWindowUpdate ? ValidateUnhandledUpdate(event) : eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

} // namespace toolbox::events
