// Arbitrary bytes as a Photoshop document through the layer reader, which walks the layer
// records itself and takes the pixels from the Photoshop graphics importer. The first byte
// chooses compression and the removal of hidden layers; the rest is the file. Whatever the
// bytes, the read answers a collection or null and leaves nothing behind.
#include "layers/layer_collection.h"
#include "readers/psd_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size < 1 || size > 0x7FFFFFFF) return 0;
    const int compress = data[0] & 1, removeInvisible = data[0] >> 1 & 1;
    stratum::gImageLayer_AlphaValue = data[0];
    stratum::LayerCollection* collection =
        stratum::ImageLayer_ReadPSDFile(data + 1, SInt32(size - 1), compress, removeInvisible);
    if (collection != nullptr && (collection->count <= 0 || collection->count > collection->capacity))
        std::abort();
    stratum::ImageLayer_Collection_Free(collection);
    return 0;
}
