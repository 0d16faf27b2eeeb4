// The host objects a stage works with, as its natives and the region transitions reach
// them: the offscreen graphics world, the window and the regions.
//
// Each travels in qel as a handle-table id (POINTER for the world and the window, a
// cRegion's HANDLE DATA for a region) of its kind in <vessa/host_kinds.h>. A native holds
// the id, not the object, across sends into qel and looks it up again where it uses it:
// the qel code may have released the object meanwhile (DELETEOFFSCREEN, TERMINATEDATA),
// and then the look-up raises kRuntimeFailure instead of touching freed memory.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/regions.h>
#include <toolbox/windows.h>

#include <cstdint>

#include "qel/machine.h"
#include "qel/value.h"

namespace vessa::stage {

// An offscreen world made by CREATEOFFSCREEN.
struct HeldWorld {
    uint32_t id = 0;
    GWorldPtr get(qel::Machine* machine) const;
};
// The window that shows a stage; its port is what the natives draw into.
struct HeldWindow {
    uint32_t id = 0;
    WindowRef get(qel::Machine* machine) const;
    // The window's port; kRuntimeFailure when the window itself is no longer live.
    CGrafPtr port(qel::Machine* machine) const;
};
// The region in a cRegion's DATA.
struct HeldRegion {
    uint32_t id = 0;
    RgnHandle get(qel::Machine* machine) const;
};

// The world, window or region a value names (checked now: a value of another tag or a
// stale or foreign id raises kRuntimeFailure).
HeldWorld worldOf(qel::Machine* machine, qel::Value pointer);
HeldWindow windowOf(qel::Machine* machine, qel::Value pointer);
// The region of a cRegion object.
HeldRegion regionOf(qel::Machine* machine, qel::Value region);

// The port's bits locked for the scope (LockPortBits); unlocked at its end, also when a
// raise passes, as long as the window still lives.
class PortBitsLock {
  public:
    explicit PortBitsLock(WindowRef window) : window_(window) { LockPortBits(GetWindowPort(window_)); }
    ~PortBitsLock() { UnlockPortBits(GetWindowPort(window_)); }
    PortBitsLock(const PortBitsLock&) = delete;
    PortBitsLock& operator=(const PortBitsLock&) = delete;

  private:
    WindowRef window_; // checked against the live windows by GetWindowPort
};

// Copies the offscreen's pixels in rect onto the same rectangle of the port, srcCopy,
// through mask (port coordinates, which are stage coordinates).
void copyToWindow(GWorldPtr offscreen, CGrafPtr port, const Rect& rect, RgnHandle mask);

} // namespace vessa::stage
