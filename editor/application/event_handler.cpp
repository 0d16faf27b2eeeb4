// The authoring program's application event handler and its event-loop timer: menu
// commands to the menu bar's item table, keys to the focus object, mouse moves to the
// cursor poll, the wheel to the window under it, activation, progress events, and the
// idle time every 1/60 s.

#include <toolbox/keyboard.h>
#include <toolbox/menus.h>
#include <toolbox/script.h>
#include <toolbox/windows.h>

#include <optional>

#include "../menus/command_table.h"
#include "../menus/menu_handles.h"
#include "../shared/editor_state.h"
#include "application_handlers.h"
#include "callback_scope.h"
#include "host_stub.h"
#include "qel/errors.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "services/key_strokes.h"

namespace editor {

namespace {

using vessa::runReportingErrors;
using vessa::sendToApplication;

// The dead key KeyTranslate keeps between key events.
UInt32 gState = 0;

qel::Value sendTo(qel::Machine* machine, uint16_t receiver, uint16_t message,
                  std::initializer_list<qel::Value> arguments = {}) {
    return qel::fqSend(machine, message, qel::fqFetch(machine, receiver), arguments);
}

// The menu bar's item count (COUNT of gUIMenuBar, which must answer an INTEGER).
int32_t menuBarCount(qel::Machine* machine) {
    sendTo(machine, Q_GUIMENUBAR, Q_COUNT);
    fqVerify(machine, qel::kTagInteger);
    return qel::integerOf(machine->accumulator);
}

// A command: POSTITEM or UPDATEITEM of its item, or passed on when it has no item. While a
// control tracks a click, every command is passed on untouched.
OSStatus handleCommand(EventHandlerCallRef call, EventRef event) {
    const UInt32 kind = GetEventKind(event);
    if (kind != kEventCommandProcess && kind != kEventCommandUpdateStatus) return eventNotHandledErr;
    if (gMouseControl != nullptr) return CallNextEventHandler(call, event);
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                      &command);
    std::optional<int32_t> item;
    bool passOn = false;
    runReportingErrors([&](vessa::CallbackFrame& frame) {
        qel::Machine* machine = frame.machine();
        item = itemOf(command.commandID, [&] { return menuBarCount(machine); });
        if (!item) {
            passOn = true;
            return;
        }
        if (kind == kEventCommandProcess) {
            sendTo(machine, Q_GUIMENUBAR, Q_POSTITEM, {qel::makeInteger(*item)});
        } else {
            const qel::Value menu = menuHandle(machine, command.menu.menuRef);
            sendTo(machine, Q_GUIMENUBAR, Q_UPDATEITEM,
                   {qel::makeInteger(*item), menu, qel::makeInteger(command.menu.menuItemIndex)});
        }
    });
    return passOn ? CallNextEventHandler(call, event) : OSStatus{noErr};
}

// KEYDOWN of a Mac Roman byte (KeyTranslate's bytes are the US layout's Mac Roman,
// whatever the system encoding), as a CHARACTER, to the focus object.
void sendKeyDown(qel::Machine* machine, UInt8 byte) {
    const qel::Value focus = sendToApplication(machine, Q_GETFOCUS);
    qel::Value* slot = &machine->frame->slots[qel::kSlotResult];
    *slot = focus;
    const char text = static_cast<char>(byte);
    fqFromScriptCharacter(machine, smRoman, &text, 1);
    qel::fqSend(machine, Q_KEYDOWN, *slot, {machine->accumulator});
}

OSStatus handleKey(EventHandlerCallRef call, EventRef event) {
    const UInt32 kind = GetEventKind(event);
    if (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat) return eventNotHandledErr;
    if (gRunningModalWindow != 0) return CallNextEventHandler(call, event);
    const vessa::KeyStroke stroke = vessa::readKeyStroke(event, gState);
    // A Command-key shortcut is the menus' business.
    if (stroke.commandAlone) return noErr;
    runReportingErrors([&](vessa::CallbackFrame& frame) {
        qel::Machine* machine = frame.machine();
        // A dead key that did not combine comes first, on its own.
        if (stroke.deadKey != 0) sendKeyDown(machine, stroke.deadKey);
        if (stroke.character == 0) return;
        sendTo(machine, Q_GMODIFIERS, Q_CHANGEKEYS);
        sendToApplication(machine, Q_SETNUMPAD, {qel::makeBoolean(stroke.keypad)});
        sendKeyDown(machine, stroke.character);
        sendTo(machine, Q_GUIMENUBAR, Q_INVALIDATE);
        sendTo(machine, Q_GUIMENUBAR, Q_UPDATE);
    });
    return noErr;
}

// The wheel over one of the program's windows (reference number 1 and up): SCROLLWHEEL
// with the delta to that window. A horizontal wheel sends nothing.
OSStatus handleWheel(EventRef event) {
    UInt16 axis = kEventMouseWheelAxisY;
    GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof axis, nullptr,
                      &axis);
    if (axis == kEventMouseWheelAxisX) return noErr;
    WindowRef window = nullptr;
    if (GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr,
                          &window) != noErr ||
        window == nullptr)
        return noErr;
    SInt32 delta = 0;
    GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr, &delta);
    const auto reference = static_cast<SInt16>(reinterpret_cast<intptr_t>(GetWRefCon(window)));
    if (reference < 1) return noErr;
    runReportingErrors([&](vessa::CallbackFrame& frame) {
        qel::Machine* machine = frame.machine();
        fqFromMessage(machine, Q_SCROLLWHEEL);
        const qel::Value message = machine->accumulator;
        sendTo(machine, Q_GUIWINDOWLIST, Q_DISPATCHWINDOW,
               {qel::makeInteger(reference), message, qel::makeInteger(delta)});
    });
    return noErr;
}

