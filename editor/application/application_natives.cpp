// cUIApplication's natives: INITIALIZEDATA and TERMINATEDATA (the application event
// handler, the 1/60 s timer and the six Apple Event handlers), the event loop, the
// application's folder and its string lists.

#include <toolbox/carbon_events.h>
#include <toolbox/resources.h>

#include <iterator>
#include <string>

#include "application_handlers.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/module.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

bool gRunning = false;
EventHandlerUPP gApplicationEventHandlerUPP = nullptr;
EventHandlerRef gApplicationEventHandlerRef = nullptr;
EventLoopTimerUPP gApplicationEventLoopTimerUPP = nullptr;
EventLoopTimerRef gApplicationEventLoopTimerRef = nullptr;

// The six Apple Event handlers with their routine descriptors, in installation order.
struct AppleEventEntry {
    AEEventID id;
    AEEventHandlerProcPtr handler;
    AEEventHandlerUPP procedure;
};
AppleEventEntry gAppleEvents[] = {
    {MakeFourCharCode("ansr"), editor::HandleAEAnswer, nullptr},
    {kAEOpenApplication, editor::HandleAEOpenApplication, nullptr},
    {kAEOpenDocuments, editor::HandleAEOpenDocuments, nullptr},
    {kAEPrintDocuments, editor::HandleAEPrintDocuments, nullptr},
    {kAEQuitApplication, editor::HandleAEQuitApplication, nullptr},
    {kAEDisplayConfigurationNotice, editor::HandleAEDisplayUpdate, nullptr},
};

void removeHandlerAndTimer() {
    if (gApplicationEventHandlerRef != nullptr) {
        RemoveEventHandler(gApplicationEventHandlerRef);
        gApplicationEventHandlerRef = nullptr;
    }
    if (gApplicationEventLoopTimerRef != nullptr) {
        RemoveEventLoopTimer(gApplicationEventLoopTimerRef);
        gApplicationEventLoopTimerRef = nullptr;
    }
    if (gApplicationEventLoopTimerUPP != nullptr) {
        DisposeEventLoopTimerUPP(gApplicationEventLoopTimerUPP);
        gApplicationEventLoopTimerUPP = nullptr;
    }
}

// The path of the running code's module: for the host module, the application bundle's.
std::string modulePath(qel::Machine* machine) {
    char name[256];
    char path[2048];
    fqModuleInfo(machine, name, sizeof name, path, sizeof path);
    return path;
}

} // namespace

bool editor::IsRunning() {
    return gRunning;
}

void editor::RemoveApplicationHandlers() {
    removeHandlerAndTimer();
    for (AppleEventEntry& entry : gAppleEvents) {
        if (entry.procedure == nullptr) continue;
        AERemoveEventHandler(kCoreEventClass, entry.id, entry.procedure, false);
        DisposeAEEventHandlerUPP(entry.procedure);
        entry.procedure = nullptr;
    }
}

// INITIALIZEDATA: raises the code of the first step that fails; what was installed before
// it stays installed.
QEL_NATIVE(cUIApplicationInitializeData) {
    if (gApplicationEventHandlerUPP == nullptr)
        gApplicationEventHandlerUPP = NewEventHandlerUPP(editor::cUIApplicationEventHandler);
    if (gApplicationEventHandlerUPP == nullptr) fqJump(machine, qel::kOutOfMemory);
    vessa::checkStatus(machine, InstallApplicationEventHandler(
                                    gApplicationEventHandlerUPP, std::size(editor::kApplicationEventTypes),
                                    editor::kApplicationEventTypes, nullptr, &gApplicationEventHandlerRef));

    gApplicationEventLoopTimerUPP = NewEventLoopTimerUPP(editor::cUIApplicationEventLoopTimer);
    if (gApplicationEventLoopTimerUPP == nullptr) fqJump(machine, qel::kOutOfMemory);
    vessa::checkStatus(machine,
                       InstallEventLoopTimer(GetMainEventLoop(), 0, 1.0 / 60.0, gApplicationEventLoopTimerUPP,
                                             nullptr, &gApplicationEventLoopTimerRef));

    for (AppleEventEntry& entry : gAppleEvents) {
        if (entry.procedure != nullptr) {
            AERemoveEventHandler(kCoreEventClass, entry.id, entry.procedure, false);
            DisposeAEEventHandlerUPP(entry.procedure);
        }
        entry.procedure = NewAEEventHandlerUPP(entry.handler);
        if (entry.procedure == nullptr) fqJump(machine, qel::kOutOfMemory);
        vessa::checkStatus(machine,
                           AEInstallEventHandler(kCoreEventClass, entry.id, entry.procedure, nullptr, false));
    }
}

// TERMINATEDATA: the handler and the timer go; the Apple Event handlers stay.
QEL_NATIVE(cUIApplicationTerminateData) {
    removeHandlerAndTimer();
}

// RUN: the event loop, until QUIT leaves it.
QEL_NATIVE(cUIApplicationRun) {
    struct RunningFlag {
        RunningFlag() { gRunning = true; }
        // Also when a raise ends the loop.
        ~RunningFlag() { gRunning = false; }
    } running;
    RunApplicationEventLoop();
}

QEL_NATIVE(cUIApplicationQuit) {
    QuitApplicationEventLoop();
}

QEL_NATIVE(cUIApplicationIsRunning) {
    vessa::answerBoolean(machine, gRunning);
}

// GETAPPLICATIONPATH: the folder holding the application bundle, with its "/"; a path
// without "/" whole.
QEL_NATIVE(cUIApplicationGetApplicationPath) {
    std::string path = modulePath(machine);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.resize(slash + 1);
    fqFromSystemCString(machine, path.c_str());
    qel::fqAnswer(machine, machine->accumulator);
}

// GETSTRING(list ID): item 1 of that string list; empty when the list is missing.
QEL_NATIVE(cUIApplicationGetString) {
    const SInt16 list = vessa::coordinateArgument(machine, 1);
    unsigned char text[256] = {};
    GetIndString(std::span<unsigned char, 256>(text), list, 1);
    fqFromSystemPascalString(machine, text);
    qel::fqAnswer(machine, machine->accumulator);
}
