// Describing a part of an offscreen in place, so that the decompressor draws it straight
// from the offscreen's pixels in the alpha modes.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>

namespace stratum {

// A new 'raw ' description of the rectangle of the offscreen (width and height of the
// rectangle, depth 32, data size height × row bytes) and the address of the rectangle's
// top-left pixel; each row of the described data is one row of the offscreen. The caller
// disposes of the description. paramErr (-50) for a null offscreen, rectangle or out
// parameter, an empty rectangle, or one that does not lie wholly inside the offscreen.
OSErr MakeSourceDescription(GWorldPtr offscreen, const Rect* rectangle, ImageDescriptionHandle* description,
                            Ptr* address);

} // namespace stratum
