// Arbitrary bytes as a TARN chunk file, read with pictures drawn at once and deferred; the
// deferred pictures are then drawn the way the element natives do on first use, from the
// collection's own copy of the data. Whatever the bytes, nothing crashes or leaks.
#include "layers/layer_collection.h"
#include "layers/layer_pictures.h"
#include "readers/tarn_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    stratum::ImageLayer_Collection_Free(stratum::ImageLayer_ReadTARNFile(data, SInt32(size), true));
    stratum::LayerCollection* deferred = stratum::ImageLayer_ReadTARNFile(data, SInt32(size), false);
    if (deferred == nullptr) return 0;
    for (SInt32 index = 0; index < deferred->count; ++index) {
        stratum::LayerRecord& record = deferred->records[index];
        if (record.importer == nullptr) continue;
        GWorldPtr drawn = nullptr;
        if (stratum::RenderImporterPicture(record.importer, record.width, record.height, record.format == 1,
                                           drawn) == noErr)
            DisposeGWorld(drawn);
    }
    stratum::ImageLayer_Collection_Free(deferred);
    return 0;
}
