// Drawing a layer's offscreen into a stage, without the kernel: what BLIT does once it
// has read its arguments, and what the benchmarks measure.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/regions.h>

namespace stratum {

// Copies source (the layer offscreen's coordinates) to destination (the stage's; the same
// size) in mode through clip (null: none), with colour as the mode's colour: the operation
// colour of blend (32) and the alpha blends (260, 261), the back colour of transparent
// (36). The alpha modes 256 to 261 decompress the offscreen's part in place; every other
// mode is a CopyBits. The stage must be the current port; its colours are restored after.
// False when the mode's drawing refused (a mode neither draws, or a source outside the
// offscreen).
bool DrawLayerOffscreen(GWorldPtr layer, GWorldPtr stage, const Rect& source, const Rect& destination,
                        SInt16 mode, const RGBColor& colour, RgnHandle clip);

} // namespace stratum
