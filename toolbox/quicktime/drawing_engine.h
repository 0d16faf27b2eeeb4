// The drawing engine behind DecompressImage, FDecompressImage and the graphics importers:
// ARGB pixels mapped by an affine matrix onto a pixel map, sampled nearest-neighbour at
// pixel centres, written through a mask with one of the graphics modes of
// image_compression.h. Regions and the area arithmetic are pixman's.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>
#include <toolbox/matrices.h>

#include <cstddef>
#include <cstdint>

namespace toolbox::quicktime {

// Pixels to draw from: 32-bit ARGB words in the machine's order, alpha straight (not
// premultiplied). Image coordinates: the first word is (0, 0).
struct SourcePixels {
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t rowWords = 0; // words from one row to the next
    SInt32 width = 0;
    SInt32 height = 0;
};

// How to draw.
struct DrawRequest {
    Rect sourceRect;                     // the part of the source drawn (within its size)
    MatrixRecord matrix;                 // source coordinates to destination coordinates
    SInt16 mode = srcCopy;               // a graphics mode of image_compression.h
    RGBColor operationColour{0, 0, 0};   // weights of 32 and 260, colour of 261
    RGBColor transparentColour{0, 0, 0}; // the colour mode 36 leaves out
    RgnHandle mask = nullptr;            // destination coordinates; null: no mask
    RgnHandle clip = nullptr;            // a second mask (an importer's clip); null: none
    GrafPtr clipPort = nullptr;          // whose clip and visible region also apply; null: none
};

// True for the graphics modes the engine carries out.
bool DrawableMode(SInt16 mode);

// Draws source onto destination (a 32-bit pixel map). paramErr for an unusable map, a
// mode the engine does not carry out or a matrix that is not affine; noErr otherwise,
// also when nothing is inside the area (a singular matrix draws nothing).
OSErr DrawPixels(const SourcePixels& source, const PixMap& destination, const DrawRequest& request);

} // namespace toolbox::quicktime
