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

// Every parameter must have been read: the missed-keyword attribute is then not found.
void checkParameters(qel::Machine* machine, const AppleEvent* event) {
    DescType type = 0;
    AEKeyword missed = 0;
    Size size = 0;
    OSErr status =
        AEGetAttributePtr(event, keyMissedKeywordAttr, typeWildCard, &type, &missed, sizeof missed, &size);
    if (status == errAEDescNotFound) return;
    fqJump(machine, status == noErr ? OSErr{errAEEventNotHandled} : status);
}

// Sends gApplication message with the POSIX path of each file of the direct object, in
// list order.
void sendForEachFile(qel::Machine* machine, const AppleEvent* event, uint16_t message,
                     vessa::CallbackFrame& frame) {
    OwnedAEDesc list;
    vessa::checkStatus(machine, AEGetParamDesc(event, keyDirectObject, typeAEList, &list.desc));
    checkParameters(machine, event);
    long count = 0;
    vessa::checkStatus(machine, AECountItems(&list.desc, &count));
    for (long index = 1; index <= count; ++index) {
        FSRef file;
        AEKeyword keyword = 0;
        DescType type = 0;
        Size size = 0;
        vessa::checkStatus(
            machine, AEGetNthPtr(&list.desc, index, typeFSRef, &keyword, &type, &file, sizeof file, &size));
        std::string path;
        vessa::checkStatus(machine, toolbox::files::PathFromRef(file, path));
        fqFromCString(machine, path.c_str());
        frame.slot(0) = machine->accumulator;
        sendToApplication(machine, message, {frame.slot(0)});
    }
}

// One display of a display record ('dddr' and 'dddf').
struct DisplayRecord {
    Rect bounds{};
    SInt16 flags = 0;
};

DisplayRecord readDisplay(qel::Machine* machine, const AERecord* state) {
    DisplayRecord display;
    DescType type = 0;
    Size size = 0;
    vessa::checkStatus(machine, AEGetKeyPtr(state, keyDeviceRect, typeQDRectangle, &type, &display.bounds,
                                            sizeof display.bounds, &size));
    vessa::checkStatus(machine, AEGetKeyPtr(state, keyDeviceFlags, typeSInt16, &type, &display.flags,
                                            sizeof display.flags, &size));
    return display;
}

// The area of a display that windows use: the main screen's starts below the menu bar.
Rect usableArea(const DisplayRecord& display) {
    Rect bounds = display.bounds;
    if ((display.flags & kDeviceFlagMainScreen) != 0)
        bounds.top = static_cast<SInt16>(bounds.top + GetMBarHeight());
    return bounds;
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
    return runForAppleEvent([&](vessa::CallbackFrame& frame) { checkParameters(frame.machine(), event); });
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
        checkParameters(frame.machine(), event);
        sendToApplication(frame.machine(), Q_DOQUIT);
    });
}

// Keeps windows in place across a change of the screens made by someone else: each window
// on a screen that changed is mapped from its old area to its new one.
OSErr HandleAEDisplayUpdate(const AppleEvent* event, AppleEvent*, SRefCon) {
    return runForAppleEvent([&](vessa::CallbackFrame& frame) {
        qel::Machine* machine = frame.machine();
        OwnedAEDesc displays;
        vessa::checkStatus(machine, AEGetParamDesc(event, keyDisplayList, typeAEList, &displays.desc));
        long count = 0;
        vessa::checkStatus(machine, AECountItems(&displays.desc, &count));
        for (long index = 1; index <= count; ++index) {
            OwnedAEDesc change, before, after;
            AEKeyword keyword = 0;
            vessa::checkStatus(machine,
                               AEGetNthDesc(&displays.desc, index, typeWildCard, &keyword, &change.desc));
            vessa::checkStatus(machine, AEGetNthDesc(&change.desc, 1, typeWildCard, &keyword, &before.desc));
            vessa::checkStatus(machine, AEGetNthDesc(&change.desc, 2, typeWildCard, &keyword, &after.desc));
            const DisplayRecord old = readDisplay(machine, &before.desc);
            const DisplayRecord now = readDisplay(machine, &after.desc);
            // The player's own full-screen switch placed its window for the new screen already.
            if (takeOwnScreenChange(old.bounds, now.bounds)) continue;
            moveWindowsBetween(machine, usableArea(old), usableArea(now));
        }
    });
}

} // namespace player
