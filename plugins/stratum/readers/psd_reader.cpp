// Photoshop documents: the header and the walk over the layer records.
#include "readers/psd_reader.h"

namespace stratum {

SInt16 gImageLayer_AlwaysCreateRegion = 1;
UInt8 gImageLayer_AlphaValue = 1;

LayerCollection* ImageLayer_ReadPSDFile(const void* data, SInt32 length, int compress, int removeInvisible) {
    return nullptr;
}

int ImageLayer_AnalyzeLayers(LayerCollection* collection) {
    return 0;
}

OSErr ImageLayer_DrawPSDFile(LayerCollection* collection, const void* data, SInt32 length, int compress) {
    return kLayerReadFailed;
}

OSErr ImageLayer_OptimizeLayers(LayerCollection* collection) {
    return kLayerReadFailed;
}

void ImageLayer_ProcessUserEvents() {}

void OS_DisplayErrorCodeMessage(OSErr code) {}

void ImageLayer_SetErrorMessageReporter(ErrorMessageReporter reporter) {}

} // namespace stratum
