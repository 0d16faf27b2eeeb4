// The region a cRegion owns, as its natives reach it (see region_objects.h).
#include "regions/region_objects.h"

#include <vessa/host_kinds.h>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/sends.h"

namespace vessa::regions {

OwnedRegion newRegion(qel::Machine* machine) {
    OwnedRegion region(NewRgn());
    if (region == nullptr) fqJump(machine, qel::kOutOfMemory);
    return region;
}

RgnHandle regionOf(qel::Machine* machine, qel::Value object) {
    qel::Value data = qel::fqGetField(machine, object, Q_DATA);
    if (data.tag != qel::kTagHandle) fqJump(machine, qel::kRuntimeFailure);
    return static_cast<RgnHandle>(fqLookupHandle(machine, data.payload, kRegionKind));
}

RgnHandle selfRegion(qel::Machine* machine) {
    return regionOf(machine, selfOf(machine));
}

RgnHandle argumentRegion(qel::Machine* machine, int n) {
    return regionOf(machine, argumentAt(machine, n));
}

void storeNewRegion(qel::Machine* machine, OwnedRegion region) {
    storeHandleField(machine, Q_DATA, kRegionKind, region.get());
    region.release(); // the object owns it now
}

void resetCoordinates(qel::Machine* machine) {
    qel::fqPutField(machine, selfOf(machine), Q_COORDINATES, gqVoid);
}

RecordingPort::RecordingPort(qel::Machine* machine) {
    if (CurrentPort() != nullptr) return;
    const Rect bounds{0, 0, 1, 1};
    if (NewGWorld(&scratch, 32, &bounds, nullptr, nullptr, 0) != noErr || scratch == nullptr)
        fqJump(machine, qel::kOutOfMemory);
    SetGWorld(scratch, nullptr);
}

RecordingPort::~RecordingPort() {
    // Disposing of the current world leaves no port current, as before the scope.
    if (scratch != nullptr) DisposeGWorld(scratch);
}

} // namespace vessa::regions
