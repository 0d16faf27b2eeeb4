// The shared QuickTime routines other parts of the plug-in call directly that need no
// machine: the image description of an effect, and a raw copy of pixels between two ports
// of equal depth. (A world's pixels are described in place by the toolbox's
// MakeImageDescriptionInPlace.)
#pragma once

#include <toolbox/atom_containers.h>
#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>

#include <span>

namespace filmix {

// The effect type atom of an effect description: 'what', ID 1, its first 4 bytes the type.
inline constexpr QTAtomType kEffectTypeAtom = MakeFourCharCode("what");

// A new 86-byte description of the effect named by the description's 'what' atom (ID 1)
// for the rectangle: the effect type as codec type, the rectangle's size, the world's
// resolution (72 dpi: our pixel maps keep none) and pixel size, one frame, colour table
// -1, every other byte 0. paramErr when the world, the rectangle or the out pointer is
// missing, or there is no 'what' atom of ID 1; its data shorter than 4 bytes is the copy's
// paramErr; memFullErr without memory. The effect's bytes are read in place.
OSErr MakeEffectDescription(std::span<const unsigned char> effect, GWorldPtr world, const Rect* rect,
                            ImageDescriptionHandle* description);

// Copies the pixels of sourceRect of the source port to destinationRect of the destination
// port, row by row, without scaling or blending. Nothing happens when the pixel sizes
// differ, the rectangles' sizes differ or the pixel size is not 8, 16, 24 or 32. Only the
// pixels that lie inside both ports are copied, each to its own place.
void TransferPixels(CGrafPtr source, CGrafPtr destination, const Rect* sourceRect,
                    const Rect* destinationRect);

} // namespace filmix
