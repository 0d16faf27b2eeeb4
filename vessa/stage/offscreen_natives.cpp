// cRuntime's offscreen: making it, deleting it and reading its size.
//
// The offscreen is a 32-bit graphics world whose pixels stay locked for its whole life.
// It reaches qel as a POINTER holding a handle-table id of the graphics world kind, which
// the plug-ins share: deleting the world releases the id, so a second delete, or a stale
// OFFSCREEN kept after it, raises kRuntimeFailure instead of using a dead world.

#include <toolbox/gworld.h>
#include <toolbox/owned.h>
#include <toolbox/quickdraw.h>
#include <vessa/host_kinds.h>

#include <memory>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "stage/stage_objects.h"

using namespace vessa;

namespace {

// The port bounds of OFFSCREEN.
Rect offscreenBounds(qel::Machine* machine) {
    GWorldPtr world =
        stage::worldOf(machine, qel::fqGetField(machine, selfOf(machine), Q_OFFSCREEN)).get(machine);
    Rect bounds;
    GetPortBounds(world, &bounds);
    return bounds;
}

} // namespace

// CREATEOFFSCREEN(width, height): POINTER, a new world of (0, 0, width, height) from the
// low 16 bits of each, painted black, pixels locked. A QTNewGWorld status is raised as
// the code, -108 when the pixels cannot be locked; the current world is the one before,
// whether it succeeds or raises.
QEL_NATIVE(cRuntimeCreateOffscreen) {
    CGrafPtr savedWorld = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedWorld, &savedDevice);
    qel::fqProtect(
        machine,
        [&] {
            const Rect bounds{0, 0, coordinateArgument(machine, 2), coordinateArgument(machine, 1)};
            GWorldPtr made = nullptr;
            OSErr status = QTNewGWorld(&made, 0, &bounds, nullptr, GetMainDevice(), noNewDevice);
            OwnedGWorld world(made);
            if (status != noErr) fqJump(machine, status);
            if (!LockPixels(GetPortPixMap(world.get()))) fqJump(machine, memFullErr);
            SetGWorld(world.get(), nullptr);
            PaintRect(&bounds); // a new port paints in black
            SetGWorld(savedWorld, savedDevice);
            uint32_t id = fqRegisterHandle(machine, kGraphicsWorldKind, world.get());
            world.release(); // the POINTER names it now
            qel::fqAnswer(machine, qel::makeValue(qel::kTagPointer, id));
        },
        [&](int32_t code) {
            SetGWorld(savedWorld, savedDevice);
            fqJump(machine, code);
        });
}

// DELETEOFFSCREEN(offscreen): disposes of the world and releases its id.
QEL_NATIVE(cRuntimeDeleteOffscreen) {
    stage::HeldWorld world = stage::worldOf(machine, argumentAt(machine, 1));
    GWorldPtr dead = world.get(machine);
    fqReleaseHandle(machine, world.id, kGraphicsWorldKind);
    DisposeGWorld(dead);
}

// GETOFFSCREENWIDTH: INTEGER, right minus left of OFFSCREEN's port bounds.
QEL_NATIVE(cRuntimeGetOffscreenWidth) {
    const Rect bounds = offscreenBounds(machine);
    answerInteger(machine, bounds.right - bounds.left);
}

// GETOFFSCREENHEIGHT: INTEGER, bottom minus top of OFFSCREEN's port bounds.
QEL_NATIVE(cRuntimeGetOffscreenHeight) {
    const Rect bounds = offscreenBounds(machine);
    answerInteger(machine, bounds.bottom - bounds.top);
}
