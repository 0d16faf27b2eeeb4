// Image Compression Manager: image descriptions in their big-endian layout, the still-image
// compressors (whole PNG, JFIF, GIF89a and BMP files), and decompression through the
// drawing engine.
#include <toolbox/image_compression.h>

#include "images/image_formats.h"
#include "images/png_reduced.h"
#include "quicktime/drawing_engine.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace toolbox::quicktime;
namespace layout = image_description;

namespace {

// True for a usable 32-bit pixel map.
bool UsablePixMap(PixMapHandle pixmap) {
    if (pixmap == nullptr || *pixmap == nullptr) return false;
    const PixMap& map = **pixmap;
    // Each row must hold at least 4 bytes per pixel, so a map 10 pixels wide needs rowBytes of 40
    // or more. The functions that step through pixels as 32-bit words count on this check having
    // passed.
    return map.pixelSize == 32 && map.baseAddr != nullptr && !EmptyRect(&map.bounds) &&
           map.rowBytes >= 4 * (map.bounds.right - map.bounds.left);
}

// The part of the rectangle within the pixel map's bounds; false when nothing is.
bool ClippedRect(const PixMap& map, const Rect* rect, Rect& clipped) {
    // A null rectangle counts as nothing to use, so callers can hand on an optional argument
    // unchecked.
    return rect != nullptr && SectRect(rect, &map.bounds, &clipped);
}

// The pixels of a rectangle of a pixel map, to encode.
toolbox::images::PixelsToEncode PixelsOf(const PixMap& map, const Rect& rect, bool withAlpha) {
    // Steps down whole rows in bytes, then across in 4-byte words. With bounds starting at 0,0 and
    // rowBytes 40, a rectangle at top 2, left 3 begins at byte 2 × 40 + 3 × 4 = 92. The rectangle
    // must already lie within the bounds.
    const auto* first = reinterpret_cast<const std::uint32_t*>(
                            map.baseAddr + std::ptrdiff_t(rect.top - map.bounds.top) * map.rowBytes) +
                        (rect.left - map.bounds.left);
    // The row step is the map's, not the rectangle's, so a narrow rectangle skips the rest of each
    // row. The result points into the map and owns nothing.
    toolbox::images::PixelsToEncode pixels{first, map.rowBytes / 4, rect.right - rect.left,
                                           rect.bottom - rect.top, false};
    // Alpha is reported only when some pixel is not fully opaque, so an opaque ARGB image is
    // encoded as plain colour. The first such pixel ends both loops: break leaves the inner one
    // and hasAlpha stops the outer one.
    if (withAlpha && map.pixelFormat == k32ARGBPixelFormat)
        for (SInt32 y = 0; y < pixels.height && !pixels.hasAlpha; ++y)
            for (SInt32 x = 0; x < pixels.width; ++x)
                if ((first[std::ptrdiff_t(y) * pixels.rowWords + x] >> 24) != 0xFF) {
                    pixels.hasAlpha = true;
                    break;
                }
    return pixels;
}

// The image a description and its data stand for, ready to draw: raw pixels read in place,
// or a compressed file decoded into decoded.
OSErr SourceOf(Ptr data, const ImageDescriptionFields& fields, Size available, DecodedImage& decoded,
               SourcePixels& source) {
    if (data == nullptr || fields.width <= 0 || fields.height <= 0 || fields.dataSize <= 0 ||
        available < fields.dataSize)
        return paramErr;
    if (fields.codecType == kRawCodecType) {
        // A description has no row-bytes field, so the row step is derived from the data size. A
        // dataSize of 1600 over 10 rows gives 160, enough for a width of 40; a width of 41 would
        // need 164 and is refused below.
        const SInt32 rowBytes = fields.dataSize / fields.height;
        // The pixels are read as 32-bit words where they lie, so both the row step and the address
        // must be multiples of 4.
        if (fields.depth != 32 || rowBytes < SInt32(fields.width) * 4 || rowBytes % 4 != 0 ||
            reinterpret_cast<std::uintptr_t>(data) % 4 != 0)
            return paramErr;
        // Rows are whole words apart in our pixel maps; read the words in place.
        source = SourcePixels{reinterpret_cast<const std::uint32_t*>(data), rowBytes / 4, fields.width,
                              fields.height};
        return noErr;
    }
    const toolbox::images::ImageFormat* format = toolbox::images::FormatForCodec(fields.codecType);
    if (format == nullptr) return codecUnimpErr;
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(data),
                                               std::size_t(fields.dataSize));
    if (OSErr status = format->decode(bytes, decoded); status != noErr) return status;
    // The source points into decoded, so the caller must keep decoded alive, and unchanged, until
    // drawing is done.
    source = SourcePixels{decoded.pixels.data(), decoded.info.width, decoded.info.width, decoded.info.height};
    return noErr;
}

