// Picture records: PNG decoding through libpng's simplified reader, and the record
// layout (size, frame, PNG bytes) described in toolbox/pictures.h.
#include "resources/picture_record.h"

#include <png.h>

#include <cstring>

namespace toolbox::resources {

namespace {

// The eight bytes every PNG stream starts with.
constexpr unsigned char kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Scales a colour component by alpha (both 0..255), rounding to nearest.
UInt32 Premultiply(UInt32 component, UInt32 alpha) {
    return (component * alpha + 127) / 255;
}

} // namespace

// True when bytes begin with the PNG signature.
bool HasPNGSignature(std::span<const unsigned char> bytes) {
    return bytes.size() >= sizeof kPNGSignature &&
           std::memcmp(bytes.data(), kPNGSignature, sizeof kPNGSignature) == 0;
}

// Decodes a PNG stream into premultiplied ARGB pixels.
bool DecodePNG(std::span<const unsigned char> png, PicturePixels& pixels, std::string& error) {
    if (!HasPNGSignature(png)) {
        error = "not a PNG stream";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        error = std::string("damaged PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 ||
        UInt64(image.width) * UInt64(image.height) > UInt64(kPictureMaximumPixels)) {
        error = "PNG of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels is larger than " + std::to_string(kPictureMaximumPixels) + " pixels";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(std::size_t(image.width) * image.height * 4);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = std::string("damaged PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.argb.resize(std::size_t(image.width) * image.height);
    for (std::size_t index = 0; index < pixels.argb.size(); ++index) {
        const unsigned char* source = &rgba[index * 4];
        UInt32 alpha = source[3];
        pixels.argb[index] = (alpha << 24) | (Premultiply(source[0], alpha) << 16) |
                             (Premultiply(source[1], alpha) << 8) | Premultiply(source[2], alpha);
    }
    return true;
}

// Builds the picture record for a PNG stream.
bool BuildPictureRecord(std::span<const unsigned char> png, std::vector<unsigned char>& record,
                        std::string& error) {
    PicturePixels pixels;
    if (!DecodePNG(png, pixels, error)) return false;
    if (pixels.width > 32767 || pixels.height > 32767) {
        error = "a picture frame holds at most 32767 x 32767 pixels";
        return false;
    }
    record.assign(std::size_t(kPictureHeaderSize), 0);
    std::size_t total = record.size() + png.size();
    // picSize keeps only the low 16 bits of the size, as it always has for large pictures.
    WriteBigEndian16(&record[0], static_cast<UInt16>(total & 0xFFFF));
    WriteBigEndian16(&record[2], 0);
    WriteBigEndian16(&record[4], 0);
    WriteBigEndian16(&record[6], static_cast<UInt16>(pixels.height));
    WriteBigEndian16(&record[8], static_cast<UInt16>(pixels.width));
    record.insert(record.end(), png.begin(), png.end());
    return true;
}

} // namespace toolbox::resources
