// PNG files of fewer bits per pixel, written for the compressor's colour depths:
//   40, 36, 34: grey of 8, 4 and 2 bits (luminance (299 R + 587 G + 114 B) / 1000, scaled
//               to the depth's levels with rounding);
//   1:          1-bit grey, white where the luminance is 128 or more;
//   8:          an 8-bit palette, the 6 × 6 × 6 colour cube (levels 0, 51, ... 255), each
//               channel rounded to its nearest level;
//   4:          a 4-bit palette of the 16 standard VGA colours, nearest by squared distance;
//   2:          a 2-bit palette of white, light grey (0xC0), dark grey (0x40) and black,
//               nearest by luminance.
// Alpha is not written: these depths serve flattened pictures.
#pragma once

#include "images/image_formats.h"

namespace toolbox::images {

// Whether the depth is one of the above.
bool IsReducedPNGDepth(SInt16 depth);
// Appends the whole PNG file to out.
OSErr EncodeReducedPNG(const PixelsToEncode& pixels, SInt16 depth, std::vector<unsigned char>& out);

} // namespace toolbox::images