// The port whose clip applies when drawing into destination: the current port, when
// destination is its pixel map.
GrafPtr ClipPortFor(PixMapHandle destination) {
    GrafPtr port = CurrentPort();
    // A handle's master pointer is compared with the address of the port's own pixel map, so
    // another map that merely shares the same pixels does not match and gets no port clip.
    return port != nullptr && *destination == &port->pixMap ? port : nullptr;
}

// Draws the described image with the request (matrix, mode and mask already set).
OSErr Draw(Ptr data, ImageDescriptionHandle description, PixMapHandle destination, const Rect* sourceRect,
           Size available, DrawRequest& request) {
    if (!UsablePixMap(destination)) return paramErr;
    ImageDescriptionFields fields;
    if (OSErr status = ReadImageDescription(description, fields); status != noErr) return status;
    // Declared here, outside SourceOf, because for compressed data source points into it until
    // DrawPixels returns.
    DecodedImage decoded;
    SourcePixels source;
    if (OSErr status = SourceOf(data, fields, available, decoded, source); status != noErr) return status;
    // Without a rectangle the whole source is drawn. For compressed data that is the size found by
    // decoding, not the one in the description.
    request.sourceRect =
        sourceRect != nullptr ? *sourceRect : Rect{0, 0, SInt16(source.height), SInt16(source.width)};
    request.clipPort = ClipPortFor(destination);
    // The colours come from the current port even when the destination is another pixel map. With
    // no current port the request keeps its own defaults.
    if (GrafPtr port = CurrentPort(); port != nullptr) {
        request.operationColour = port->opColor;
        request.transparentColour = port->backColor;
    }
    return DrawPixels(source, **destination, request);
}

} // namespace

OSErr ReadImageDescription(ImageDescriptionHandle description, ImageDescriptionFields& fields) {
    const Size size = GetHandleSize(description);
    // MemError reports on the latest Memory Manager call, so it must be read straight after
    // GetHandleSize, before another call replaces the result.
    if (MemError() != noErr) return nilHandleErr;
    // A longer handle is accepted; only the fixed part is read and whatever follows it is ignored.
    if (size < Size(layout::kSize)) return paramErr;
    // Fields are picked out by offset, byte by byte in big-endian order, so neither the
    // processor's byte order nor struct padding matters.
    const auto* bytes = reinterpret_cast<const unsigned char*>(*description);
    fields.descriptionSize = ReadBigEndianSigned32(bytes + layout::kDescriptionSize);
    fields.codecType = ReadBigEndian32(bytes + layout::kCodecType);
    fields.version = ReadBigEndianSigned16(bytes + layout::kVersion);
    fields.revisionLevel = ReadBigEndianSigned16(bytes + layout::kRevisionLevel);
    fields.vendor = ReadBigEndian32(bytes + layout::kVendor);
    fields.temporalQuality = ReadBigEndian32(bytes + layout::kTemporalQuality);
    fields.spatialQuality = ReadBigEndian32(bytes + layout::kSpatialQuality);
    fields.width = ReadBigEndianSigned16(bytes + layout::kWidth);
    fields.height = ReadBigEndianSigned16(bytes + layout::kHeight);
    fields.horizontalResolution = ReadBigEndianSigned32(bytes + layout::kHorizontalResolution);
    fields.verticalResolution = ReadBigEndianSigned32(bytes + layout::kVerticalResolution);
    fields.dataSize = ReadBigEndianSigned32(bytes + layout::kDataSize);
    fields.frameCount = ReadBigEndianSigned16(bytes + layout::kFrameCount);
    // The name is a length byte followed by characters, so it is copied as it stands with no byte
    // swapping.
    std::memcpy(fields.name, bytes + layout::kName, sizeof fields.name);
    fields.depth = ReadBigEndianSigned16(bytes + layout::kDepth);
    fields.colorTableID = ReadBigEndianSigned16(bytes + layout::kColorTableID);
    return noErr;
}

