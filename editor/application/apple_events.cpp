// The authoring program's Apple Event handlers: answer, open application, open and print
// documents, quit and the display configuration notice. Each runs in a callback frame; a
// failing step raises its code, which the handler answers (callback_scope.h).

#include <toolbox/processes.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <string>
#include <vector>

#include "../shared/editor_state.h"
#include "appleevents/apple_event_reading.h"
#include "application_handlers.h"
#include "callback_scope.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/module.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace editor {

namespace {

using vessa::runForAppleEvent;
using vessa::sendToApplication;

// Sends gApplication message with the POSIX path of each document, in list order; after
// each, the file dialogs start beside that document.
void sendForEachDocument(vessa::CallbackFrame& frame, const AppleEvent* event, uint16_t message) {
    qel::Machine* machine = frame.machine();
    vessa::forEachDocument(machine, event, [&](const FSRef& file, const std::string& path) {
        fqFromCString(machine, path.c_str());
        frame.slot(0) = machine->accumulator;
        sendToApplication(machine, message, {frame.slot(0)});
        vessa::checkStatus(machine, ChangeLocation(file));
    });
}

// Moves every window whose structure meets before onto after, in proportion, and tells
// its window object the old and new structure sizes (ADJUST through the window list).
void moveWindowsBetween(qel::Machine* machine, const Rect& before, const Rect& after) {
    std::vector<WindowRef> windows;
    for (WindowRef window = GetWindowList(); window != nullptr; window = GetNextWindow(window))
        windows.push_back(window);
    for (WindowRef window : windows) {
        Rect structure{};
        if (GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr) continue;
        Rect common{};
        if (!SectRect(&structure, &before, &common)) continue;
        Rect mapped = structure;
        MapRect(&mapped, &before, &after);
        vessa::checkStatus(machine, SetWindowBounds(window, kWindowStructureRgn, &mapped));
        const auto reference = static_cast<int32_t>(reinterpret_cast<intptr_t>(GetWRefCon(window)));
        fqFromMessage(machine, Q_ADJUST);
        const qel::Value adjust = machine->accumulator;
        qel::fqSend(machine, Q_DISPATCHWINDOW, qel::fqFetch(machine, Q_GUIWINDOWLIST),
                    {qel::makeInteger(reference), adjust, qel::makeInteger(structure.right - structure.left),
                     qel::makeInteger(structure.bottom - structure.top),
                     qel::makeInteger(mapped.right - mapped.left),
                     qel::makeInteger(mapped.bottom - mapped.top)});
    }
}

} // namespace

// Another program answered: the program comes to the front, or when it is there already,
// the application resumes.
OSErr HandleAEAnswer(const AppleEvent*, AppleEvent*, SRefCon) {
    return runForAppleEvent([&](vessa::CallbackFrame& frame) {
        ProcessSerialNumber current{}, front{};
        Boolean same = false;
        vessa::checkStatus(frame.machine(), GetCurrentProcess(&current));
        vessa::checkStatus(frame.machine(), GetFrontProcess(&front));
        vessa::checkStatus(frame.machine(), SameProcess(&current, &front, &same));
        if (same)
            sendToApplication(frame.machine(), Q_RESUME);
        else
            vessa::checkStatus(frame.machine(), SetFrontProcess(&current));
    });
}

OSErr HandleAEOpenApplication(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent(
        [&](vessa::CallbackFrame& frame) { vessa::checkParameters(frame.machine(), event); });
}

OSErr HandleAEOpenDocuments(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent(
        [&](vessa::CallbackFrame& frame) { sendForEachDocument(frame, event, Q_OPENFILE); });
}

OSErr HandleAEPrintDocuments(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent(
        [&](vessa::CallbackFrame& frame) { sendForEachDocument(frame, event, Q_PRINTFILE); });
}

// The qel side decides whether and when to quit.
OSErr HandleAEQuitApplication(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent([&](vessa::CallbackFrame& frame) {
        vessa::checkParameters(frame.machine(), event);
        sendToApplication(frame.machine(), Q_DOQUIT);
    });
}

// Keeps windows in place across a change of the screens: each window on a display that
// changed is mapped from the display's old usable area to its new one.
OSErr HandleAEDisplayUpdate(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent([&](vessa::CallbackFrame& frame) {
        vessa::forEachDisplayChange(frame.machine(), event, [&](const vessa::DisplayChange& change) {
            moveWindowsBetween(frame.machine(), vessa::usableArea(change.before),
                               vessa::usableArea(change.after));
        });
    });
}

} // namespace editor
