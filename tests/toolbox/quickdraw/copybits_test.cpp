// CopyBits: masked copies, transfer modes checked pixel by pixel, scaling, and
// clipping by the destination port.
#include "test_support.h"

#include <png.h>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A distinct colour for every pixel of a source, so that each copied pixel shows where it came from.
std::uint32_t PatternPixel(int h, int v) {
    // Red holds the column and green the row, so PatternPixel(5, 7) is 0xFF05075A. The masks keep
    // each coordinate in its own byte, so colours repeat after 256 columns or rows. The fixed blue
    // byte keeps every pattern pixel different from white.
    return 0xFF000000u | (std::uint32_t(h & 0xFF) << 16) | (std::uint32_t(v & 0xFF) << 8) | 0x5A;
}

// Fills a world with the pattern.
void FillPattern(GWorldPtr world) {
    PixMapHandle pixels = GetPortPixMap(world);
    Rect bounds;
    GetPortBounds(world, &bounds);
    for (int v = bounds.top; v < bounds.bottom; ++v) {
        // Rows are found through the row bytes and not the width, since a row may be longer than
        // its pixels. The bounds are subtracted because the memory starts at the top-left corner,
        // whatever coordinates that corner has.
        auto* row = reinterpret_cast<std::uint32_t*>(GetPixBaseAddr(pixels) +
                                                     std::ptrdiff_t(v - bounds.top) * GetPixRowBytes(pixels));
        for (int h = bounds.left; h < bounds.right; ++h)
            row[h - bounds.left] = PatternPixel(h, v);
    }
}

TEST(CopyBits, CopiesThroughAnLShapedMask) {
    test::World source(40, 40);
    FillPattern(source.get());
    test::World destination(40, 40);
    ScopedRgn mask;
    // Rectangles are top, left, bottom, right: a bar 30 wide and 10 high, then a leg 10 wide that
    // runs on down to row 30.
    test::RegionFromRects(mask, {{0, 0, 10, 30}, {10, 0, 30, 10}});
    // The source starts 5 pixels in, so destination (0, 0) receives source (5, 5), while the mask
    // is read in destination coordinates.
    Rect sourceRect{5, 5, 35, 35}, destinationRect{0, 0, 30, 30};
    CopyBits(GetPortBitMapForCopyBits(source.get()), GetPortBitMapForCopyBits(destination.get()), &sourceRect,
             &destinationRect, srcCopy, mask);
    ASSERT_EQ(QDError(), noErr);
    for (int v = 0; v < 40; ++v)
        for (int h = 0; h < 40; ++h) {
            bool inMask = (v < 10 && h < 30) || (v < 30 && h < 10);
            ASSERT_EQ(destination.pixel(h, v), inMask ? PatternPixel(h + 5, v + 5) : kWhite) << h << "," << v;
        }
}