OSErr WriteImageDescription(ImageDescriptionHandle description, const ImageDescriptionFields& fields) {
    // The handle is set to exactly the fixed size, so a description with extra data after that
    // part loses it. The handle must already exist; this only resizes it.
    SetHandleSize(description, Size(layout::kSize));
    if (OSErr status = MemError(); status != noErr) return status;
    // Dereferenced only after the resize, which may move the block and would leave an earlier
    // pointer stale.
    auto* bytes = reinterpret_cast<unsigned char*>(*description);
    // Cleared first so that any byte no field covers is zero and not left over from the handle's
    // earlier contents.
    std::memset(bytes, 0, layout::kSize);
    WriteBigEndian32(bytes + layout::kDescriptionSize, UInt32(fields.descriptionSize));
    WriteBigEndian32(bytes + layout::kCodecType, fields.codecType);
    WriteBigEndian16(bytes + layout::kVersion, UInt16(fields.version));
    WriteBigEndian16(bytes + layout::kRevisionLevel, UInt16(fields.revisionLevel));
    WriteBigEndian32(bytes + layout::kVendor, fields.vendor);
    WriteBigEndian32(bytes + layout::kTemporalQuality, fields.temporalQuality);
    WriteBigEndian32(bytes + layout::kSpatialQuality, fields.spatialQuality);
    WriteBigEndian16(bytes + layout::kWidth, UInt16(fields.width));
    WriteBigEndian16(bytes + layout::kHeight, UInt16(fields.height));
    WriteBigEndian32(bytes + layout::kHorizontalResolution, UInt32(fields.horizontalResolution));
    WriteBigEndian32(bytes + layout::kVerticalResolution, UInt32(fields.verticalResolution));
    WriteBigEndian32(bytes + layout::kDataSize, UInt32(fields.dataSize));
    WriteBigEndian16(bytes + layout::kFrameCount, UInt16(fields.frameCount));
    std::memcpy(bytes + layout::kName, fields.name, sizeof fields.name);
    WriteBigEndian16(bytes + layout::kDepth, UInt16(fields.depth));
    WriteBigEndian16(bytes + layout::kColorTableID, UInt16(fields.colorTableID));
    return noErr;
}

namespace {

// A new 'raw ' description of width × height pixels of the map, each row of the data one row
// of the map (our row bytes carry no flag bits, so they are taken whole: masking them to 14
// bits would cut the rows of maps wider than 4095 pixels).
OSErr NewRawDescription(const PixMap& map, SInt16 width, SInt16 height, ImageDescriptionHandle* description) {
    ImageDescriptionFields fields;
    fields.codecType = kRawCodecType;
    fields.width = width;
    fields.height = height;
    // Counts whole rows of the map, not width × 4: 10 rows of a map with rowBytes 400 give 4000,
    // and SourceOf divides that by the height to get 400 back. This is what lets a narrower
    // rectangle be described in place.
    fields.dataSize = map.rowBytes * fields.height;
    fields.depth = map.pixelSize;
    // The first byte of the name is its length, here the four letters of "None".
    fields.name[0] = 4;
    std::memcpy(fields.name + 1, "None", 4);
    Handle made = NewHandleClear(Size(layout::kSize));
    if (made == nullptr) return memFullErr;
    WriteImageDescription(made, fields);
    *description = made;
    return noErr;
}

} // namespace

