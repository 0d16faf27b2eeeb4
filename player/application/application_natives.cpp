// cRunApplication's natives for its counters, the quit state, the event loop, the About
// box, the error alert and the module's path. The open dialog, the project search, the
// set-up of handlers and menus and the cursor tracking have files of their own.

#include <toolbox/carbon_events.h>
#include <toolbox/display.h>

#include <cstdio>

#include "errors/error_texts.h"
#include "host_stub.h"
#include "native_support.h"
#include "player_state.h"
#include "qel/module.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "splash/splash.h"

namespace {

// Hands the quit command to the application's handler, which runs at once and finds the
// quit state the caller set just before.
void processQuitCommand() {
    HICommand command;
    command.commandID = MakeFourCharCode("quit");
    ProcessHICommand(&command);
}

void sendToSelf(qel::Machine* machine, uint16_t id) {
    qel::fqSend(machine, id, vessa::selfOf(machine));
}

} // namespace

QEL_NATIVE(cRunApplicationAfterBlockingCallBacks) {
    --player::gRunningBlockCallBacks;
}

QEL_NATIVE(cRunApplicationBeforeBlockingCallBacks) {
    ++player::gRunningBlockCallBacks;
}

QEL_NATIVE(cRunApplicationAfterClosingModalWindow) {
    --player::gRunningModalWindow;
}

QEL_NATIVE(cRunApplicationBeforeOpeningModalWindow) {
    ++player::gRunningModalWindow;
}

QEL_NATIVE(cRunApplicationCancelQuit) {
    player::gQuitState = player::kNoQuit;
}

// DOABOUT: the splash as a modal About box, between the modal window messages.
QEL_NATIVE(cRunApplicationDoAbout) {
    sendToSelf(machine, Q_BEFOREOPENINGMODALWINDOW);
    vessa::splash::DoSplash();
    sendToSelf(machine, Q_AFTERCLOSINGMODALWINDOW);
}

QEL_NATIVE(cRunApplicationForceQuit) {
    player::gQuitState = player::kQuitForced;
    processQuitCommand();
}

// GETPATH: STRING, the path the kernel keeps for the running code's module.
QEL_NATIVE(cRunApplicationGetPath) {
    char name[256];
    char path[2048];
    fqModuleInfo(machine, name, sizeof name, path, sizeof path);
    fqFromCString(machine, path);
    qel::fqAnswer(machine, machine->accumulator);
}

QEL_NATIVE(cRunApplicationIsRunning) {
    vessa::answerBoolean(machine, player::gRunning);
}

QEL_NATIVE(cRunApplicationQuitData) {
    QuitApplicationEventLoop();
}

// REPORTERROR(code): the code's text in a stop alert; headless, where no one sees the
// alert, the text also goes to standard error as the player's other failures do.
QEL_NATIVE(cRunApplicationReportError) {
    const int32_t code = vessa::integerArgument(machine, 1);
    if (code != 0 && toolbox::display::CurrentBackend() == toolbox::display::BackendKind::Headless) {
        char text[512];
        vessa::GetErrorString(code, text, sizeof text);
        std::fprintf(stderr, "player: %s [%d]\n", text, code);
    }
    vessa::ReportError(code);
}

// RUN: the event loop, until QUITDATA leaves it.
QEL_NATIVE(cRunApplicationRun) {
    struct RunningFlag {
        RunningFlag() { player::gRunning = true; }
        // Also when a raise ends the loop.
        ~RunningFlag() { player::gRunning = false; }
    } running;
    RunApplicationEventLoop();
}

QEL_NATIVE(cRunApplicationSendQuit) {
    player::gQuitState = player::kQuitAsked;
    processQuitCommand();
}

QEL_NATIVE(cRunApplicationSetApplicationName) {}

QEL_NATIVE(cRunApplicationShowMenuBar) {}
