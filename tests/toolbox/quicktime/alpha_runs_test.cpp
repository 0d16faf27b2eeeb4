// The vectorised alpha runs against the modes' formulas pixel by pixel: straight alpha on
// every alpha, source and destination value, and the weighted blend on random pixels for a
// table of operation colours, on destinations that keep alpha and ones that do not, in runs
// of lengths that leave partial vectors.
#include "../images/mode_reference.h"

#include "quicktime/alpha_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using toolbox::quicktime::StraightAlphaBlendRun;
using toolbox::quicktime::StraightAlphaRun;

std::uint32_t Pixel(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// Every (alpha, source, destination) channel triple, each channel of a pixel taking the
// values in a different order, and the destination's own alpha varied.
TEST(AlphaRuns, StraightAlphaMatchesItsFormulaEverywhere) {
    std::vector<std::uint32_t> source(256), destination(256), before(256);
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
        const bool keepAlpha = alpha % 2 == 1;
        for (std::uint32_t s = 0; s < 256; ++s) {
            for (std::uint32_t d = 0; d < 256; ++d) {
                source[d] = Pixel(alpha, s, 255 - s, s * 91);
                before[d] = destination[d] = Pixel(d * 53 + s, d, 255 - d, d * 37);
            }
            StraightAlphaRun(destination.data(), source.data(), destination.size(), keepAlpha);
            for (std::uint32_t d = 0; d < 256; ++d)
                ASSERT_EQ(destination[d], image_test::Blend(graphicsModeStraightAlpha, source[d], before[d],
                                                            RGBColor{}, keepAlpha))
                    << std::hex << "source " << source[d] << " destination " << before[d] << " keep "
                    << keepAlpha;
        }
    }
}

TEST(AlphaRuns, WeightedBlendMatchesItsFormulaForEachOperationColour) {
    const RGBColor colours[] = {{0, 0, 0},           {0xFFFF, 0xFFFF, 0xFFFF}, {0x8000, 0x8000, 0x8000},
                                {0x7FFF, 1, 0xFFFE}, {0x1234, 0xBEEF, 0x8001}, {65535, 0, 40000}};
    std::mt19937 random(2026);
    std::uniform_int_distribution<std::uint32_t> word;
    for (const RGBColor& colour : colours) {
        const std::uint32_t weight[3] = {colour.red, colour.green, colour.blue};
        for (const bool keepAlpha : {false, true}) {
            for (const std::size_t length :
                 {std::size_t{1}, std::size_t{7}, std::size_t{33}, std::size_t{4099}}) {
                std::vector<std::uint32_t> source(length), destination(length), before(length);
                for (std::size_t index = 0; index < length; ++index) {
                    source[index] = word(random);
                    before[index] = destination[index] = word(random);
                }
                // Opaque and clear sources, channels at both ends and equal.
                source[0] = Pixel(255, 255, 0, 128);
                before[0] = destination[0] = Pixel(77, 0, 255, 128);
                source[length - 1] = Pixel(0, 0, 255, 1);
                StraightAlphaBlendRun(destination.data(), source.data(), length, weight, keepAlpha);
                for (std::size_t index = 0; index < length; ++index)
                    ASSERT_EQ(destination[index],
                              image_test::Blend(graphicsModeStraightAlphaBlend, source[index], before[index],
                                                colour, keepAlpha))
                        << std::hex << "source " << source[index] << " destination " << before[index]
                        << " colour " << colour.red << ' ' << colour.green << ' ' << colour.blue;
            }
        }
    }
}

} // namespace
