// A world for pixel tests whose every pixel holds its own number (y × 1000 + x), so that a
// test can tell from a pixel where it came from.
#pragma once

#include <toolbox/gworld.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace image_test {

struct NumberedWorld {
    GWorldPtr world = nullptr;
    NumberedWorld(int width, int height, OSType format = 0) {
        const Rect bounds{0, 0, SInt16(height), SInt16(width)};
        EXPECT_EQ(QTNewGWorld(&world, format, &bounds, nullptr, nullptr, 0), noErr);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixel(x, y) = std::uint32_t(y * 1000 + x);
    }
    ~NumberedWorld() { DisposeGWorld(world); }
    NumberedWorld(const NumberedWorld&) = delete;
    NumberedWorld& operator=(const NumberedWorld&) = delete;
    std::uint32_t& pixel(int x, int y) const {
        return reinterpret_cast<std::uint32_t*>(world->pixMap.baseAddr + y * world->pixMap.rowBytes)[x];
    }
};

} // namespace image_test