// Sends a message without arguments to a global; the handler has done its part.
OSStatus sendPlain(uint16_t receiver, uint16_t message) {
    runReportingErrors([&](vessa::CallbackFrame& frame) { sendTo(frame.machine(), receiver, message); });
    return noErr;
}

} // namespace

OSStatus cUIApplicationEventHandler(EventHandlerCallRef call, EventRef event, void*) {
    const EventClass eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassCommand) return handleCommand(call, event);
    if (eventClass == kEventClassKeyboard) return handleKey(call, event);
    if (eventClass == kEventClassMouse) {
        if (kind == kEventMouseMoved) return sendPlain(Q_GUIWINDOWLIST, Q_POLLCURSOR);
        if (kind == kEventMouseWheelMoved) return handleWheel(event);
        return eventNotHandledErr;
    }
    if (eventClass == kEventClassApplication) {
        if (kind == kEventAppActivated) return sendPlain(Q_GAPPLICATION, Q_RESUME);
        if (kind == kEventAppDeactivated) return sendPlain(Q_GAPPLICATION, Q_SUSPEND);
        return eventNotHandledErr;
    }
    // The progress window takes these over once it exists; until then they are handled.
    if (eventClass == kProgressEventClass) return noErr;
    return eventNotHandledErr;
}

// A drag in progress only feeds its tracking handler; while callbacks are blocked nothing
// is sent.
void cUIApplicationEventLoopTimer(EventLoopTimerRef, void*) {
    runReportingErrors([](vessa::CallbackFrame& frame) {
        qel::Machine* machine = frame.machine();
        if (gDragReference != nullptr) {
            if (gDragTrackingHandlerUPP != nullptr)
                gDragTrackingHandlerUPP(kDragTrackingInWindow, gDragWindow, nullptr, gDragReference);
            return;
        }
        if (gRunningBlockCallBacks != 0) return;
        sendTo(machine, Q_GUIWINDOWLIST, Q_POLLCURSOR);
        sendToApplication(machine, Q_IDLE);
        sendToApplication(machine, Q_POLL);
    });
}

void ResetKeyState() {
    gState = 0;
}

} // namespace editor