TEST(CopyBits, XorAndBlendPixelByPixel) {
    // The destination is made last and so becomes the current port, which is where OpColor below
    // puts the weight.
    test::World source(4, 1), destination(4, 1);
    auto* sourcePixels = reinterpret_cast<std::uint32_t*>(GetPixBaseAddr(GetPortPixMap(source.get())));
    auto* destinationPixels =
        reinterpret_cast<std::uint32_t*>(GetPixBaseAddr(GetPortPixMap(destination.get())));
    const std::uint32_t sources[4] = {0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFF80FF00};
    const std::uint32_t destinations[4] = {0xFFFFFFFF, 0xFF0F0F0F, 0xFF654321, 0xFF000080};
    Rect row{0, 0, 1, 4};

    // Xor works on the colour bits and leaves the alpha opaque: 0x123456 with 0x654321 gives
    // 0x777777. For the half blend, red 0x12 over 0x65 is (18 × 32768 + 101 × 32767 + 32767) /
    // 65535, which rounds down to 59, or 0x3B. The third pixel of the per-channel case takes red
    // 0x12 from the source, mixes green to 0x3B and keeps blue 0x21.
    struct Case {
        const char* name;
        SInt16 mode;
        RGBColor weight;
        std::uint32_t expected[4];
    } cases[] = {
        {"xor", srcXor, {}, {0xFFFFFFFF, 0xFFF0F0F0, 0xFF777777, 0xFF80FF80}},
        {"blend all source",
         blend,
         {0xFFFF, 0xFFFF, 0xFFFF},
         {0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFF80FF00}},
        {"blend all destination", blend, {0, 0, 0}, {0xFFFFFFFF, 0xFF0F0F0F, 0xFF654321, 0xFF000080}},
        // Half weight: (s × 32768 + d × 32767 + 32767) / 65535 per channel.
        {"blend half", blend, {0x8000, 0x8000, 0x8000}, {0xFF7F7F7F, 0xFF878787, 0xFF3B3B3C, 0xFF408040}},
        // Per-channel weights: red from the source, green half, blue from the destination.
        {"blend per channel", blend, {0xFFFF, 0x8000, 0}, {0xFF007FFF, 0xFFFF870F, 0xFF123B21, 0xFF808080}},
        {"dither copy", ditherCopy, {}, {0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFF80FF00}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Both rows are refilled for every case, because the previous copy has overwritten the
        // destination.
        std::copy(sources, sources + 4, sourcePixels);
        std::copy(destinations, destinations + 4, destinationPixels);
        OpColor(&test.weight); // the current port is the destination
        CopyBits(GetPortBitMapForCopyBits(source.get()), GetPortBitMapForCopyBits(destination.get()), &row,
                 &row, test.mode, nullptr);
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(destinationPixels[index], test.expected[index]) << std::hex << index;
    }
}

// Transparent mode leaves out the source pixels whose colour bits are the current port's
// back colour (its components' high bytes), whatever their alpha; the rest are copied
// whole, and the mask still limits where anything is written.
TEST(CopyBits, TransparentLeavesOutTheBackColour) {
    test::World source(4, 1), destination(4, 1);
    auto* sourcePixels = reinterpret_cast<std::uint32_t*>(GetPixBaseAddr(GetPortPixMap(source.get())));
    auto* destinationPixels =
        reinterpret_cast<std::uint32_t*>(GetPixBaseAddr(GetPortPixMap(destination.get())));
    // The second and third pixels share a colour but not an alpha, as do the first and fourth, so
    // a comparison that included alpha would give different results. The copied ones must also
    // keep their own alpha.
    const std::uint32_t sources[4] = {0xFFFFFFFF, 0xFF123456, 0x80123456, 0x00FFFFFF};
    const std::uint32_t destinations[4] = {0xFF0F0F0F, 0xFF654321, 0xFF000080, 0xFFABCDEF};
    Rect row{0, 0, 1, 4};
    // In the "low bytes ignored" case the components 0x12FF, 0x3400 and 0x5699 reduce to 0x123456,
    // so the second and third source pixels are left out and the destination shows there.
    struct Case {
        const char* name;
        RGBColor back;
        bool masked; // only the first two pixels may change
        std::uint32_t expected[4];
    } cases[] = {
        {"white key", {0xFFFF, 0xFFFF, 0xFFFF}, false, {0xFF0F0F0F, 0xFF123456, 0x80123456, 0xFFABCDEF}},
        {"low bytes ignored", {0x12FF, 0x3400, 0x5699}, false, {0xFFFFFFFF, 0xFF654321, 0xFF000080, 0x00FFFFFF}},
        {"no pixel matches", {0, 0, 0}, false, {0xFFFFFFFF, 0xFF123456, 0x80123456, 0x00FFFFFF}},
        {"through a mask", {0xFFFF, 0xFFFF, 0xFFFF}, true, {0xFF0F0F0F, 0xFF123456, 0xFF000080, 0xFFABCDEF}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::copy(sources, sources + 4, sourcePixels);
        std::copy(destinations, destinations + 4, destinationPixels);
        RGBBackColor(&test.back); // the current port is the destination
        ScopedRgn mask;
        // The mask covers columns 0 and 1, so in the masked case the third pixel keeps 0xFF000080
        // even though its source differs from the back colour.
        SetRectRgn(mask, 0, 0, 2, 1);
        CopyBits(GetPortBitMapForCopyBits(source.get()), GetPortBitMapForCopyBits(destination.get()), &row,
                 &row, transparent, test.masked ? static_cast<RgnHandle>(mask) : nullptr);
        ASSERT_EQ(QDError(), noErr);
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(destinationPixels[index], test.expected[index]) << std::hex << index;
    }
}

TEST(CopyBits, ScalesWithTheNearestPixel) {
    test::World source(4, 4);
    FillPattern(source.get());
    struct Case {
        const char* name;
        Rect sourceRect, destinationRect;
        int factorNumerator, factorDenominator; // destination pixel d samples source (d + 1/2) × den / num
    } cases[] = {
        {"double", {0, 0, 4, 4}, {0, 0, 8, 8}, 2, 1},
        {"half", {0, 0, 4, 4}, {0, 0, 2, 2}, 1, 2},
        {"triple", {0, 0, 4, 4}, {0, 0, 12, 12}, 3, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new world starts out white, so pixels outside the scaled rectangle can be checked too;
        // 12 by 12 holds the largest case.
        test::World destination(12, 12);
        CopyBits(GetPortBitMapForCopyBits(source.get()), GetPortBitMapForCopyBits(destination.get()),
                 &test.sourceRect, &test.destinationRect, srcCopy, nullptr);
        // One number is enough for both directions, as the destination rectangles are squares that
        // start at (0, 0).
        int size = test.destinationRect.right;
        for (int v = 0; v < 12; ++v)
            for (int h = 0; h < 12; ++h) {
                std::uint32_t expected = kWhite;
                if (h < size && v < size) {
                    // This is (h + 1/2) × den / num in whole numbers, rounded down. Doubling,
                    // column 3 gives 7 / 4 = 1; halving, columns 0 and 1 give 1 and 3; tripling,
                    // column 4 gives 9 / 6 = 1.
                    int sourceH = (2 * h + 1) * test.factorDenominator / (2 * test.factorNumerator);
                    int sourceV = (2 * v + 1) * test.factorDenominator / (2 * test.factorNumerator);
                    expected = PatternPixel(sourceH, sourceV);
                }
                ASSERT_EQ(destination.pixel(h, v), expected) << h << "," << v;
            }
    }
}

TEST(CopyBits, OnlyExistingSourcePixelsAreCopied) {
    test::World source(10, 10), destination(20, 20);
    FillPattern(source.get());
    Rect sourceRect{-5, -5, 5, 5}, destinationRect{0, 0, 10, 10}; // top-left quarter lies outside the source
    CopyBits(GetPortBitMapForCopyBits(source.get()), GetPortBitMapForCopyBits(destination.get()), &sourceRect,
             &destinationRect, srcCopy, nullptr);
    // Destination (4, 4) would come from source (-1, -1), which does not exist, so it stays white.
    // The missing part is not squeezed out: (5, 5) still receives source (0, 0).
    EXPECT_EQ(destination.pixel(4, 4), kWhite);
    EXPECT_EQ(destination.pixel(5, 5), PatternPixel(0, 0));
    EXPECT_EQ(destination.pixel(9, 9), PatternPixel(4, 4));
    EXPECT_EQ(destination.pixel(10, 10), kWhite);
}

TEST(CopyBits, CurrentPortClipAppliesAfterSetOrigin) {
    test::World source(20, 20);
    FillPattern(source.get());
    test::World destination(20, 20); // current port
    Rect clip{0, 0, 5, 5};
    // The clip is set before the origin moves and keeps its local coordinates, so it ends up over
    // pixels 10 to 14 in both directions.
    ClipRect(&clip);
    SetOrigin(-10, -10);
    // The destination map's coordinates moved with the origin: local (-10,-10) is pixel (0,0).
    Rect sourceRect{0, 0, 20, 20}, destinationRect{-10, -10, 10, 10};
    CopyBits(GetPortBitMapForCopyBits(source.get()), GetPortBitMapForCopyBits(destination.get()), &sourceRect,
             &destinationRect, srcCopy, nullptr);
    SetOrigin(0, 0);
    for (int v = 0; v < 20; ++v)
        for (int h = 0; h < 20; ++h) {
            // Local (0, 0) is pixel (10, 10), and the rectangles pair it with source (10, 10), so
            // the expected pattern needs no offset.
            bool inside = h >= 10 && h < 15 && v >= 10 && v < 15;
            ASSERT_EQ(destination.pixel(h, v), inside ? PatternPixel(h, v) : kWhite) << h << "," << v;
        }
}

TEST(CopyBits, OverlappingCopyWithinOneWorld) {
    test::World world(10, 10);
    FillPattern(world.get());
    // Source and destination share memory two pixels apart. A plain copy from the top left would
    // write (2, 2) before reading it for (4, 4), which would then show the pattern of (0, 0)
    // instead of (2, 2).
    Rect sourceRect{0, 0, 8, 8}, destinationRect{2, 2, 10, 10};
    CopyBits(GetPortBitMapForCopyBits(world.get()), GetPortBitMapForCopyBits(world.get()), &sourceRect,
             &destinationRect, srcCopy, nullptr);
    for (int v = 2; v < 10; ++v)
        for (int h = 2; h < 10; ++h)
            ASSERT_EQ(world.pixel(h, v), PatternPixel(h - 2, v - 2)) << h << "," << v;
}

TEST(CopyBits, UnusableArgumentsDrawNothing) {
    test::World source(4, 4), destination(4, 4);
    FillPattern(source.get());
    Rect rect{0, 0, 4, 4};
    // A copy of the map's record, so changing its depth leaves the world's own map alone.
    BitMap oneBit = *GetPortBitMapForCopyBits(source.get());
    oneBit.pixelSize = 1;
    CopyBits(&oneBit, GetPortBitMapForCopyBits(destination.get()), &rect, &rect, srcCopy, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    CopyBits(GetPortBitMapForCopyBits(source.get()), GetPortBitMapForCopyBits(destination.get()), &rect,
             &rect, 99, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    CopyBits(nullptr, GetPortBitMapForCopyBits(destination.get()), &rect, &rect, srcCopy, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    // The destination still has the white it was created with after the three refused copies.
    EXPECT_EQ(destination.pixel(1, 1), kWhite);
}

TEST(Snapshots, WritePortPngReadsBackTheSamePixels) {
    test::World world(7, 5);
    FillPattern(world.get());
    std::string path = testing::TempDir() + "toolbox_snapshot.png";
    ASSERT_EQ(WritePortPNG(world.get(), path), noErr);
    png_image image{};
    // The simplified libpng interface needs a zeroed image with its version set before reading
    // begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // The format is chosen between the two read calls: the first fills in the width and height,
    // and the buffer size below is worked out from those and this format.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 7u);
    ASSERT_EQ(image.height, 5u);
    for (int v = 0; v < 5; ++v)
        for (int h = 0; h < 7; ++h) {
            // Three bytes a pixel and seven pixels a row: (2, 1) starts at byte (7 + 2) × 3 = 27.
            const unsigned char* pixel = &rgb[(v * 7 + h) * 3];
            // The RGB format carries no alpha, so the opaque byte is put back before comparing
            // with the pattern.
            std::uint32_t read = 0xFF000000u | (pixel[0] << 16) | (pixel[1] << 8) | pixel[2];
            ASSERT_EQ(read, PatternPixel(h, v));
        }
    // A file that cannot be created and a missing port are told apart by their errors.
    EXPECT_EQ(WritePortPNG(world.get(), "/nonexistent-folder/x.png"), ioErr);
    EXPECT_EQ(WritePortPNG(nullptr, path), paramErr);
}

} // namespace
