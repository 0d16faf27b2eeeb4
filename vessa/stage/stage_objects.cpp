// The host objects of a stage (see stage_objects.h).
#include "stage/stage_objects.h"

#include <toolbox/quickdraw.h>
#include <vessa/host_kinds.h>

#include "host_stub.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/sends.h"

namespace vessa::stage {

namespace {

// The id a value of tag carries; kRuntimeFailure for any other tag.
uint32_t idOf(qel::Machine* machine, qel::Value value, int32_t tag) {
    // The tag is tested before the payload is read as an id; whether that id is live and of the
    // right kind is left to the look-up.
    if (value.tag != tag) fqJump(machine, qel::kRuntimeFailure);
    return value.payload;
}

} // namespace

GWorldPtr HeldWorld::get(qel::Machine* machine) const {
    // The cast relies on the kind passed here: an id registered for a window or a region must not
    // come back as a world.
    return static_cast<GWorldPtr>(fqLookupHandle(machine, id, kGraphicsWorldKind));
}

WindowRef HeldWindow::get(qel::Machine* machine) const {
    return static_cast<WindowRef>(fqLookupHandle(machine, id, kWindowKind));
}

CGrafPtr HeldWindow::port(qel::Machine* machine) const {
    CGrafPtr port = GetWindowPort(get(machine));
    if (port == nullptr) fqJump(machine, qel::kRuntimeFailure);
    return port;
}

RgnHandle HeldRegion::get(qel::Machine* machine) const {
    return static_cast<RgnHandle>(fqLookupHandle(machine, id, kRegionKind));
}

HeldWorld worldOf(qel::Machine* machine, qel::Value pointer) {
    HeldWorld world{idOf(machine, pointer, qel::kTagPointer)};
    // The result is dropped on purpose: the call is made so that a bad id raises here, before the
    // caller starts work.
    world.get(machine);
    return world;
}

HeldWindow windowOf(qel::Machine* machine, qel::Value pointer) {
    HeldWindow window{idOf(machine, pointer, qel::kTagPointer)};
    // Asking for the port checks the window as well, and also refuses one that has no port.
    window.port(machine);
    return window;
}

HeldRegion regionOf(qel::Machine* machine, qel::Value region) {
    // The id is read from DATA once; a later change to that field does not reach the held region.
    HeldRegion held{idOf(machine, qel::fqGetField(machine, region, Q_DATA), qel::kTagHandle)};
    held.get(machine);
    return held;
}

void copyToWindow(GWorldPtr offscreen, CGrafPtr port, const Rect& rect, RgnHandle mask) {
    // Source and destination use the same rectangle, so pixels are copied unscaled.
    CopyBits(GetPortBitMapForCopyBits(offscreen), GetPortBitMapForCopyBits(port), &rect, &rect, srcCopy,
             mask);
}

} // namespace vessa::stage
