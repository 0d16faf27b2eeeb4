// Pictures the image tests make and read back with their own encoders and decoders (libpng's
// simplified interface, libjpeg, giflib, and a small BMP reader), independent of the
// toolbox's readers and writers: known pixels in, expected pixels out.
//
// A Picture's pixels are ARGB words (alpha in the high byte) with straight alpha.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace image_test {

// Generates test pictures, encodes and decodes them as PNG, JPEG, GIF and 24-bit BMP, and compares
// the results pixel by pixel. Picture is the common currency: Pattern and Blocks make one, an
// Encode function turns it into file bytes, a Decode function turns bytes back into one, and
// SamePixels reports the differences. The PNG, JPEG and BMP decoders signal failure with an empty
// Picture, as the GIF decoder does when it cannot open or read the data, so callers should check
// the size before using pixels. Formats without alpha drop it on encoding and come back opaque.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // width × height, rows from the top

    // Rows follow each other without padding, so with width 4 the pixel (1, 2) is element 2 * 4 +
    // 1 = 9. The coordinates are not checked and must lie inside the picture.
    std::uint32_t at(int x, int y) const { return argb[std::size_t(y) * width + x]; }
    std::uint32_t& at(int x, int y) { return argb[std::size_t(y) * width + x]; }
};

// The parts are not masked, so each must be at most 255 or it would spill into the channel above.
// Argb(255, 0, 128, 0) gives FF008000.
inline std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// A picture of distinct colours per pixel: red rises to the right, green downwards, blue
// with both; with alpha, the alpha falls to the right (opaque at the left edge, and the
// right quarter fully transparent).
inline Picture Pattern(int width, int height, bool withAlpha = false) {
    Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t alpha = 255;
            // With width 8, column 5 gets 255 - 1275 / 8 = 96, while columns 6 and 7 satisfy x * 4
            // >= 24 and become fully transparent.
            if (withAlpha) alpha = x * 4 >= width * 3 ? 0 : 255 - std::uint32_t(x * 255 / width);
            // Dividing by width - 1 makes the last column reach exactly 255, and the max keeps a
            // picture one pixel wide or high from dividing by zero. Blue wraps around: x + y = 7
            // gives 259, stored as 3.
            picture.at(x, y) = Argb(alpha, (x * 255 / std::max(width - 1, 1)) & 0xFF,
                                    (y * 255 / std::max(height - 1, 1)) & 0xFF, ((x + y) * 37) & 0xFF);
        }
    return picture;
}

// A picture of few colours (blocks of four), for formats with palettes.
inline Picture Blocks(int width, int height) {
    const std::uint32_t colours[4] = {Argb(255, 255, 0, 0), Argb(255, 0, 128, 0), Argb(255, 0, 0, 255),
                                      Argb(255, 250, 250, 10)};
    Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    // The colour changes every four pixels in both directions: (5, 9) lies in block column 1 and
    // row 2, so it takes colour index 3. Neighbouring blocks to the right or below have different
    // colours.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.at(x, y) = colours[(x / 4 + y / 4) % 4];
    return picture;
}

// ---- PNG ----

enum class PngKind { RGBA, RGB, Gray, Palette, PaletteWithTransparency };

// Flattens the pixels into the sample layout of the chosen kind and lets libpng's simplified
// interface write it to memory. A refusal by libpng gives an empty vector.
inline std::vector<unsigned char> EncodePNG(const Picture& picture, PngKind kind = PngKind::RGBA) {
    // The simplified interface expects the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    std::vector<unsigned char> samples, colormap;
    switch (kind) {
    case PngKind::RGBA:
    case PngKind::RGB:
    case PngKind::Gray: {
        const int channels = kind == PngKind::RGBA ? 4 : kind == PngKind::RGB ? 3 : 1;
        image.format = kind == PngKind::RGBA  ? PNG_FORMAT_RGBA
                       : kind == PngKind::RGB ? PNG_FORMAT_RGB
                                              : PNG_FORMAT_GRAY;
        for (std::uint32_t pixel : picture.argb) {
            if (channels == 1) {
                samples.push_back((pixel >> 8) & 0xFF); // the green channel as grey
                continue;
            }
            // The samples go out in the byte order R, G, B and then A, matching the format chosen
            // above, whereas the ARGB word keeps alpha in its top byte.
            samples.push_back((pixel >> 16) & 0xFF);
            samples.push_back((pixel >> 8) & 0xFF);
            samples.push_back(pixel & 0xFF);
            if (channels == 4) samples.push_back(pixel >> 24);
        }
        break;
    }
    default: { // two colours: black, and white (transparent with PaletteWithTransparency)
        const bool clear = kind == PngKind::PaletteWithTransparency;
        image.format = clear ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGB_COLORMAP;
        image.colormap_entries = 2;
        // Entries are consecutive bytes in the order of the format: four per colour with alpha,
        // where the white entry ends in 0, and three without.
        colormap = clear ? std::vector<unsigned char>{0, 0, 0, 255, 255, 255, 255, 0}
                         : std::vector<unsigned char>{0, 0, 0, 255, 255, 255};
        // Only red decides the index: 128 and above selects white, anything lower black.
        for (std::uint32_t pixel : picture.argb)
            samples.push_back((pixel >> 16 & 0xFF) >= 128 ? 1 : 0);
        break;
    }
    }
    // The first call gets no memory and only reports the size needed; the second writes, and the
    // vector is then cut to the size reported. A row stride of 0 means the rows are packed without
    // gaps.
    png_alloc_size_t size = 0;
    const void* map = colormap.empty() ? nullptr : colormap.data();
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, map)) return {};
    std::vector<unsigned char> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, samples.data(), 0, map)) return {};
    png.resize(size);
    return png;
}

