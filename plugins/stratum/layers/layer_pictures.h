// Turning a graphics importer's picture into a layer's offscreen, shared by the chunk
// reader (pictures decoded at once) and the element natives (deferred pictures drawn on
// first use).
#pragma once

#include "layers/layer_collection.h"

#include <toolbox/graphics_importers.h>

namespace stratum {

// The most pixels a layer offscreen may have: the importers' own limit, so that a file
// cannot make us allocate more than a picture could ever fill.
bool LayerSizeAllowed(SInt64 width, SInt64 height);

// Makes an offscreen of width × height in pixel format (0: the main device's depth), locks
// its pixels, makes it the current port and erases it to white; the caller saves the port
// it had. memFullErr (-108) when the size is not allowed or the pixels cannot be locked (no
// offscreen is left then); QTNewGWorld's error as is.
OSErr NewErasedLayerOffscreen(SInt32 width, SInt32 height, OSType format, GWorldPtr& offscreen);

// Makes an offscreen of width × height (32-bit ARGB when argb, else at the main device's
// depth), erases it to white and draws the importer's current image into it with the
// identity matrix, no clip, copy mode and a white operation colour. The current port is
// given back. memFullErr (-108) when the pixels cannot be had; an importer error as is.
OSErr RenderImporterPicture(GraphicsImportComponent importer, SInt32 width, SInt32 height, bool argb,
                            GWorldPtr& offscreen);

} // namespace stratum