OSErr MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle* description) {
    if (!UsablePixMap(pixmap) || description == nullptr) return paramErr;
    const PixMap& map = **pixmap;
    return NewRawDescription(map, static_cast<SInt16>(map.bounds.right - map.bounds.left),
                             static_cast<SInt16>(map.bounds.bottom - map.bounds.top), description);
}

OSErr MakeImageDescriptionInPlace(GWorldPtr world, const Rect* rect, ImageDescriptionHandle* description,
                                  Ptr* pixels) {
    if (world == nullptr || rect == nullptr || description == nullptr || pixels == nullptr) return paramErr;
    PixMapHandle pixmap = GetGWorldPixMap(world);
    if (!UsablePixMap(pixmap)) return paramErr;
    const PixMap& map = **pixmap;
    Rect inside;
    // The rectangle is the caller's: refuse what would describe memory outside the pixels.
    if (EmptyRect(rect) || !SectRect(rect, &map.bounds, &inside) || !EqualRect(&inside, rect))
        return paramErr;
    // A local handle, so both outputs stay untouched if the description cannot be made. *pixels
    // then points at the rectangle's first pixel inside the world's own memory: it is not a copy,
    // must not be disposed, and is good only while those pixels stay where they are.
    ImageDescriptionHandle made = nullptr;
    if (OSErr status = NewRawDescription(map, static_cast<SInt16>(rect->right - rect->left),
                                         static_cast<SInt16>(rect->bottom - rect->top), &made);
        status != noErr)
        return status;
    *pixels = map.baseAddr + std::ptrdiff_t(rect->top - map.bounds.top) * map.rowBytes +
              std::ptrdiff_t(rect->left - map.bounds.left) * (map.pixelSize / 8);
    *description = made;
    return noErr;
}

OSErr GetMaxCompressionSize(PixMapHandle source, const Rect* sourceRect, SInt16, CodecQ, CodecType codecType,
                            CompressorComponent, long* size) {
    Rect rect;
    // Clipped just as FCompressImage clips, so the answer is for the pixels that would really be
    // compressed.
    if (!UsablePixMap(source) || size == nullptr || !ClippedRect(**source, sourceRect, rect)) return paramErr;
    const toolbox::images::ImageFormat* format = toolbox::images::FormatForCodec(codecType);
    if (format == nullptr) return codecUnimpErr;
    *size = static_cast<long>(format->maximumSize(rect.right - rect.left, rect.bottom - rect.top));
    return noErr;
}

OSErr FCompressImage(PixMapHandle source, const Rect* sourceRect, SInt16 colorDepth, CodecQ quality,
                     CodecType codecType, CompressorComponent, CTabHandle, CodecFlags, long bufferSize, void*,
                     void*, ImageDescriptionHandle description, Ptr data) {
    Rect rect;
    if (!UsablePixMap(source) || data == nullptr || bufferSize < 0 ||
        !ClippedRect(**source, sourceRect, rect))
        return paramErr;
    const toolbox::images::ImageFormat* format = toolbox::images::FormatForCodec(codecType);
    if (format == nullptr) return codecUnimpErr;
    // Depths 32 and 0 ask for alpha where the format can keep it; any other depth drops it.
    // PixelsOf still has to find a pixel that is not opaque.
    const bool alpha = format->keepsAlpha && (colorDepth == 32 || colorDepth == 0);
    const toolbox::images::PixelsToEncode pixels = PixelsOf(**source, rect, alpha);
    // The reduced depths exist for PNG alone. Other codecs ignore colorDepth here apart from the
    // alpha choice above.
    const bool reduced = codecType == kPNGCodecType && toolbox::images::IsReducedPNGDepth(colorDepth);
    std::vector<unsigned char> bytes;
    if (OSErr status = reduced ? toolbox::images::EncodeReducedPNG(pixels, colorDepth, bytes)
                               : format->encode(pixels, quality, bytes);
        status != noErr)
        return status;
    // The true size is known only after encoding, so the check comes here. Nothing has been
    // written to data or the description yet; a buffer sized by GetMaxCompressionSize is the way
    // to avoid this error.
    if (bytes.size() > std::size_t(bufferSize)) return codecSpatialErr;
    std::memcpy(data, bytes.data(), bytes.size());
    ImageDescriptionFields fields;
    fields.codecType = codecType;
    fields.spatialQuality = quality;
    // The size recorded is that of the clipped rectangle: if 30 of 100 columns lie outside the
    // map, the width is 70.
    fields.width = static_cast<SInt16>(pixels.width);
    fields.height = static_cast<SInt16>(pixels.height);
    fields.dataSize = static_cast<SInt32>(bytes.size());
    // Depth states what was encoded, not what was asked for: a request for 32 on a fully opaque
    // image is recorded as 24.
    fields.depth = pixels.hasAlpha ? 32 : reduced ? colorDepth : 24;
    const std::size_t nameLength = std::strlen(format->name);
    fields.name[0] = static_cast<char>(nameLength);
    std::memcpy(fields.name + 1, format->name, nameLength);
    // The caller's handle is resized and filled last, so an error from here comes after data
    // already holds the compressed file.
    return WriteImageDescription(description, fields);
}

