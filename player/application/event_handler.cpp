// The player's application event handler and its event-loop timer: menu commands by the
// command table, the quit command with its deferral while a click is tracked, activation,
// keys and mouse moves, and IDLE every 1/60 s.

#include <toolbox/keyboard.h>
#include <toolbox/menus.h>
#include <toolbox/script.h>

#include <iterator>

#include "host_stub.h"
#include "player_callbacks.h"
#include "player_handlers.h"
#include "player_state.h"
#include "qel/errors.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "services/key_strokes.h"

namespace player {

namespace {

// A menu command: its ID, the message that asks whether it can be carried out, and the
// message that carries it out (the quit command has its own handling).
struct CommandEntry {
    UInt32 commandID;
    uint16_t canMessage;
    uint16_t doMessage;
};

const CommandEntry kCommands[] = {
    {MakeFourCharCode("open"), Q_CANOPEN, Q_DOOPEN},
    {MakeFourCharCode("clos"), Q_CANCLOSE, Q_DOCLOSE},
    {MakeFourCharCode("abou"), Q_CANABOUT, Q_DOABOUT},
    {MakeFourCharCode("clea"), Q_CANCLEAR, Q_DOCLEAR},
    {MakeFourCharCode("copy"), Q_CANCOPY, Q_DOCOPY},
    {MakeFourCharCode("cut "), Q_CANCUT, Q_DOCUT},
    {MakeFourCharCode("prin"), Q_CANPRINT, Q_DOPRINT},
    {MakeFourCharCode("page"), Q_CANPAGESETUP, Q_DOPAGESETUP},
    {MakeFourCharCode("past"), Q_CANPASTE, Q_DOPASTE},
    {MakeFourCharCode("sall"), Q_CANSELECTALL, Q_DOSELECTALL},
    {MakeFourCharCode("quit"), Q_CANQUIT, 0},
    {MakeFourCharCode("undo"), Q_CANUNDO, Q_DOUNDO},
};
constexpr UInt32 kQuitCommand = MakeFourCharCode("quit");

// The dead key KeyTranslate keeps between key events.
UInt32 gState = 0;

const CommandEntry* findCommand(UInt32 commandID) {
    for (const CommandEntry& entry : kCommands)
        if (entry.commandID == commandID) return &entry;
    return nullptr;
}

// While a click is tracked the quit only waits (the tracking's end carries it out);
// otherwise a forced quit sends QUIT and any other DOQUIT.
void handleQuitCommand() {
    if (gQuitState != kQuitForced) gQuitState = kQuitAsked;
    if (gMouseDown) return;
    runReportingErrors([](vessa::CallbackFrame& frame) { carryOutPendingQuit(frame.machine()); });
}

OSStatus handleCommand(EventHandlerCallRef call, EventRef event) {
    const UInt32 kind = GetEventKind(event);
    if (kind != kEventCommandProcess && kind != kEventCommandUpdateStatus) return eventNotHandledErr;
    HICommand command;
    OSStatus status = GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr,
                                        sizeof command, nullptr, &command);
    if (status != noErr) return status;
    const CommandEntry* entry = findCommand(command.commandID);
    if (entry == nullptr) return CallNextEventHandler(call, event);
    if (kind == kEventCommandUpdateStatus) {
        runReportingErrors([&](vessa::CallbackFrame& frame) {
            // Anything but a BOOLEAN raises before the item is touched.
            qel::Value can = sendToApplication(frame.machine(), entry->canMessage);
            fqVerify(frame.machine(), qel::kTagBoolean);
            if (can.payload != 0)
                EnableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
            else
                DisableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
        });
        return noErr;
    }
    if (command.commandID == kQuitCommand) {
        handleQuitCommand();
        return noErr;
    }
    runReportingErrors(
        [&](vessa::CallbackFrame& frame) { sendToApplication(frame.machine(), entry->doMessage); });
    return noErr;
}

// Sends gApplication KEYDOWN with a Mac Roman byte as a CHARACTER: KeyTranslate's bytes
// are the US layout's Mac Roman, whatever the system encoding.
void sendKeyDown(qel::Machine* machine, UInt8 byte) {
    const char text = static_cast<char>(byte);
    fqFromScriptCharacter(machine, smRoman, &text, 1);
    sendToApplication(machine, Q_KEYDOWN, {machine->accumulator});
}

OSStatus handleKey(EventHandlerCallRef call, EventRef event) {
    const UInt32 kind = GetEventKind(event);
    if (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat) return eventNotHandledErr;
    if (gRunningModalWindow > 0) return CallNextEventHandler(call, event);
    const vessa::KeyStroke stroke = vessa::readKeyStroke(event, gState);
    // A Command-key shortcut is the menus' business.
    if (stroke.commandAlone) return noErr;
    runReportingErrors([&](vessa::CallbackFrame& frame) {
        qel::Machine* machine = frame.machine();
        // A dead key that did not combine comes first, on its own.
        if (stroke.deadKey != 0) sendKeyDown(machine, stroke.deadKey);
        if (stroke.character == 0) return;
        qel::fqSend(machine, Q_CHANGEKEYS, qel::fqFetch(machine, Q_GMODIFIERS));
        sendToApplication(machine, Q_SETNUMPAD, {qel::makeBoolean(stroke.keypad)});
        sendKeyDown(machine, stroke.character);
    });
    return noErr;
}

// Sends gApplication a message without arguments; the handler has done its part.
OSStatus sendPlain(uint16_t message) {
    runReportingErrors([&](vessa::CallbackFrame& frame) { sendToApplication(frame.machine(), message); });
    return noErr;
}

} // namespace

OSStatus cRunApplicationEventHandler(EventHandlerCallRef call, EventRef event, void*) {
    const EventClass eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassCommand) return handleCommand(call, event);
    if (eventClass == kEventClassApplication) {
        if (kind == kEventAppActivated) return sendPlain(Q_RESUME);
        if (kind == kEventAppDeactivated) return sendPlain(Q_SUSPEND);
        return eventNotHandledErr;
    }
    if (eventClass == kEventClassKeyboard) return handleKey(call, event);
    if (eventClass == kEventClassMouse && kind == kEventMouseMoved) return sendPlain(Q_TRACKCURSOR);
    return eventNotHandledErr;
}

// Also while callbacks are blocked or a modal window is open.
void cRunApplicationEventLoopTimer(EventLoopTimerRef, void*) {
    runReportingErrors([](vessa::CallbackFrame& frame) { sendToApplication(frame.machine(), Q_IDLE); });
}

void ResetKeyState() {
    gState = 0;
}

} // namespace player
