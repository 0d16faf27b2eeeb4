// The graphics modes' formulas, computed here pixel by pixel from known pixels: the
// reference the drawing tests compare the drawing engine's output with.
#pragma once

#include <toolbox/image_compression.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image_fixtures.h"

namespace image_test {

// What graphics mode `mode` makes of source pixel s over destination pixel d, with the
// operation colour op (also mode 36's colour), on a destination that keeps alpha or not:
// each formula written out on its own, as the toolbox's image_compression.h states it.
inline std::uint32_t Blend(int mode, std::uint32_t s, std::uint32_t d, const RGBColor& op, bool keepAlpha) {
    auto channel = [](std::uint32_t pixel, int shift) { return int(pixel >> shift & 0xFF); };
    const int alpha = int(s >> 24), beta = keepAlpha ? int(d >> 24) : 255;
    const UInt16 weights[3] = {op.red, op.green, op.blue};
    auto clamp = [](double value) { return int(std::clamp(value, 0.0, 255.0)); };
    auto roundDiv = [](int x) { return int(std::lround(x / 255.0)); };
    if (mode == transparent && (s & 0xFFFFFF) == (Argb(0, op.red >> 8, op.green >> 8, op.blue >> 8)))
        return d;
    if (mode == graphicsModeStraightAlpha && alpha == 0) return d;
    int outAlpha = 255;
    if (keepAlpha) outAlpha = mode >= 256 ? alpha + roundDiv(beta * (255 - alpha)) : alpha;
    std::uint32_t result = std::uint32_t(outAlpha) << 24;
    const int area = alpha * 255 + beta * (255 - alpha);
    if (mode == graphicsModeComposition) {
        if (area == 0) return keepAlpha ? 0 : 0xFF000000u;
        result = keepAlpha ? std::uint32_t((area + 127) / 255) << 24 : 0xFF000000u;
    }
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k, sc = channel(s, shift), dc = channel(d, shift);
        const int w = weights[k], colour = weights[k] >> 8;
        int c = sc;
        switch (mode) {
        case blend:
            c = int((std::int64_t(sc) * w + std::int64_t(dc) * (65535 - w) + 32767) / 65535);
            break;
        case graphicsModeStraightAlpha:
            c = (sc * alpha + dc * (255 - alpha) + 127) / 255;
            break;
        case graphicsModePreWhiteAlpha:
            c = clamp(sc + std::round((255 - alpha) * (dc - 255) / 255.0));
            break;
        case graphicsModePreBlackAlpha:
            c = clamp(sc + std::round((255 - alpha) * dc / 255.0));
            break;
        case graphicsModeComposition:
            c = int((std::int64_t(sc) * alpha * 255 + std::int64_t(dc) * beta * (255 - alpha) + area / 2) /
                    area);
            break;
        case graphicsModeStraightAlphaBlend: {
            const std::int64_t weighted = std::int64_t(alpha) * w, whole = 255ll * 65535;
            c = int((sc * weighted + dc * (whole - weighted) + whole / 2) / whole);
            break;
        }
        case graphicsModePreMulColorAlpha:
            c = clamp(sc + std::round((255 - alpha) * (dc - colour) / 255.0));
            break;
        default:
            break;
        }
        result |= std::uint32_t(c) << shift;
    }
    return result;
}

} // namespace image_test
