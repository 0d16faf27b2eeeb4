// The sixteen shapes of the region transitions: what a transition over the rectangle r
// reveals at time t of d (0 <= t <= d, d > 0). Each is a pure function of (r, t, d) that
// replaces the contents of a region, and every shape contains the shapes of earlier times.
//
// With W and H the width and height of r, p(X) = X × t / d and q(X) = X × (d − t) / d,
// truncated toward zero and computed in 64 bits (so long durations at large time scales
// cannot overflow the product); coordinates are then kept to 16 bits. Shapes of several
// rectangles (the combs, the iris close, the two-sided closes) are recorded as framed
// outlines in one region recording on the current port; their rectangles never overlap.
#pragma once

#include <toolbox/regions.h>
#include <toolbox/types.h>

#include <array>
#include <cstdint>

namespace vessa::transitions {

// Replaces shape with the area revealed at time t of d over r.
using StepProcedure = void (*)(RgnHandle shape, const Rect& r, int32_t t, int32_t d);

// The step procedures by shape id (the GETID of the transition classes):
//  0 horizontal comb   1 vertical comb     2 iris close        3 iris open
//  4 wipe bottom       5 wipe bottom-left  6 wipe bottom-right 7 wipe left
//  8 wipe right        9 wipe top         10 wipe top-left    11 wipe top-right
// 12 horizontal close 13 horizontal open  14 vertical close   15 vertical open
extern const std::array<StepProcedure, 16> gStepProcs;

} // namespace vessa::transitions
