// TARN chunk files: our own pre-built layered pictures, read into a LayerCollection.
//
// A TARN file carries the finished collection (records with their options resolved,
// regions computed, pictures compressed as PNG or JPEG), so loading only decodes pictures:
// at once (drawNow) or on first use through importers kept open (deferred). The layout is
// in readers/tarn_format.h.
#pragma once

#include "layers/layer_collection.h"

namespace stratum {

// The whole file at data. drawNow false: a private copy of the data becomes the
// collection's ownedData and every picture stays in an open importer (deferredCount);
// true: the caller's data is read directly and every picture is drawn into an offscreen
// before returning. Null when the file is refused; nothing of the read survives then.
LayerCollection* ImageLayer_ReadTARNFile(const void* data, SInt32 length, bool drawNow);
// Prepares the pictures of every record that has a compressedPointer; 1 on success, 0 on
// failure. A picture no importer accepts leaves its record without one.
int ImageLayer_TARNCreateImages(LayerCollection* collection, bool drawNow);

} // namespace stratum
