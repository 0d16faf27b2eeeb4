// The PNG compressor's reduced depths: grey, 1-bit and fixed palettes, read back by libpng.
#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace {

// All fields start as zero or empty, so a file that libpng refuses compares unequal to the twelve
// colour bytes each case expects.
struct Decoded {
    int bitDepth = 0;
    int colourType = 0;
    std::vector<unsigned char> rgb;
};

// The header and the RGB pixels of a PNG file, through libpng alone.
Decoded Decode(const std::vector<char>& file) {
    Decoded decoded;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    // The depth and colour type come from the raw header because libpng's simplified reader
    // converts pixels to 8 bits and hides how they were stored. A PNG has an 8-byte signature,
    // then IHDR's 4-byte length, 4-byte type, width and height: 8 + 4 + 4 + 4 + 4 = 24.
    decoded.bitDepth = bytes[24];
    decoded.colourType = bytes[25];
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return decoded;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. Four pixels at three bytes give 12.
    image.format = PNG_FORMAT_RGB;
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr);
    return decoded;
}

TEST(PngDepths, EachDepthWritesItsOwnPixelKind) {
    const std::uint32_t colours[] = {0xFFFFFFFF, 0xFF000000, 0xFFC81E1E, 0xFF0A78FA};
    const Rect bounds{0, 0, 1, 4};
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    PixMapHandle pixels = GetGWorldPixMap(world);
    auto* row = reinterpret_cast<std::uint32_t*>(GetPixBaseAddr(pixels));
    for (int x = 0; x < 4; ++x)
        row[x] = colours[x];
    // Luminances: 255, 0, (200·299 + 30·587 + 30·114 + 500) / 1000 = 81, 10·299 + 120·587 + 250·114 → 102.
    struct Case {
        // The depth asked for is not always the one in the file: 40, 36 and 34 are grey at 8, 4
        // and 2 bits.
        SInt16 depth;
        int bitDepth;
        int colourType;
        // Values after rounding to what the depth can hold. Grey 81 in 4 bits is level 5, and 5 ×
        // 17 = 85; in 2 bits 81 and 102 both become level 1, which is 85.
        std::vector<unsigned char> rgb;
    } cases[] = {
        {40, 8, PNG_COLOR_TYPE_GRAY, {255, 255, 255, 0, 0, 0, 81, 81, 81, 102, 102, 102}},
        {36, 4, PNG_COLOR_TYPE_GRAY, {255, 255, 255, 0, 0, 0, 85, 85, 85, 102, 102, 102}},
        {34, 2, PNG_COLOR_TYPE_GRAY, {255, 255, 255, 0, 0, 0, 85, 85, 85, 85, 85, 85}},
        {1, 1, PNG_COLOR_TYPE_GRAY, {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {8, 8, PNG_COLOR_TYPE_PALETTE, {255, 255, 255, 0, 0, 0, 204, 51, 51, 0, 102, 255}},
        {4, 4, PNG_COLOR_TYPE_PALETTE, {255, 255, 255, 0, 0, 0, 170, 0, 0, 85, 85, 255}},
        {2, 2, PNG_COLOR_TYPE_PALETTE, {255, 255, 255, 0, 0, 0, 64, 64, 64, 64, 64, 64}},
        {24, 8, PNG_COLOR_TYPE_RGB, {255, 255, 255, 0, 0, 0, 200, 30, 30, 10, 120, 250}},
    };
    for (const Case& c : cases) {
        long maximum = 0;
        ASSERT_EQ(GetMaxCompressionSize(pixels, &bounds, c.depth, codecNormalQuality, kPNGCodecType, nullptr,
                                        &maximum),
                  noErr);
        std::vector<char> buffer(static_cast<std::size_t>(maximum));
        Handle description = NewHandle(0);
        ASSERT_EQ(FCompressImage(pixels, &bounds, c.depth, codecNormalQuality, kPNGCodecType, nullptr,
                                 nullptr, 0, maximum, nullptr, nullptr, description, buffer.data()),
                  noErr)
            << c.depth;
        ImageDescriptionFields fields;
        ASSERT_EQ(ReadImageDescription(description, fields), noErr);
        DisposeHandle(description);
        EXPECT_EQ(fields.depth, c.depth) << c.depth;
        // The buffer was sized for the worst case; only the first dataSize bytes are the file.
        buffer.resize(std::size_t(fields.dataSize));
        const Decoded decoded = Decode(buffer);
        EXPECT_EQ(decoded.bitDepth, c.bitDepth) << c.depth;
        EXPECT_EQ(decoded.colourType, c.colourType) << c.depth;
        EXPECT_EQ(decoded.rgb, c.rgb) << c.depth;
    }
    // Freed after the loop, since pixels and row refer to memory of the world.
    DisposeGWorld(world);
}

} // namespace
