// What the player's natives and window handler share about a window and its points: the
// window object qel keeps for a window (gApplication's GETWINDOW of the window's reference
// constant), the sizes a window object answers, and a global point in the window's own
// coordinates. Coordinates are QuickDraw's: 16-bit, sums wrapping.
#pragma once

#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <cstdint>

#include "qel/machine.h"
#include "qel/value.h"

namespace player {

// gApplication's GETWINDOW of window's reference constant: the window's object. The caller
// keeps it where the collector sees it (a frame slot) while messages go to it.
qel::Value windowObjectOf(qel::Machine* machine, WindowRef window);

// The low 16 bits of the INTEGER the running native's receiver (a window object) answers
// to message id; any other answer raises kRuntimeFailure.
SInt16 askSize(qel::Machine* machine, uint16_t id);

// A global point relative to the top-left of window's content, less the project area's
// full-screen offset (gWindowOffset): where the project sees it.
Point contentPoint(WindowRef window, Point global);

// A global point in port's local coordinates; the current port is left as it was.
Point portLocal(CGrafPtr port, Point global);

} // namespace player