inline Picture DecodePNG(const std::vector<unsigned char>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    // Setting the format between the two read calls makes libpng convert whatever the file stores,
    // grey or palette included, to RGBA. It must precede PNG_IMAGE_SIZE, which computes the buffer
    // size from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
    Picture picture{int(image.width), int(image.height), {}};
    for (std::size_t index = 0; index < rgba.size(); index += 4)
        picture.argb.push_back(Argb(rgba[index + 3], rgba[index], rgba[index + 1], rgba[index + 2]));
    return picture;
}

// ---- JPEG ----

struct JpegErrors {
    // This has to stay the first member: libjpeg only knows a pointer to it, and JpegFail casts
    // that pointer back to the whole structure to reach jump.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};
// libjpeg requires its error_exit handler not to return, so this jumps back to the setjmp in the
// function that started the work, which then sees 1.
[[noreturn]] inline void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
// Replaces libjpeg's printing of messages so that damaged input does not clutter the test output.
inline void JpegQuiet(j_common_ptr) {}

// Samples to compress (built by the caller before the jump point).
inline bool CompressJPEG(const unsigned char* samples, int width, int height, bool gray, int quality,
                         unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    // The handlers are replaced after jpeg_std_error, which fills in the whole table and would
    // overwrite them.
    errors.base.error_exit = JpegFail;
    errors.base.output_message = JpegQuiet;
    // The jump point must be set before the first call that can fail. A longjmp does not run C++
    // destructors, so this function keeps no vectors of its own and works on plain pointers.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg stores the result through out and size, allocating memory as needed; that memory
    // belongs to the caller even after the compressor is destroyed.
    jpeg_mem_dest(&info, out, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality comes
    // afterwards because the defaults would reset it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const int stride = width * (gray ? 1 : 3);
    // libjpeg advances next_scanline itself as rows are written, so the loop needs no counter of
    // its own.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(samples) + std::size_t(info.next_scanline) * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

inline std::vector<unsigned char> EncodeJPEG(const Picture& picture, bool gray = false, int quality = 90) {
    std::vector<unsigned char> samples;
    for (std::uint32_t pixel : picture.argb) {
        if (gray) {
            // Green stands for grey, as in EncodePNG, so a grey result can be compared with the
            // green channel of the source.
            samples.push_back((pixel >> 8) & 0xFF);
            continue;
        }
        samples.push_back((pixel >> 16) & 0xFF);
        samples.push_back((pixel >> 8) & 0xFF);
        samples.push_back(pixel & 0xFF);
    }
    // Starting from null and 0 tells libjpeg to allocate the buffer itself.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> jpeg;
    if (CompressJPEG(samples.data(), picture.width, picture.height, gray, quality, &buffer, &size))
        jpeg.assign(buffer, buffer + size);
    // The buffer is freed whether or not compression succeeded; if none was allocated, freeing
    // null does nothing.
    std::free(buffer);
    return jpeg;
}

// Decodes into rgb (sized by the caller from the header) as RGB samples.
inline bool DecompressJPEG(const std::vector<unsigned char>& bytes, unsigned char* rgb, int* width,
                           int* height) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegFail;
    errors.base.output_message = JpegQuiet;
    // As in CompressJPEG, the jump point comes before any decoder call, and the output memory
    // belongs to the caller so that no destructor is skipped.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    *width = int(info.image_width);
    *height = int(info.image_height);
    // A null rgb means that only the dimensions are wanted; the decoder is then destroyed without
    // starting on the pixels.
    if (rgb != nullptr) {
        // The output colour space can be chosen only between reading the header and starting.
        // Forcing RGB gives three bytes per pixel for grey files too, which the row arithmetic
        // below relies on.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = rgb + std::size_t(info.output_scanline) * info.output_width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return true;
}

inline Picture DecodeJPEG(const std::vector<unsigned char>& bytes) {
    int width = 0, height = 0;
    // The first pass reads only the header to learn the size, and the second decodes from the
    // start into a buffer of width * height * 3 bytes.
    if (!DecompressJPEG(bytes, nullptr, &width, &height)) return {};
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    if (!DecompressJPEG(bytes, rgb.data(), &width, &height)) return {};
    Picture picture{width, height, {}};
    for (std::size_t index = 0; index < rgb.size(); index += 3)
        picture.argb.push_back(Argb(255, rgb[index], rgb[index + 1], rgb[index + 2]));
    return picture;
}

// ---- GIF ----

struct GifOptions {
    int transparentIndex = -1;             // a palette index written as transparent
    int left = 0, top = 0;                 // the frame's place on its screen
    int screenWidth = 0, screenHeight = 0; // 0: the picture's size
    bool interlaced = false;
};

// giflib hands over its output here, and UserData is the vector passed to EGifOpen. Returning the
// full count reports success; a smaller number would count as a write error.
inline int GifWrite(GifFileType* file, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<unsigned char>*>(file->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// A GIF of a picture of at most 256 opaque colours (palette in order of first use).
inline std::vector<unsigned char> EncodeGIF(const Picture& picture, const GifOptions& options = {}) {
    std::vector<GifColorType> palette;
    std::vector<GifByteType> indexes;
    for (std::uint32_t pixel : picture.argb) {
        // The conversions keep the low byte of each shifted word, which drops the alpha. Pixels
        // that differ only in alpha therefore share one palette entry.
        const GifColorType colour{GifByteType(pixel >> 16), GifByteType(pixel >> 8), GifByteType(pixel)};
        std::size_t index = 0;
        while (index < palette.size() && std::memcmp(&palette[index], &colour, sizeof colour) != 0)
            ++index;
        if (index == palette.size()) palette.push_back(colour);
        indexes.push_back(GifByteType(index));
    }
    // A GIF colour table has a power of two entries, at least 2. Five colours give a table of 8,
    // and resize fills the three spare entries with black.
    int mapSize = 2;
    while (mapSize < int(palette.size()))
        mapSize *= 2;
    palette.resize(std::size_t(mapSize));
    std::vector<unsigned char> out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, GifWrite, &error);
    ColorMapObject* map = GifMakeMapObject(mapSize, palette.data());
    EGifSetGifVersion(file, true);
    EGifPutScreenDesc(file, options.screenWidth ? options.screenWidth : picture.width,
                      options.screenHeight ? options.screenHeight : picture.height, 8, 0, map);
    // The control extension applies to the image that follows it, so it must be written before the
    // image descriptor.
    if (options.transparentIndex >= 0) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, options.transparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    }
    // The null colour map makes the image use the palette of the screen.
    EGifPutImageDesc(file, options.left, options.top, picture.width, picture.height, options.interlaced,
                     nullptr);
    std::vector<int> rows;
    if (options.interlaced) {
        // giflib writes lines in the order it receives them, so interlacing has to be done here.
        // For height 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
        const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = starts[pass]; row < picture.height; row += steps[pass])
                rows.push_back(row);
    } else {
        for (int row = 0; row < picture.height; ++row)
            rows.push_back(row);
    }
    for (int row : rows)
        EGifPutLine(file, indexes.data() + std::size_t(row) * picture.width, picture.width);
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    return out;
}

struct GifSource {
    // This is a borrowed pointer, so the vector must outlive the decoding.
    const std::vector<unsigned char>* bytes;
    std::size_t position;
};
inline int GifRead(GifFileType* file, GifByteType* target, int count) {
    auto* source = static_cast<GifSource*>(file->UserData);
    // position does not pass the end, because at most the remaining bytes are taken. At the end
    // this returns 0, and giflib treats a short read as an error.
    const std::size_t left = source->bytes->size() - source->position;
    const std::size_t taken = std::min<std::size_t>(std::size_t(count), left);
    std::memcpy(target, source->bytes->data() + source->position, taken);
    source->position += taken;
    return int(taken);
}

// The first image of a GIF on its screen (transparent where it leaves the screen bare).
inline Picture DecodeGIF(const std::vector<unsigned char>& bytes) {
    GifSource source{&bytes, 0};
    int error = 0;
    GifFileType* file = DGifOpen(&source, GifRead, &error);
    if (file == nullptr) return {};
    Picture picture;
    if (DGifSlurp(file) == GIF_OK && file->ImageCount > 0) {
        // The picture has the size of the screen, not of the image, and starts as zeros, which is
        // fully transparent black.
        picture = Picture{file->SWidth, file->SHeight,
                          std::vector<std::uint32_t>(std::size_t(file->SWidth) * file->SHeight)};
        const SavedImage& image = file->SavedImages[0];
        GraphicsControlBlock control{};
        // If the image has no control extension, this stays -1, which no index from 0 to 255 can
        // match, so all its pixels are drawn.
        control.TransparentColor = -1;
        DGifSavedExtensionToGCB(file, 0, &control);
        // A palette belonging to the image itself takes precedence over the screen's.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
        for (int y = 0; y < image.ImageDesc.Height; ++y)
            for (int x = 0; x < image.ImageDesc.Width; ++x) {
                const int index = image.RasterBits[std::size_t(y) * image.ImageDesc.Width + x];
                if (index == control.TransparentColor) continue;
                const GifColorType& colour = map->Colors[index];
                // Left and Top shift the image to its place on the screen: with Left 3, its column
                // 0 lands in column 3.
                picture.at(image.ImageDesc.Left + x, image.ImageDesc.Top + y) =
                    Argb(255, colour.Red, colour.Green, colour.Blue);
            }
    }
    DGifCloseFile(file, &error);
    return picture;
}

// ---- BMP (24-bit, uncompressed) ----

inline void PutLittle(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    // The lowest byte goes first: 54 in four bytes is 36 00 00 00 in hex. Written with three
    // bytes, an RGB word comes out as blue, green, red, the order BMP pixels use.
    for (int index = 0; index < bytes; ++index)
        out.push_back((value >> (8 * index)) & 0xFF);
}

// A 24-bit bottom-up BMP of the picture's colours.
inline std::vector<unsigned char> EncodeBMP24(const Picture& picture) {
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes, and (15 + 3) with the
    // low two bits cleared gives 16.
    const std::size_t rowSize = (std::size_t(picture.width) * 3 + 3) & ~std::size_t{3};
    std::vector<unsigned char> out{'B', 'M'};
    // The pixels start after 54 bytes: a 14-byte file header and a 40-byte info header.
    PutLittle(out, std::uint32_t(54 + rowSize * picture.height), 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 54, 4);
    // The info header begins with its own size, 40, then width and height. A positive height means
    // that the bottom row is stored first.
    for (std::uint32_t word : {40u, std::uint32_t(picture.width), std::uint32_t(picture.height)})
        PutLittle(out, word, 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 24, 2);
    // These six zeros complete the 40 bytes. The first is the compression field at offset 30,
    // which DecodeBMP24 requires to be 0.
    for (int field = 0; field < 6; ++field)
        PutLittle(out, 0, 4);
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x)
            PutLittle(out, picture.at(x, y) & 0xFFFFFF, 3);
        out.insert(out.end(), rowSize - std::size_t(picture.width) * 3, 0);
    }
    return out;
}

