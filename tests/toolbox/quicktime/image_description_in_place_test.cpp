// MakeImageDescriptionInPlace: the description of part of a world whose data is the world's
// own pixels. Row bytes are taken whole (a world wider than 4095 pixels keeps its rows), the
// decompressor draws the part straight from the world, and a rectangle that does not lie
// inside the world, a missing argument or pixels that are not 32-bit are refused with
// paramErr.
#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>
#include <toolbox/memory.h>
#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "numbered_world.h"

namespace {

using World = image_test::NumberedWorld;

std::string BytesOf(Handle handle) {
    return std::string(*handle, std::size_t(GetHandleSize(handle)));
}

TEST(ImageDescriptionInPlace, DescribesThePartInPlace) {
    struct Case {
        const char* name;
        SInt16 width, height;
        OSType format;
        Rect part;
    };
    const Case cases[] = {
        {"a part of a world of the device's format", 40, 30, 0, Rect{5, 10, 25, 40}},
        {"a part of a small world", 12, 8, k32ARGBPixelFormat, Rect{2, 3, 6, 9}},
        {"the whole world", 12, 8, k32ARGBPixelFormat, Rect{0, 0, 8, 12}},
        {"a world wider than 4095 pixels", 5000, 3, k32ARGBPixelFormat, Rect{1, 4000, 3, 4999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(c.width, c.height, c.format);
        ImageDescriptionHandle description = nullptr;
        Ptr address = nullptr;
        ASSERT_EQ(MakeImageDescriptionInPlace(world.world, &c.part, &description, &address), noErr);
        ImageDescriptionFields fields;
        ASSERT_EQ(ReadImageDescription(description, fields), noErr);
        PixMapHandle pixels = GetGWorldPixMap(world.world);
        const SInt32 rowBytes = GetPixRowBytes(pixels);
        const int partWidth = c.part.right - c.part.left, partHeight = c.part.bottom - c.part.top;
        EXPECT_EQ(fields.codecType, kRawCodecType);
        EXPECT_EQ(fields.width, partWidth);
        EXPECT_EQ(fields.height, partHeight);
        EXPECT_EQ(fields.depth, 32);
        EXPECT_EQ(fields.dataSize, SInt32(partHeight) * rowBytes);
        EXPECT_EQ(address, GetPixBaseAddr(pixels) + c.part.top * rowBytes + c.part.left * 4);
        EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(address), world.pixel(c.part.left, c.part.top));

        // Of the whole world it is the pixel map's own description.
        if (c.part.top == 0 && c.part.left == 0 && c.part.bottom == c.height && c.part.right == c.width) {
            ImageDescriptionHandle whole = nullptr;
            ASSERT_EQ(MakeImageDescriptionForPixMap(pixels, &whole), noErr);
            EXPECT_EQ(BytesOf(description), BytesOf(whole));
            DisposeHandle(whole);
        }

        // The decompressor reads the part straight from the world's rows.
        World drawn(partWidth, partHeight, k32ARGBPixelFormat);
        const Rect all{0, 0, SInt16(partHeight), SInt16(partWidth)};
        ASSERT_EQ(DecompressImage(address, description, GetGWorldPixMap(drawn.world), nullptr, &all, srcCopy,
                                  nullptr),
                  noErr);
        for (int y = 0; y < partHeight; ++y)
            for (int x = 0; x < partWidth; ++x)
                ASSERT_EQ(drawn.pixel(x, y) & 0x00FFFFFF,
                          world.pixel(c.part.left + x, c.part.top + y) & 0x00FFFFFF)
                    << x << "," << y;
        DisposeHandle(description);
    }
}

TEST(ImageDescriptionInPlace, RefusesWhatLiesOutsideOrIsMissing) {
    // A rectangle reaching outside the world would describe bytes past its pixels.
    struct Case {
        SInt16 width, height;
        OSType format;
        Rect part;
    };
    const Case outside[] = {
        {40, 30, 0, Rect{5, 10, 31, 40}},
        {40, 30, 0, Rect{-1, 0, 4, 4}},
        {40, 30, 0, Rect{0, 30, 4, 41}},
        {40, 30, 0, Rect{3, 3, 3, 9}},
        {10, 10, k32ARGBPixelFormat, Rect{-1, 0, 5, 5}},
        {10, 10, k32ARGBPixelFormat, Rect{0, 0, 11, 10}},
        {10, 10, k32ARGBPixelFormat, Rect{5, 5, 5, 8}},
        {10, 10, k32ARGBPixelFormat, Rect{20, 20, 30, 30}},
    };
    for (const Case& c : outside) {
        World world(c.width, c.height, c.format);
        ImageDescriptionHandle none = nullptr;
        Ptr address = nullptr;
        EXPECT_EQ(MakeImageDescriptionInPlace(world.world, &c.part, &none, &address), paramErr)
            << c.part.top << "," << c.part.left << "," << c.part.bottom << "," << c.part.right;
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(address, nullptr);
    }

    World world(10, 10, k32ARGBPixelFormat);
    ImageDescriptionHandle description = nullptr;
    Ptr address = nullptr;
    const Rect inside{0, 0, 2, 2};
    EXPECT_EQ(MakeImageDescriptionInPlace(nullptr, &inside, &description, &address), paramErr);
    EXPECT_EQ(MakeImageDescriptionInPlace(world.world, nullptr, &description, &address), paramErr);
    EXPECT_EQ(MakeImageDescriptionInPlace(world.world, &inside, nullptr, &address), paramErr);
    EXPECT_EQ(MakeImageDescriptionInPlace(world.world, &inside, &description, nullptr), paramErr);
    EXPECT_EQ(description, nullptr);

    // Only 32-bit pixels are described: the decompressor reads no other depth.
    world.world->pixMap.pixelSize = 16;
    EXPECT_EQ(MakeImageDescriptionInPlace(world.world, &inside, &description, &address), paramErr);
    world.world->pixMap.pixelSize = 32;
    EXPECT_EQ(description, nullptr);
    EXPECT_EQ(address, nullptr);
}

} // namespace
