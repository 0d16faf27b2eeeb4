// JPEG through libjpeg-turbo: baseline and progressive JPEGs in grey, colour or CMYK read to
// RGB; JFIF files written in colour at a quality from the CodecQ.
//
// libjpeg reports errors through its error_exit hook, which cannot return: the hook jumps
// back (longjmp) to the function that set the jump point. Those functions therefore own no
// C++ objects: buffers are made by their callers, which also know the header's size first.
// Warnings (a file cut short is finished with grey) are not printed.
#include "images/image_formats.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <new>

namespace toolbox::images {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void Silent(j_common_ptr) {}

void Prepare(jpeg_common_struct& info, ErrorManager& errors) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.output_message = Silent;
}

bool Recognises(std::span<const unsigned char> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// What the header says: size and colour space.
struct Header {
    SInt32 width = 0, height = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    int components = 0;
};

// Reads the header; false for data libjpeg refuses.
bool ReadHeader(std::span<const unsigned char> bytes, Header& header) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    Prepare(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    header.width = static_cast<SInt32>(info.image_width);
    header.height = static_cast<SInt32>(info.image_height);
    header.space = info.jpeg_color_space;
    header.components = info.num_components;
    jpeg_destroy_decompress(&info);
    return true;
}

// The colour space asked of libjpeg for a file's colour space, and its samples per pixel.
J_COLOR_SPACE OutputSpace(J_COLOR_SPACE space) {
    if (space == JCS_GRAYSCALE) return JCS_GRAYSCALE;
    if (space == JCS_CMYK || space == JCS_YCCK) return JCS_CMYK;
    return JCS_RGB;
}
int SamplesOf(J_COLOR_SPACE output) {
    return output == JCS_GRAYSCALE ? 1 : output == JCS_CMYK ? 4 : 3;
}

// An ARGB word from one decoded pixel; Adobe's CMYK files store the inks inverted.
std::uint32_t PixelOf(const JSAMPLE* sample, J_COLOR_SPACE output, bool adobe) {
    if (output == JCS_GRAYSCALE) return Argb(255, sample[0], sample[0], sample[0]);
    if (output == JCS_RGB) return Argb(255, sample[0], sample[1], sample[2]);
    auto ink = [&](int index) { return adobe ? std::uint32_t(sample[index]) : 255u - sample[index]; };
    const std::uint32_t black = ink(3);
    return Argb(255, ink(0) * black / 255, ink(1) * black / 255, ink(2) * black / 255);
}

// Decodes into pixels (width × height words), row holding one row's samples.
bool DecodeInto(std::span<const unsigned char> bytes, J_COLOR_SPACE output, std::uint32_t* pixels,
                JSAMPLE* row) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    Prepare(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = output;
    jpeg_start_decompress(&info);
    const bool adobe = info.saw_Adobe_marker;
    const int samples = SamplesOf(output);
    while (info.output_scanline < info.output_height) {
        std::uint32_t* target = pixels + std::size_t(info.output_scanline) * info.output_width;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
        for (JDIMENSION x = 0; x < info.output_width; ++x)
            target[x] = PixelOf(row + std::size_t(x) * samples, output, adobe);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

OSErr ReadInfo(std::span<const unsigned char> bytes, ImageInfo& info) {
    Header header;
    if (!Recognises(bytes) || !ReadHeader(bytes, header)) return codecBadDataErr;
    if (OSErr status = CheckImageSize(header.width, header.height); status != noErr) return status;
    info = ImageInfo{header.width, header.height, SInt16(header.space == JCS_GRAYSCALE ? 40 : 24), false};
    return noErr;
}

OSErr Decode(std::span<const unsigned char> bytes, DecodedImage& image) {
    ImageInfo info;
    if (OSErr status = ReadInfo(bytes, info); status != noErr) return status;
    Header header;
    ReadHeader(bytes, header);
    const J_COLOR_SPACE output = OutputSpace(header.space);
    if (OSErr status = AllocatePixels(info, image); status != noErr) return status;
    std::vector<JSAMPLE> row;
    try {
        row.resize(std::size_t(info.width) * SamplesOf(output));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return DecodeInto(bytes, output, image.pixels.data(), row.data()) ? OSErr{noErr} : OSErr{codecBadDataErr};
}

// Compresses rgb (width × height × 3 samples) into a buffer libjpeg allocates.
bool EncodeInto(const JSAMPLE* rgb, SInt32 width, SInt32 height, int quality, unsigned char** buffer,
                unsigned long* size) {
    jpeg_compress_struct info;
    ErrorManager errors;
    Prepare(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {const_cast<JSAMPLE*>(rgb) + std::size_t(info.next_scanline) * width * 3};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

std::size_t MaximumSize(SInt32 width, SInt32 height) {
    // libjpeg-turbo's own bound for any quality and subsampling.
    return std::size_t((width + 15) & ~15) * std::size_t((height + 15) & ~15) * 6 + 2048;
}

OSErr Encode(const PixelsToEncode& pixels, CodecQ quality, std::vector<unsigned char>& out) {
    std::vector<JSAMPLE> rgb;
    try {
        rgb.resize(std::size_t(pixels.width) * std::size_t(pixels.height) * 3);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    JSAMPLE* sample = rgb.data();
    for (SInt32 y = 0; y < pixels.height; ++y)
        for (SInt32 x = 0; x < pixels.width; ++x) {
            const std::uint32_t pixel = pixels.pixels[std::ptrdiff_t(y) * pixels.rowWords + x];
            *sample++ = static_cast<JSAMPLE>(pixel >> 16);
            *sample++ = static_cast<JSAMPLE>(pixel >> 8);
            *sample++ = static_cast<JSAMPLE>(pixel);
        }
    const int jpegQuality =
        std::clamp(int(std::min<CodecQ>(quality, codecLosslessQuality) * 100 / codecLosslessQuality), 5, 100);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool written = EncodeInto(rgb.data(), pixels.width, pixels.height, jpegQuality, &buffer, &size);
    OSErr status = written ? OSErr{noErr} : OSErr{codecErr};
    if (written) {
        try {
            out.insert(out.end(), buffer, buffer + size);
        } catch (const std::bad_alloc&) {
            status = memFullErr;
        }
    }
    std::free(buffer);
    return status;
}

} // namespace

const ImageFormat kJPEGFormat{"JPEG",    kJPEGCodecType, kQTFileTypeJPEG, false,       &Recognises,
                              &ReadInfo, &Decode,        &Encode,         &MaximumSize};

} // namespace toolbox::images
