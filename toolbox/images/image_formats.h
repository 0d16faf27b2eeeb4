// Image file formats: readers and writers of PNG (libpng), JPEG (libjpeg-turbo), GIF
// (giflib) and BMP (our own), behind one table the graphics importers, the compressors and
// the exporters share.
//
// Every reader checks the signature of its own format only, refuses images wider or higher
// than kMaximumImageSide or of more than kMaximumImagePixels pixels (codecSizeErr) before it
// allocates pixels, and answers damaged or cut-short data with codecBadDataErr; nothing is
// read outside the bytes given. Decoded pixels are 32-bit ARGB words in the machine's order
// with straight alpha, rows from the top.
#pragma once

#include <toolbox/graphics_importers.h>
#include <toolbox/image_compression.h>

#include <cstdint>
#include <span>
#include <vector>

namespace toolbox::images {

using quicktime::DecodedImage;
using quicktime::ImageInfo;

// Pixels to encode: ARGB words in the machine's order, straight alpha.
struct PixelsToEncode {
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t rowWords = 0;
    SInt32 width = 0;
    SInt32 height = 0;
    bool hasAlpha = false; // write the alpha channel (where the format has one)
};

// One file format: how it is recognised, read and written.
struct ImageFormat {
    const char* name;    // "PNG"
    CodecType codecType; // the compressor's type: 'png '
    OSType fileType;     // the file type of its files: 'PNGf'
    bool keepsAlpha;     // its files can hold alpha (GIF: a transparent colour)
    bool (*recognises)(std::span<const unsigned char> bytes);
    OSErr (*readInfo)(std::span<const unsigned char> bytes, ImageInfo& info);
    OSErr (*decode)(std::span<const unsigned char> bytes, DecodedImage& image);
    // Appends the whole file to out; quality is a CodecQ (JPEG only).
    OSErr (*encode)(const PixelsToEncode& pixels, CodecQ quality, std::vector<unsigned char>& out);
    // The most bytes encode can append for an image of that size.
    std::size_t (*maximumSize)(SInt32 width, SInt32 height);
};

extern const ImageFormat kPNGFormat;
extern const ImageFormat kJPEGFormat;
extern const ImageFormat kGIFFormat;
extern const ImageFormat kBMPFormat;

// The format whose compressor type, respectively file type, this is; null when none.
const ImageFormat* FormatForCodec(CodecType codecType);
const ImageFormat* FormatForFileType(OSType fileType);

// codecSizeErr unless the size is one the readers take (positive, within the limits).
OSErr CheckImageSize(std::int64_t width, std::int64_t height);
// The pixels of an image of that size, all transparent black; memFullErr when they cannot
// be had.
OSErr AllocatePixels(const ImageInfo& info, DecodedImage& image);

// ARGB word from 8-bit channels.
constexpr std::uint32_t Argb(std::uint32_t alpha, std::uint32_t red, std::uint32_t green,
                             std::uint32_t blue) {
    return alpha << 24 | red << 16 | green << 8 | blue;
}

} // namespace toolbox::images
