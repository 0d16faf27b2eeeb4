// Photoshop layers' pictures: each layer rendered once into an offscreen of its own through
// the Photoshop graphics importer, its hit region taken from the pixels, and, for chunk
// files, its picture compressed.
#include "readers/psd_reader.h"

#include "layers/clip_regions.h"
#include "layers/layer_geometry.h"
#include "layers/layer_pictures.h"
#include "readers/importer_choice.h"

#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>
#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace stratum {

namespace {

// The importer component that last accepted a Photoshop file; tried first next time.
Component sc = nullptr;

constexpr UInt32 kColourBits = 0xFFFFFF;
constexpr CodecQ kPNGQuality = 512;
constexpr CodecQ kLargestCodecQuality = 1023;

// Everything a layer's drawing must give back on every path.
class LayerDrawing {
  public:
    ~LayerDrawing() {
        if (world_ != nullptr) {
            UnlockPixels(GetGWorldPixMap(world_));
            DisposeGWorld(world_);
        }
    }
    GWorldPtr& world() { return world_; }
    GWorldPtr Release() {
        UnlockPixels(GetGWorldPixMap(world_));
        GWorldPtr kept = world_;
        world_ = nullptr;
        return kept;
    }

  private:
    GWorldPtr world_ = nullptr;
};

// The pixels inside a layer's region, as Photoshop layers mark them: alpha above the
// threshold; with no alpha anywhere, every pixel that is not pure white. A picture without
// an alpha channel counts as having no alpha (our importers draw it opaque). Null (noErr)
// when there is no white to tell the inside by, or no bitmap can be had.
OSErr RegionFromPixels(GWorldPtr world, SInt32 width, SInt32 height, bool pictureHasAlpha,
                       RgnHandle& region) {
    region = nullptr;
    const PixMapHandle pixels = GetGWorldPixMap(world);
    const auto* base = reinterpret_cast<const unsigned char*>(GetPixBaseAddr(pixels));
    const SInt32 rowBytes = GetPixRowBytes(pixels);
    auto pixel = [&](SInt32 x, SInt32 y) {
        std::uint32_t value;
        std::memcpy(&value, base + std::size_t(y) * std::size_t(rowBytes) + std::size_t(x) * 4, 4);
        return value;
    };
    bool anyAlpha = false, anyWhite = false;
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            const std::uint32_t value = pixel(x, y);
            anyAlpha = anyAlpha || (pictureHasAlpha && (value >> 24) != 0);
            anyWhite = anyWhite || (value & kColourBits) == kColourBits;
        }
    if (!anyAlpha && !anyWhite) return noErr;
    // A plain 1-bit bitmap: the toolbox has no 1-bit worlds.
    const SInt32 bitmapRowBytes = (width + 15) / 16 * 2;
    std::vector<unsigned char> bits;
    try {
        bits.assign(std::size_t(bitmapRowBytes) * std::size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return noErr;
    }
    const UInt8 threshold = gImageLayer_AlphaValue;
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            const std::uint32_t value = pixel(x, y);
            const bool inside = anyAlpha ? (value >> 24) > threshold : (value & kColourBits) != kColourBits;
            if (inside)
                bits[std::size_t(y) * std::size_t(bitmapRowBytes) + std::size_t(x / 8)] |= 0x80 >> (x % 8);
        }
    BitMap bitmap;
    bitmap.baseAddr = reinterpret_cast<Ptr>(bits.data());
    bitmap.rowBytes = bitmapRowBytes;
    bitmap.bounds = Rect{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    bitmap.pixelSize = 1;
    RgnHandle made = NewRgn();
    if (made == nullptr) return kLayerReadFailed;
    if (OSErr status = BitMapToRegion(made, &bitmap); status != noErr) {
        DisposeRgn(made);
        return status;
    }
    if (OSErr status = CheckStoredRegionSize(made); status != noErr) {
        DisposeRgn(made);
        return status;
    }
    region = made;
    return noErr;
}

// The layer's picture compressed with its format's codec into compressedData.
OSErr CompressPicture(GWorldPtr world, LayerRecord& record) {
    OSType codec = 0;
    SInt16 depth = 0;
    if (!CompressionForFormat(record.format, codec, depth)) return paramErr;
    // The JPEG quality scale runs to 1023; 100 × 1023 / 99 would pass it.
    const CodecQ quality =
        codec == kJPEGCodecType
            ? std::min<CodecQ>(CodecQ{record.jpegQuality} * kLargestCodecQuality / 99, kLargestCodecQuality)
            : kPNGQuality;
    const PixMapHandle pixels = GetGWorldPixMap(world);
    const Rect bounds{0, 0, static_cast<SInt16>(record.height), static_cast<SInt16>(record.width)};
    long maximum = 0;
    if (OSErr status = GetMaxCompressionSize(pixels, &bounds, depth, quality, codec, nullptr, &maximum);
        status != noErr)
        return status;
    std::vector<char> buffer;
    try {
        buffer.resize(std::size_t(maximum));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    Handle description = NewHandle(0);
    if (description == nullptr) return kLayerReadFailed;
    OSErr status = FCompressImage(pixels, &bounds, depth, quality, codec, nullptr, nullptr, 0, maximum,
                                  nullptr, nullptr, description, buffer.data());
    ImageDescriptionFields fields;
    if (status == noErr) status = ReadImageDescription(description, fields);
    DisposeHandle(description);
    if (status != noErr) return status;
    if (fields.dataSize < 0 || fields.dataSize > maximum) return codecErr;
    Handle kept = NewHandle(fields.dataSize);
    if (kept == nullptr) return kLayerReadFailed;
    std::memcpy(*kept, buffer.data(), std::size_t(fields.dataSize));
    if (record.compressedData != nullptr) DisposeHandle(record.compressedData);
    record.compressedData = kept;
    record.compressedSize = fields.dataSize;
    return noErr;
}

// Whether the importer's current image carries alpha.
bool PictureHasAlpha(GraphicsImportComponent importer) {
    ImageDescriptionHandle description = nullptr;
    if (GraphicsImportGetImageDescription(importer, &description) != noErr) return true;
    ImageDescriptionFields fields;
    const bool alpha = ReadImageDescription(description, fields) != noErr || fields.depth == 32;
    DisposeHandle(description);
    return alpha;
}

// Renders one layer's picture and region.
OSErr DrawLayer(GraphicsImportComponent importer, LayerRecord& record, bool compress) {
    if (!HasPictureSize(record)) return noErr;
    LayerDrawing drawing;
    if (OSErr status =
            NewErasedLayerOffscreen(record.width, record.height, k32ARGBPixelFormat, drawing.world());
        status != noErr)
        return status;
    const Rect bounds{0, 0, static_cast<SInt16>(record.height), static_cast<SInt16>(record.width)};
    OSErr status = GraphicsImportSetImageIndex(importer, UInt32(record.fileIndex) + 1);
    if (status == noErr) status = GraphicsImportSetGWorld(importer, drawing.world(), nullptr);
    if (status == noErr) status = GraphicsImportSetMatrix(importer, nullptr);
    if (status == noErr) status = GraphicsImportSetClip(importer, nullptr);
    if (status != noErr) return status;
    if (record.regionWanted) {
        if (status = GraphicsImportSetGraphicsMode(importer, srcCopy, nullptr); status != noErr)
            return status;
        if (status = GraphicsImportDraw(importer); status != noErr) return status;
        RgnHandle region = nullptr;
        status =
            RegionFromPixels(drawing.world(), record.width, record.height, PictureHasAlpha(importer), region);
        if (status != noErr) return status;
        OS_ClipRegion_Free(record.region);
        record.region = region;
        EraseRect(&bounds);
    }
    if ((record.flags & kLayerNoImage) != 0) return noErr;
    if (record.format == kFormatPNG32) {
        status = GraphicsImportSetGraphicsMode(importer, srcCopy, nullptr);
    } else {
        const UInt16 weight = static_cast<UInt16>(record.opacity * 256);
        const RGBColor opacity{weight, weight, weight};
        status = GraphicsImportSetGraphicsMode(importer, graphicsModeStraightAlphaBlend, &opacity);
    }
    if (status == noErr) status = GraphicsImportDraw(importer);
    if (status == noErr && compress) status = CompressPicture(drawing.world(), record);
    if (status != noErr) return status;
    record.image = drawing.Release();
    return noErr;
}

} // namespace

OSErr ImageLayer_DrawPSDFile(LayerCollection* collection, const void* data, SInt32 length, int compress) {
    Handle reference = NewPointerDataReference(data, length);
    if (reference == nullptr) return kLayerReadFailed;
    GraphicsImportComponent importer = OpenAcceptingImporter(reference, sc);
    DisposeHandle(reference);
    // No importer takes the file: its layers keep no pictures and no regions.
    if (importer == nullptr) return noErr;
    OSErr status = noErr;
    {
        SavedGWorld saved;
        for (SInt32 index = 0; index < collection->count && status == noErr; ++index) {
            LayerRecord& record = collection->records[index];
            if (record.isSet) continue;
            ImageLayer_ProcessUserEvents();
            status = DrawLayer(importer, record, compress != 0);
        }
        GraphicsImportSetGWorld(importer, nullptr, nullptr);
        CloseComponent(importer);
    }
    if (status != noErr) OS_DisplayErrorCodeMessage(status);
    return status;
}

} // namespace stratum
