// PNG through libpng's simplified interface: reading any PNG into 8-bit RGBA, writing RGB
// or RGBA.
#include "images/image_formats.h"

#include <png.h>

#include <cstring>
#include <new>

namespace toolbox::images {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The length is tested first, so memcmp never looks past the end of data shorter than the
// signature.
bool Recognises(std::span<const unsigned char> bytes) {
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

// Opens the image's header into image (which the caller frees with png_image_free).
OSErr Begin(std::span<const unsigned char> bytes, png_image& image) {
    // Even on an error return the image may hold libpng's state, for instance when CheckImageSize
    // refuses a size after the header was opened, so callers free it on failure too.
    if (!Recognises(bytes)) return codecBadDataErr;
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return codecBadDataErr;
    return CheckImageSize(image.width, image.height);
}

ImageInfo InfoOf(const png_image& image) {
    ImageInfo info;
    info.width = static_cast<SInt32>(image.width);
    info.height = static_cast<SInt32>(image.height);
    info.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0; // an alpha channel or tRNS
    if (info.hasAlpha)
        info.depth = 32;
    else if ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0)
        info.depth = 8;
    else
        info.depth = (image.format & PNG_FORMAT_FLAG_COLOR) != 0 ? 24 : 40;
    return info;
}

OSErr ReadInfo(std::span<const unsigned char> bytes, ImageInfo& info) {
    // Zeroed so that png_image_free has nothing to release when Begin stops at the signature.
    png_image image{};
    OSErr status = Begin(bytes, image);
    if (status == noErr) info = InfoOf(image);
    png_image_free(&image);
    return status;
}

OSErr Decode(std::span<const unsigned char> bytes, DecodedImage& decoded) {
    png_image image{};
    OSErr status = Begin(bytes, image);
    if (status == noErr) status = AllocatePixels(InfoOf(image), decoded);
    if (status != noErr) {
        png_image_free(&image);
        return status;
    }
    // Asks libpng to convert whatever the file holds to four 8-bit samples per pixel;
    // PNG_IMAGE_SIZE below depends on this format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba;
    try {
        rgba.resize(PNG_IMAGE_SIZE(image));
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return memFullErr;
    }
    // This call releases libpng's state itself, whether it succeeds or fails, so neither path
    // below frees the image.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return codecBadDataErr;
    for (std::size_t index = 0; index < decoded.pixels.size(); ++index) {
        const unsigned char* pixel = rgba.data() + index * 4;
        decoded.pixels[index] = Argb(pixel[3], pixel[0], pixel[1], pixel[2]);
    }
    return noErr;
}

// Encode uses this as the room it gives libpng, so too low a value makes writing fail. For 100 ×
// 50, raw is 50 × 401 = 20050 and the result 20050 + 156 + 4096 = 24302.
std::size_t MaximumSize(SInt32 width, SInt32 height) {
    // Filtered rows of RGBA, plus what deflate and the chunks around it may add.
    const std::size_t raw = std::size_t(height) * (1 + std::size_t(width) * 4);
    return raw + raw / 128 + 4096;
}

// The quality is ignored, as PNG compression loses nothing. The file goes behind whatever out
// already holds, and a failed write leaves those earlier bytes as they were.
OSErr Encode(const PixelsToEncode& pixels, CodecQ, std::vector<unsigned char>& out) {
    const int channels = pixels.hasAlpha ? 4 : 3;
    std::vector<unsigned char> samples;
    try {
        samples.resize(std::size_t(pixels.width) * std::size_t(pixels.height) * channels);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    unsigned char* sample = samples.data();
    for (SInt32 y = 0; y < pixels.height; ++y)
        for (SInt32 x = 0; x < pixels.width; ++x) {
            const std::uint32_t pixel = pixels.pixels[std::ptrdiff_t(y) * pixels.rowWords + x];
            *sample++ = static_cast<unsigned char>(pixel >> 16);
            *sample++ = static_cast<unsigned char>(pixel >> 8);
            *sample++ = static_cast<unsigned char>(pixel);
            if (pixels.hasAlpha) *sample++ = static_cast<unsigned char>(pixel >> 24);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = pixels.hasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const std::size_t start = out.size();
    // Going in, size is the room available; libpng replaces it with the bytes written, which the
    // last resize uses to trim out.
    png_alloc_size_t size = MaximumSize(pixels.width, pixels.height);
    try {
        out.resize(start + size);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    const bool written =
        png_image_write_to_memory(&image, out.data() + start, &size, 0, samples.data(), 0, nullptr);
    png_image_free(&image);
    if (!written) {
        out.resize(start);
        return codecErr;
    }
    out.resize(start + size);
    return noErr;
}

} // namespace

// Filled by position, in the order of ImageFormat's members; true is keepsAlpha, matching the RGBA
// that Encode writes when hasAlpha is set.
const ImageFormat kPNGFormat{"PNG",     kPNGCodecType, kQTFileTypePNG, true,        &Recognises,
                             &ReadInfo, &Decode,       &Encode,        &MaximumSize};

} // namespace toolbox::images
