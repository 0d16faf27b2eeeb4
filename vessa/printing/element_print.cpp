// cElement's PRINT: the element's pixels copied from the stage's offscreen onto the current
// page, fitted into the page's box without enlargement and centred.
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <optional>
#include <vessa/host_kinds.h>

#include "host_stub.h"
#include "native_support.h"
#include "printing/element_fit.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace vessa;

namespace {

// The stage: self's RUNTIME (read again after every send, which may move self).
qel::Value stageOf(qel::Machine* machine) {
    return qel::fqGetField(machine, selfOf(machine), Q_RUNTIME);
}

int32_t answerOf(qel::Machine* machine, uint16_t message) {
    return qel::fqSendFor(machine, qel::kTagInteger, message, selfOf(machine)).payload;
}

// Steps 2 to 7: the copy, with the page's port current.
void copyElement(qel::Machine* machine) {
    qel::Value offscreen = qel::fqSendFor(machine, qel::kTagPointer, Q_GETOFFSCREEN, stageOf(machine));
    if (offscreen.payload == 0) fqJump(machine, qel::kOutOfMemory);
    auto* world = static_cast<GWorldPtr>(fqLookupHandle(machine, offscreen.payload, kGraphicsWorldKind));
    auto x = static_cast<SInt16>(answerOf(machine, Q_GETRUNTIMEX));
    auto y = static_cast<SInt16>(answerOf(machine, Q_GETRUNTIMEY));
    auto width = static_cast<SInt16>(answerOf(machine, Q_GETRUNTIMEWIDTH));
    auto height = static_cast<SInt16>(answerOf(machine, Q_GETRUNTIMEHEIGHT));
    // The offscreen may have been disposed by those sends: look it up again.
    world = static_cast<GWorldPtr>(fqLookupHandle(machine, offscreen.payload, kGraphicsWorldKind));
    Rect element = rectangleAt(x, y, width, height), bounds, source;
    GetPortBounds(world, &bounds);
    SectRect(&element, &bounds, &source);
    const Rect box = rectangleArguments(machine, 2);
    std::optional<Rect> destination = printing::fitInBox(source, box);
    if (!destination) return;
    CGrafPtr page = nullptr;
    GetGWorld(&page, nullptr);
    if (page == nullptr) return;
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(page), &source, &*destination, srcCopy,
             nullptr);
}

} // namespace

// PRINT(page, left, top, width, height, context): the stage is put in its print state
// (PRINTSETUP) and back (PRINTCLEANUP) around the copy, also when the copy raises.
QEL_NATIVE(cElementPrint) {
    CGrafPtr pagePort = nullptr;
    GDHandle pageDevice = nullptr;
    GetGWorld(&pagePort, &pageDevice);
    qel::fqSend(machine, Q_PRINTSETUP, stageOf(machine), {selfOf(machine)});
    SetGWorld(pagePort, pageDevice);
    qel::fqProtect(
        machine, [&] { copyElement(machine); },
        [&](int32_t code) {
            SetGWorld(pagePort, pageDevice);
            qel::fqSend(machine, Q_PRINTCLEANUP, stageOf(machine), {selfOf(machine)});
            fqJump(machine, code);
        });
    SetGWorld(pagePort, pageDevice);
    qel::fqSend(machine, Q_PRINTCLEANUP, stageOf(machine), {selfOf(machine)});
    answerNone(machine);
}
