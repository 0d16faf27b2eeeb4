// Layer collections: making, releasing, and the format table.
#include "layers/layer_collection.h"

#include "layers/clip_regions.h"

#include <toolbox/image_compression.h>

#include <new>

namespace stratum {

// Builds collections whose records own toolbox objects, tears them down again, and maps format
// codes to codec settings. Creation allocates the collection first and its records second, and
// undoes the first when the second fails. Freeing sends each allocated record through the routine
// that can also empty a single one.
LayerCollection* ImageLayer_NewCollection(SInt32 count) {
    if (count < 0) return nullptr;
    auto* collection = new (std::nothrow) LayerCollection;
    if (collection == nullptr) return nullptr;
    // Widened before the 1 is added, so the largest count cannot overflow SInt32.
    collection->records.reset(new (std::nothrow) LayerRecord[static_cast<std::size_t>(count) + 1]);
    if (collection->records == nullptr) {
        delete collection;
        return nullptr;
    }
    collection->capacity = count;
    return collection;
}

void ImageLayer_ReleaseRecord(LayerRecord& record) {
    if (record.image != nullptr) DisposeGWorld(record.image);
    if (record.compressedData != nullptr) DisposeHandle(record.compressedData);
    if (record.importer != nullptr) CloseComponent(record.importer);
    OS_ClipRegion_Free(record.region);
    OS_ClipRegion_Free(record.buttonRegion);
    OS_ClipRegion_Free(record.toggleRegion);
    // Cleared so that a later release, such as the one when the collection is freed, disposes of
    // nothing twice.
    record.image = nullptr;
    record.compressedData = nullptr;
    record.importer = nullptr;
    record.region = record.buttonRegion = record.toggleRegion = nullptr;
}

void ImageLayer_Collection_Free(LayerCollection* collection) {
    if (collection == nullptr) return;
    // Open importers may still read ownedData, so they are closed here, before the delete releases
    // it.
    for (SInt32 index = 0; index <= collection->capacity; ++index)
        ImageLayer_ReleaseRecord(collection->records[index]);
    delete collection;
}

bool CompressionForFormat(SInt32 format, OSType& codecType, SInt16& depth) {
    static constexpr SInt16 kPNGDepths[] = {0, 24, 8, 40, 4, 36, 2, 34, 1};
    if (format >= kFormatPNG32 && format <= kFormatPNGBlackWhite) {
        codecType = kPNGCodecType;
        // Format 4 (8-bit grey) reads index 3 and gets depth 40.
        depth = kPNGDepths[format - kFormatPNG32];
        return true;
    }
    if (format == kFormatJPEG) {
        codecType = kJPEGCodecType;
        depth = 0;
        return true;
    }
    return false;
}

} // namespace stratum
