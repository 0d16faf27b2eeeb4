// The region a cRegion owns, as its natives reach it.
//
// A cRegion's DATA is a HANDLE whose payload is a handle-table id of kind
// vessa::kRegionKind (host_kinds.h) for a toolbox region. Every reader verifies the tag
// and the id, so NONE, a stale id or an id of another kind raises kRuntimeFailure
// instead of touching memory. A region put into DATA belongs to the object until
// TERMINATEDATA; a native that makes one holds it in an OwnedRegion until the field has
// it, so a raise on the way never leaks it.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/owned.h>
#include <toolbox/regions.h>

#include <memory>

#include "qel/machine.h"
#include "qel/value.h"

namespace vessa::regions {

// A new empty region; raises kOutOfMemory (12) when none can be made.
OwnedRegion newRegion(qel::Machine* machine);

// The region in object's DATA.
RgnHandle regionOf(qel::Machine* machine, qel::Value object);
// The region of self.
RgnHandle selfRegion(qel::Machine* machine);
// The region of the cRegion in argument n.
RgnHandle argumentRegion(qel::Machine* machine, int n);

// Gives self the region: registers it and stores its id in DATA, overwriting the id there
// without disposing of that region (a copy of the object may share it). On a raise the
// region is disposed of and the raise goes on.
void storeNewRegion(qel::Machine* machine, OwnedRegion region);
// self's COORDINATES := NONE: the integer form no longer matches the region.
void resetCoordinates(qel::Machine* machine);

// The port that region recording (OpenRgn ... CloseRgn) runs on for this scope: the
// current port, or, when none is current, a private 1-by-1 world made current until the
// scope ends, so that a recording never silently yields an empty region.
class RecordingPort {
  public:
    // Raises kOutOfMemory when a needed scratch world cannot be made.
    explicit RecordingPort(qel::Machine* machine);
    ~RecordingPort();
    RecordingPort(const RecordingPort&) = delete;
    RecordingPort& operator=(const RecordingPort&) = delete;

  private:
    GWorldPtr scratch = nullptr; // the private world, or null when a port was current
};

} // namespace vessa::regions
