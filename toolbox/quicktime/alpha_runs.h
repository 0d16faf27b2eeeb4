// Whole runs of the two alpha modes layers are drawn with: straight alpha (256) and straight
// alpha weighted by the operation colour (260). Same pixels as the modes' formulas in
// image_compression.h, bit for bit, in integer arithmetic the compiler turns into vector
// code (chosen for the processor at load time where the platform allows).
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolbox::quicktime {

// Source over destination by the source's alpha; pixels whose alpha is 0 are left alone.
// keepAlpha: the destination keeps alpha (k32ARGBPixelFormat); otherwise it is made opaque.
void StraightAlphaRun(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                      bool keepAlpha);

// Source over destination by alpha × weight / 65535 per channel (weight: red, green, blue,
// 0..65535).
void StraightAlphaBlendRun(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                           const std::uint32_t weight[3], bool keepAlpha);

} // namespace toolbox::quicktime
