// Layered images in memory: one LayerCollection per loaded picture, one LayerRecord per
// layer.
//
// A collection is filled by one of the two readers (readers/psd_reader.h for Photoshop
// documents, readers/tarn_reader.h for our own pre-built chunk files) and then handed to
// qel by the element natives, which also draw its layers. After loading, records are in
// display order: index 0 is the top-most layer, and each layer set's record comes directly
// before its childCount member records.
//
// The record layout is ours; what callers rely on are the field names, the flag bits and
// the format codes below. A collection owns, for every record, the offscreen, the
// compressed picture, the open importer and the three regions, and it owns ownedData;
// compressedPointer only points into file data owned elsewhere (ownedData or the caller's).
// ImageLayer_Collection_Free releases whatever any record holds, in use or not, because a
// chunk file may fill a record through a layer select before its layer chunk counts it.
#pragma once

#include <toolbox/components.h>
#include <toolbox/gworld.h>
#include <toolbox/memory.h>
#include <toolbox/regions.h>
#include <toolbox/types.h>

#include <cstddef>
#include <memory>

namespace stratum {

// Bits of LayerRecord::flags.
enum LayerFlag : UInt32 {
    kLayerVisible = 0x1,
    kLayerLocked = 0x2,
    kLayerNoImage = 0x4, // the layer only supplies a region
    kLayerNoRegion = 0x8,
    kLayerSetDisabled = 0x10, // a button set without members that was marked disabled
    kLayerButton = 0x10000,
    kLayerButtonDisabled = 0x20000,
    kLayerButtonEnabled = 0x40000,
    kLayerButtonRollover = 0x80000,
    kLayerButtonPressed = 0x100000,
    kLayerToggle = 0x200000,
    kLayerToggleEnabled = 0x400000,
    kLayerToggleRollover = 0x800000,
    kLayerTogglePressed = 0x1000000,
    kLayerToggleDisabled = 0x2000000,
};
// Every button and toggle bit; the four plain button states.
inline constexpr UInt32 kLayerButtonBits = 0x3FF0000;
inline constexpr UInt32 kLayerPlainButtonStates = 0x1E0000;

// Picture format codes: how a layer's picture is kept and, compressed, with which codec and
// depth (CompressionForFormat).
enum LayerFormat : SInt32 {
    kFormatUnchosen = 0, // becomes kFormatPNG32 when the layers are analysed
    kFormatPNG32 = 1,    // the only format that keeps the layer's alpha
    kFormatPNG24 = 2,
    kFormatPNG8Colour = 3,
    kFormatPNG8Grey = 4,
    kFormatPNG4Colour = 5,
    kFormatPNG4Grey = 6,
    kFormatPNG2Colour = 7,
    kFormatPNG2Grey = 8,
    kFormatPNGBlackWhite = 9,
    kFormatJPEG = 10,
};
inline constexpr SInt32 kLastFormat = kFormatJPEG;

// The longest name a record keeps, in bytes.
inline constexpr std::size_t kLayerNameMaximum = 255;

// One layer.
struct LayerRecord {
    SInt32 x = 0;          // left edge in picture coordinates
    SInt32 y = 0;          // top edge
    SInt32 width = 0;      // pixels; 0 for an empty layer
    SInt32 height = 0;     // pixels
    UInt32 flags = 0;      // LayerFlag bits
    SInt32 reserved = 0;   // read from chunk files, not used
    UInt8 opacity = 0;     // 0 transparent to 255 opaque
    UInt8 jpegQuality = 0; // 0 to 100, from the JPG option
    OSType blendKey = 0;   // the file's blend mode key ('norm'); kept, not used
    SInt32 childCount = 0; // layer set: how many member records follow it
    SInt32 format = kFormatUnchosen;
    unsigned char name[kLayerNameMaximum + 1] = {}; // length byte, then the bytes (UTF-8)
    SInt16 ignore = 0;                              // 1: dropped while reading
    SInt16 isSet = 0;                               // 1: a layer set rather than a picture layer
    SInt16 regionWanted = 0;                        // 1: a hit region is computed from the pixels
    SInt16 regionExplicit = 0;                      // 1: regionWanted came from a name option
    SInt32 fileIndex = 0;             // position among the file's layer records, from 1 (Photoshop)
    RgnHandle region = nullptr;       // hit region in layer (for a set: set) coordinates
    RgnHandle buttonRegion = nullptr; // set: union of its button-state members' regions
    RgnHandle toggleRegion = nullptr; // set: union of its toggle members' regions
    GWorldPtr image = nullptr;        // the pixels, origin at the layer's top-left corner
    Handle compressedData = nullptr;  // the picture as PNG or JPEG (compressing reads)
    SInt32 compressedSize = 0;        // bytes of the compressed picture
    const unsigned char* compressedPointer = nullptr; // the picture inside chunk file data
    ComponentInstance importer = nullptr;             // open importer holding the picture
};

// One loaded layered picture.
struct LayerCollection {
    SInt32 count = 0;      // records in use
    SInt32 plainCount = 0; // kept layers that are not sets (stored only)
    SInt32 capacity = 0;   // the layer count the collection was made for
    SInt32 extentH = 0;    // largest |x| + width over the records; -1 with none
    SInt32 extentV = 0;    // largest |y| + height
    SInt32 documentWidth = 0;
    SInt32 documentHeight = 0;
    UInt16 tarnWord = 0; // from a chunk file's header; not used
    // A private copy of chunk file data that open importers and compressedPointer still
    // read; released with the collection, or once deferredCount falls to 0.
    std::unique_ptr<unsigned char[]> ownedData;
    SInt32 deferredCount = 0;               // records whose picture is still held by an open importer
    std::unique_ptr<LayerRecord[]> records; // capacity + 1 of them
};

// A zero-filled collection with room for count + 1 records (capacity = count); null when
// count is negative or memory runs out.
LayerCollection* ImageLayer_NewCollection(SInt32 count);
// Releases every record's pictures, importer and regions, then ownedData and the
// collection. Null does nothing.
void ImageLayer_Collection_Free(LayerCollection* collection);
// Releases what one record holds and clears those fields.
void ImageLayer_ReleaseRecord(LayerRecord& record);

// Frees a collection when it goes out of scope (the readers' guard until success).
struct CollectionFree {
    void operator()(LayerCollection* collection) const { ImageLayer_Collection_Free(collection); }
};
using CollectionPointer = std::unique_ptr<LayerCollection, CollectionFree>;

// The compressor settings of a format code: codec type and the depth passed to the
// compressor (0: the source's own, with alpha; 24; 8, 4, 2 colour; 40, 36, 34 grey; 1).
// False for a code outside 1 to 10.
bool CompressionForFormat(SInt32 format, OSType& codecType, SInt16& depth);

} // namespace stratum
