// PNG files of grey, 1-bit and fixed-palette pixels, through libpng's full write interface.
#include "images/png_reduced.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <new>

namespace toolbox::images {

namespace {

struct PaletteColour {
    unsigned char red, green, blue;
};

// The position of an entry is the sample SampleOf returns for depth 4, and EncodeReducedPNG writes
// the palette from this same table, so the two stay in step.
constexpr std::array<PaletteColour, 16> kSixteenColours{{{0, 0, 0},
                                                         {0, 0, 170},
                                                         {0, 170, 0},
                                                         {0, 170, 170},
                                                         {170, 0, 0},
                                                         {170, 0, 170},
                                                         {170, 85, 0},
                                                         {170, 170, 170},
                                                         {85, 85, 85},
                                                         {85, 85, 255},
                                                         {85, 255, 85},
                                                         {85, 255, 255},
                                                         {255, 85, 85},
                                                         {255, 85, 255},
                                                         {255, 255, 85},
                                                         {255, 255, 255}}};
// Runs from white to black, so sample 0 is white here, while in the grey depths 0 is black.
constexpr std::array<PaletteColour, 4> kFourGreys{
    {{255, 255, 255}, {192, 192, 192}, {64, 64, 64}, {0, 0, 0}}};

// The weights add up to 1000 and the 500 rounds to nearest, so white gives exactly 255 and pure
// red (76245 + 500) / 1000 = 76. Alpha is ignored.
unsigned Luminance(std::uint32_t pixel) {
    return ((pixel >> 16 & 0xFF) * 299 + (pixel >> 8 & 0xFF) * 587 + (pixel & 0xFF) * 114 + 500) / 1000;
}

// The sample of one pixel at the depth: a grey level or a palette index.
unsigned SampleOf(std::uint32_t pixel, SInt16 depth) {
    const unsigned red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
    switch (depth) {
    case 40:
        return Luminance(pixel);
    case 36:
        // Scales 0 to 255 onto 0 to 15, rounding to nearest: luminance 128 gives (1920 + 127) /
        // 255 = 8.
        return (Luminance(pixel) * 15 + 127) / 255;
    case 34:
        return (Luminance(pixel) * 3 + 127) / 255;
    case 1:
        return Luminance(pixel) >= 128 ? 1 : 0;
    case 8:
        // Each channel is rounded to one of six levels, and the levels form a base-6 number with
        // red first. Red 200, green 100, blue 0 gives levels 4, 2, 0 and index 156, whose palette
        // colour is 204, 102, 0.
        return (red * 5 + 127) / 255 * 36 + (green * 5 + 127) / 255 * 6 + (blue * 5 + 127) / 255;
    case 4: {
        unsigned best = 0, bestDistance = ~0u;
        for (unsigned index = 0; index < kSixteenColours.size(); ++index) {
            const int dr = int(red) - kSixteenColours[index].red,
                      dg = int(green) - kSixteenColours[index].green,
                      db = int(blue) - kSixteenColours[index].blue;
            // Squared distance in RGB, at most 3 × 255² = 195075, so the first entry always beats
            // the initial ~0u. Of equally near colours the lower index stays.
            const unsigned distance = unsigned(dr * dr + dg * dg + db * db);
            if (distance < bestDistance) {
                best = index;
                bestDistance = distance;
            }
        }
        return best;
    }
    default: { // 2
        // Entries are greys, so their red stands for the whole colour. Luminance 223 picks 192 (31
        // away, against 32 for white); 128 lies midway between 192 and 64 and keeps the lighter
        // one.
        const int luminance = int(Luminance(pixel));
        unsigned best = 0;
        for (unsigned index = 1; index < kFourGreys.size(); ++index)
            if (std::abs(luminance - kFourGreys[index].red) < std::abs(luminance - kFourGreys[best].red))
                best = index;
        return best;
    }
    }
}

// The io pointer is the out vector that EncodeReducedPNG registers with png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

} // namespace

// Must list the same depths as SampleOf, whose default case treats anything unlisted as depth 2.
bool IsReducedPNGDepth(SInt16 depth) {
    return depth == 40 || depth == 36 || depth == 34 || depth == 1 || depth == 8 || depth == 4 || depth == 2;
}

OSErr EncodeReducedPNG(const PixelsToEncode& pixels, SInt16 depth, std::vector<unsigned char>& out) {
    if (!IsReducedPNGDepth(depth) || pixels.width <= 0 || pixels.height <= 0) return paramErr;
    // Depths 40, 36 and 34 are greys of 8, 4 and 2 bits, and depth 1 is written as 1-bit grey; 8,
    // 4 and 2 are palette images.
    const bool grey = depth == 40 || depth == 36 || depth == 34 || depth == 1;
    // Read after setjmp below: kept in memory so that a longjmp cannot clobber it.
    volatile const int bits = depth == 40 ? 8 : depth == 36 ? 4 : depth == 34 ? 2 : depth;
    std::vector<png_color> palette;
    // Red varies slowest and blue fastest, so entry r × 36 + g × 6 + b matches SampleOf's index;
    // steps of 51 take level 5 to 255.
    if (depth == 8)
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    palette.push_back(png_color{png_byte(r * 51), png_byte(g * 51), png_byte(b * 51)});
    if (depth == 4)
        for (const PaletteColour& c : kSixteenColours)
            palette.push_back(png_color{c.red, c.green, c.blue});
    if (depth == 2)
        for (const PaletteColour& c : kFourGreys)
            palette.push_back(png_color{c.red, c.green, c.blue});
    // One byte per pixel at every depth; libpng packs the smaller samples while writing.
    std::vector<unsigned char> samples;
    try {
        samples.resize(std::size_t(pixels.width) * std::size_t(pixels.height));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    for (SInt32 y = 0; y < pixels.height; ++y)
        for (SInt32 x = 0; x < pixels.width; ++x)
            samples[std::size_t(y) * std::size_t(pixels.width) + std::size_t(x)] = static_cast<unsigned char>(
                SampleOf(pixels.pixels[std::ptrdiff_t(y) * pixels.rowWords + x], depth));
    // With no error handlers given, libpng reports a failure by jumping to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return memFullErr;
    png_infop info = png_create_info_struct(png);
    // Set before setjmp and not changed afterwards, so it still holds its value when an error
    // jumps back and out is cut to its old length.
    const std::size_t start = out.size();
    // A failed info struct and any later libpng error share this exit; the null test comes first,
    // so setjmp is skipped in that case.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.resize(start);
        return codecErr;
    }
    png_set_write_fn(png, &out, &AppendToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(pixels.width), png_uint_32(pixels.height), bits,
                 grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // pixels.
    if (!grey) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    // Tells libpng that rows hold one sample per byte; without it, rows would be taken as already
    // packed, for example two pixels to a byte at 4 bits.
    if (bits < 8) png_set_packing(png);
    for (SInt32 y = 0; y < pixels.height; ++y)
        png_write_row(png, samples.data() + std::size_t(y) * std::size_t(pixels.width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return noErr;
}

} // namespace toolbox::images
