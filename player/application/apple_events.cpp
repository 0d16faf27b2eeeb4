// The player's Apple Event handlers: open application, open and print documents, quit and
// the display configuration notice. Each runs in a callback frame; a failing step raises
// its code, which the handler answers (player_callbacks.h).

#include <toolbox/display.h>
#include <toolbox/files.h>
#include <toolbox/owned.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <string>
#include <vector>

#include "appleevents/apple_event_reading.h"
#include "host_stub.h"
#include "native_support.h"
#include "player_callbacks.h"
#include "player_handlers.h"
#include "player_state.h"
#include "qel/errors.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace player {

namespace {

// Sends gApplication message with the POSIX path of each file of the direct object, in
// list order.
void sendForEachFile(qel::Machine* machine, const AppleEvent* event, uint16_t message,
                     vessa::CallbackFrame& frame) {
    vessa::forEachDocument(machine, event, [&](const FSRef&, const std::string& path) {
        fqFromCString(machine, path.c_str());
        frame.slot(0) = machine->accumulator;
        sendToApplication(machine, message, {frame.slot(0)});
    });
}

// Moves the windows that lay on display before onto after, keeping their place and size
// in proportion, and tells the player's window object the old and new sizes.
void moveWindowsBetween(qel::Machine* machine, const Rect& before, const Rect& after) {
    std::vector<WindowRef> windows;
    for (WindowRef window = GetWindowList(); window != nullptr; window = GetNextWindow(window))
        windows.push_back(window);
    for (WindowRef window : windows) {
        Rect structure{};
        if (GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr) continue;
        Rect content{static_cast<SInt16>(structure.top - gWindowAdjustment.top),
                     static_cast<SInt16>(structure.left - gWindowAdjustment.left),
                     static_cast<SInt16>(structure.bottom - gWindowAdjustment.bottom),
                     static_cast<SInt16>(structure.right - gWindowAdjustment.right)};
        Rect common{};
        if (!SectRect(&content, &before, &common)) continue;
        Rect mapped = content;
        MapRect(&mapped, &before, &after);
        MoveWindow(window, mapped.left, mapped.top, false);
        SizeWindow(window, static_cast<SInt16>(mapped.right - mapped.left),
                   static_cast<SInt16>(mapped.bottom - mapped.top), false);
        qel::Value windowObject = qel::fqGetField(machine, qel::fqFetch(machine, Q_GAPPLICATION), Q_WINDOW);
        qel::fqSend(
            machine, Q_ADJUST, windowObject,
            {qel::makeInteger(content.right - content.left), qel::makeInteger(content.bottom - content.top),
             qel::makeInteger(mapped.right - mapped.left), qel::makeInteger(mapped.bottom - mapped.top)});
    }
}

} // namespace

OSErr HandleAEOpenApplication(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent(
        [&](vessa::CallbackFrame& frame) { vessa::checkParameters(frame.machine(), event); });
}

OSErr HandleAEOpenDocuments(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent(
        [&](vessa::CallbackFrame& frame) { sendForEachFile(frame.machine(), event, Q_OPENFILE, frame); });
}

OSErr HandleAEPrintDocuments(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent(
        [&](vessa::CallbackFrame& frame) { sendForEachFile(frame.machine(), event, Q_PRINTFILE, frame); });
}

// The system asks to quit: no deferral, and the quit state stays as it is.
OSErr HandleAEQuitApplication(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent([&](vessa::CallbackFrame& frame) {
        vessa::checkParameters(frame.machine(), event);
        sendToApplication(frame.machine(), Q_DOQUIT);
    });
}

// Keeps windows in place across a change of the screens made by someone else: each window
// on a screen that changed is mapped from its old area to its new one.
OSErr HandleAEDisplayUpdate(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent([&](vessa::CallbackFrame& frame) {
        vessa::forEachDisplayChange(frame.machine(), event, [&](const vessa::DisplayChange& change) {
            // The player's own full-screen switch placed its window for the new screen already.
            if (takeOwnScreenChange(change.before.bounds, change.after.bounds)) return;
            moveWindowsBetween(frame.machine(), vessa::usableArea(change.before),
                               vessa::usableArea(change.after));
        });
    });
}

} // namespace player