OSErr DecompressImage(Ptr data, ImageDescriptionHandle description, PixMapHandle destination,
                      const Rect* sourceRect, const Rect* destinationRect, SInt16 mode, RgnHandle mask) {
    if (destinationRect == nullptr) return paramErr;
    ImageDescriptionFields fields;
    if (OSErr status = ReadImageDescription(description, fields); status != noErr) return status;
    const Rect whole{0, 0, fields.height, fields.width};
    const Rect& from = sourceRect != nullptr ? *sourceRect : whole;
    // An empty rectangle draws nothing and is no error. Returning here also keeps the divisions
    // below from dividing by zero.
    if (EmptyRect(&from) || EmptyRect(destinationRect)) return noErr;
    DrawRequest request;
    // The order matters: move the source corner to the origin, scale, then move to the
    // destination. With source columns 10 to 110 and destination columns 200 to 400 the scale is
    // 2, so 10 goes to 0, 0 and 200, and 110 goes to 100, 200 and 400. Scaling before the first
    // move would scale the source offset too.
    SetIdentityMatrix(&request.matrix);
    TranslateMatrix(&request.matrix, Long2Fix(-from.left), Long2Fix(-from.top));
    ScaleMatrix(&request.matrix,
                X2Fix(double(destinationRect->right - destinationRect->left) / (from.right - from.left)),
                X2Fix(double(destinationRect->bottom - destinationRect->top) / (from.bottom - from.top)), 0,
                0);
    TranslateMatrix(&request.matrix, Long2Fix(destinationRect->left), Long2Fix(destinationRect->top));
    request.mode = mode;
    request.mask = mask;
    return Draw(data, description, destination, &from, fields.dataSize, request);
}

OSErr FDecompressImage(Ptr data, ImageDescriptionHandle description, PixMapHandle destination,
                       const Rect* sourceRect, const MatrixRecord* matrix, SInt16 mode, RgnHandle mask,
                       PixMapHandle matte, const Rect*, CodecQ, DecompressorComponent, long bufferSize, void*,
                       void*) {
    // Mattes are not supported, and the call is refused rather than drawn without one.
    if (matte != nullptr) return paramErr;
    ImageDescriptionFields fields;
    if (OSErr status = ReadImageDescription(description, fields); status != noErr) return status;
    // A bufferSize of 0 means the caller states no size. Any other value must cover the data size
    // in the description.
    if (bufferSize != 0 && bufferSize < fields.dataSize) return paramErr;
    DrawRequest request;
    // The matrix is used as given, without allowing for the corner of sourceRect. DecompressImage,
    // in contrast, builds that shift into its own matrix. Null means identity.
    if (matrix != nullptr)
        request.matrix = *matrix;
    else
        SetIdentityMatrix(&request.matrix);
    request.mode = mode;
    request.mask = mask;
    return Draw(data, description, destination, sourceRect, fields.dataSize, request);
}
