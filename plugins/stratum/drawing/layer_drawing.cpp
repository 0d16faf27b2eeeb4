// Drawing a layer's offscreen into a stage (see layer_drawing.h).
#include "drawing/layer_drawing.h"

#include <toolbox/image_compression.h>
#include <toolbox/owned.h>
#include <toolbox/quickdraw.h>

#include <memory>

namespace stratum {

// The mode alone picks the path: the decompressor for the alpha modes, CopyBits for the others.
// Both use the same rectangles and clip, and an error from either comes back as false.
bool DrawLayerOffscreen(GWorldPtr layer, GWorldPtr stage, const Rect& source, const Rect& destination,
                        SInt16 mode, const RGBColor& colour, RgnHandle clip) {
    GraphicsModeColourScope scope(mode, colour);
    if (IsAlphaGraphicsMode(mode)) {
        ImageDescriptionHandle made = nullptr;
        Ptr address = nullptr;
        if (MakeImageDescriptionInPlace(layer, &source, &made, &address) != noErr) return false;
        // Owned from here on, so the description is released whether or not the decompression
        // succeeds.
        OwnedHandle description(made);
        return DecompressImage(address, made, GetGWorldPixMap(stage), nullptr, &destination, mode, clip) ==
               noErr;
    }
    CopyBits(GetPortBitMapForCopyBits(layer), GetPortBitMapForCopyBits(stage), &source, &destination, mode,
             clip);
    // CopyBits returns no status, so its error is read from QDError.
    return QDError() == noErr;
}

} // namespace stratum
