// The table of image formats and the size limits every reader applies.
#include "images/image_formats.h"

#include <new>

namespace toolbox::images {

namespace {

// Finds an image format by codec or file type in one fixed table, and holds the size check and
// pixel allocation that the BMP and GIF decoders share.
const ImageFormat* const kFormats[] = {&kPNGFormat, &kJPEGFormat, &kGIFFormat, &kBMPFormat};

} // namespace

const ImageFormat* FormatForCodec(CodecType codecType) {
    for (const ImageFormat* format : kFormats)
        if (format->codecType == codecType) return format;
    return nullptr;
}

const ImageFormat* FormatForFileType(OSType fileType) {
    for (const ImageFormat* format : kFormats)
        if (format->fileType == fileType) return format;
    return nullptr;
}

OSErr CheckImageSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return codecBadDataErr;
    // The sides are tested first, so the product is taken only of sides already within their
    // limit.
    if (width > kMaximumImageSide || height > kMaximumImageSide || width * height > kMaximumImagePixels)
        return codecSizeErr;
    return noErr;
}

OSErr AllocatePixels(const ImageInfo& info, DecodedImage& image) {
    if (OSErr status = CheckImageSize(info.width, info.height); status != noErr) return status;
    image.info = info;
    try {
        // The zeros matter: the GIF decoder leaves them as clear pixels wherever its frame draws
        // nothing.
        image.pixels.assign(std::size_t(info.width) * std::size_t(info.height), 0);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

} // namespace toolbox::images
