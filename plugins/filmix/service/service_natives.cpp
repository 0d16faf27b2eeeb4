// The service object's natives: QuickTime entered and left for the plug-in, the stage's
// ports mirrored for QuickTime elements, and offscreen graphics worlds made, deleted and
// saved.

#include <toolbox/gestalt.h>
#include <toolbox/movies.h>
#include <toolbox/quickdraw.h>
#include <vessa/host_kinds.h>

#include "native_support.h"
#include "network/network_settings.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "service/file_routines.h"
#include "service/world_scope.h"

using namespace vessa;

namespace {

// 1 once INITIALIZE entered the Movie Toolbox; never cleared.
unsigned char gMoviesFlag = 0;
// The QuickTime version Gestalt reported to INITIALIZE (nothing reads it).
SInt32 gQuickTimeVersion = 0;

// The graphics world behind a POINTER (a stale, forged or wrong-kind id raises).
GWorldPtr WorldOf(qel::Machine* machine, qel::Value pointer) {
    return static_cast<GWorldPtr>(fqLookupHandle(machine, pointer.payload, kGraphicsWorldKind));
}

} // namespace

// INITIALIZE: enters the Movie Toolbox (its failure is raised), notes QuickTime's version
// and starts the network scheme (as oQTScheme's INITIALIZEDATA does). A failure leaves the
// Movie Toolbox only when this call entered it: an earlier, good INITIALIZE keeps its entry
// (and TERMINATE leaves that one).
QEL_NATIVE(cQTStuffInitialize) {
    bool entered = false;
    qel::fqProtect(
        machine,
        [&] {
            if (OSErr status = EnterMovies(); status != noErr) fqJump(machine, status);
            entered = true;
            gMoviesFlag = 1;
            Gestalt(gestaltQuickTimeVersion, &gQuickTimeVersion);
            filmix::network::StartNetworkScheme();
        },
        [&](int32_t code) {
            if (entered) ExitMovies();
            fqJump(machine, code);
        });
}

// TERMINATE: stops the network scheme (as oQTScheme's TERMINATEDATA does) and leaves the
// Movie Toolbox when INITIALIZE entered it.
QEL_NATIVE(cQTStuffTerminate) {
    filmix::network::StopNetworkScheme();
    if (gMoviesFlag) ExitMovies();
}

// INITIALIZERUNTIME(stage): the stage's QTOFFSCREEN := OFFSCREEN, QTONSCREEN := ONSCREEN, the
// values copied as they are; the ONSCREEN value stays in the result slot.
QEL_NATIVE(cQTStuffInitializeRuntime) {
    qel::Value offscreen = qel::fqGetField(machine, argumentAt(machine, 1), Q_OFFSCREEN);
    qel::fqPutField(machine, argumentAt(machine, 1), Q_QTOFFSCREEN, offscreen);
    qel::Value onscreen = qel::fqGetField(machine, argumentAt(machine, 1), Q_ONSCREEN);
    qel::fqAnswer(machine, onscreen);
    qel::fqPutField(machine, argumentAt(machine, 1), Q_QTONSCREEN, onscreen);
}

// TERMINATERUNTIME(stage): the stage's QTOFFSCREEN and QTONSCREEN := NONE.
QEL_NATIVE(cQTStuffTerminateRuntime) {
    qel::fqPutField(machine, argumentAt(machine, 1), Q_QTOFFSCREEN, gqVoid);
    qel::fqPutField(machine, argumentAt(machine, 1), Q_QTONSCREEN, gqVoid);
}

// CREATEOFFSCREEN(width, height): a POINTER to a new world of the main device's format,
// (0, 0, width, height) in 16-bit coordinates, painted black; its pixels stay locked.
QEL_NATIVE(cQTStuffCreateOffscreen) {
    const Rect bounds{0, 0, coordinateArgument(machine, 2), coordinateArgument(machine, 1)};
    SavedGWorld saved;
    GWorldPtr made = nullptr;
    if (OSErr status = QTNewGWorld(&made, 0, &bounds, nullptr, GetMainDevice(), noNewDevice); status != noErr)
        fqJump(machine, status);
    OwnedGWorld world(made);
    if (!LockPixels(GetGWorldPixMap(world.get()))) fqJump(machine, memFullErr);
    SetGWorld(world.get(), nullptr);
    PaintRect(&bounds);
    const uint32_t id = fqRegisterHandle(machine, kGraphicsWorldKind, world.get());
    world.release(); // the qel object that keeps the POINTER owns it now
    qel::fqAnswer(machine, qel::makeValue(qel::kTagPointer, id));
}

// DELETEOFFSCREEN(world): disposes of the world; a null POINTER is let be.
QEL_NATIVE(cQTStuffDeleteOffscreen) {
    const qel::Value pointer = qel::fqArgument(machine, 1, qel::kTagPointer);
    answerNone(machine);
    if (pointer.payload == 0) return;
    GWorldPtr world = WorldOf(machine, pointer);
    fqReleaseHandle(machine, pointer.payload, kGraphicsWorldKind);
    DisposeGWorld(world);
}

// SAVEOFFSCREEN(world, path, format, left, top, width, height): writes the rectangle, cut to
// the world's bounds (nothing left: paramErr), to the file at path in the format's
// compressor. A null world raises 12 before anything else; a missing folder -37.
QEL_NATIVE(cQTStuffSaveOffscreen) {
    const qel::Value pointer = qel::fqArgument(machine, 1, qel::kTagPointer);
    if (pointer.payload == 0) fqJump(machine, qel::kOutOfMemory);
    GWorldPtr world = WorldOf(machine, pointer);
    answerNone(machine);
    FSSpec location;
    if (OSErr status = filmix::TargetFileLocation(machine, 2, &location); status != noErr)
        fqJump(machine, status);
    const int32_t format = qel::integerOf(qel::fqArgument(machine, 3, qel::kTagInteger));
    const Rect asked = rectangleArguments(machine, 4);
    Rect rect;
    if (!SectRect(&asked, &world->portRect, &rect)) fqJump(machine, paramErr);
    filmix::GWorldToFile(machine, world, filmix::CompressorForFormat(format), &location, &rect);
}