inline Picture DecodeBMP24(const std::vector<unsigned char>& bytes) {
    auto little = [&](std::size_t at, int count) {
        std::uint32_t value = 0;
        // Starting at the highest byte and shifting left undoes PutLittle. There is no bounds
        // check, so callers must have verified the size first.
        for (int index = count - 1; index >= 0; --index)
            value = value << 8 | bytes[at + index];
        return value;
    };
    // The length test stands first because the later conditions read bytes up to offset 33.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || little(28, 2) != 24 || little(30, 4) != 0)
        return {};
    // The height is read as signed, so a top-down file, which stores it negative, is rejected
    // below.
    const int width = int(little(18, 4)), height = int(std::int32_t(little(22, 4)));
    const std::size_t offset = little(10, 4), rowSize = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
    if (height <= 0 || offset + rowSize * height > bytes.size()) return {};
    Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Stored rows run from the bottom: with height 3, picture row 0 is read from stored
            // row 2.
            const unsigned char* pixel =
                bytes.data() + offset + std::size_t(height - 1 - y) * rowSize + std::size_t(x) * 3;
            picture.at(x, y) = Argb(255, pixel[2], pixel[1], pixel[0]);
        }
    return picture;
}

// Reads a whole file.
inline std::vector<unsigned char> ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, the same result as an empty file.
    std::vector<unsigned char> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[65536];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + count);
        std::fclose(file);
    }
    return bytes;
}

// First few pixels where two pictures differ.
inline ::testing::AssertionResult SamePixels(const Picture& got, const Picture& expected) {
    if (got.argb.size() != expected.argb.size()) return ::testing::AssertionFailure() << "sizes differ";
    int wrong = 0;
    std::string text;
    // Every difference is counted, but only the first four are described, which keeps the message
    // short for pictures that differ widely.
    for (std::size_t index = 0; index < got.argb.size(); ++index)
        if (got.argb[index] != expected.argb[index] && ++wrong <= 4) {
            char line[96];
            // The position is recovered from the index: with width 4, index 9 is printed as [1,2].
            std::snprintf(line, sizeof line, " [%zu,%zu] %08X not %08X", index % got.width, index / got.width,
                          got.argb[index], expected.argb[index]);
            text += line;
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << text;
}

} // namespace image_test
