// TARN chunk files: the walk over the chunks and the pictures.
#include "readers/tarn_reader.h"

namespace stratum {

LayerCollection* ImageLayer_ReadTARNFile(const void* data, SInt32 length, bool drawNow) {
    return nullptr;
}

int ImageLayer_TARNCreateImages(LayerCollection* collection, bool drawNow) {
    return 0;
}

} // namespace stratum
