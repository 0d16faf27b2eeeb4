// The alpha runs. Mode 256 is (s·α + d·(255 − α) + 127) / 255 on a 16-bit sum, whose division
// by 255 is exact as (x + 1 + (x >> 8)) >> 8 for every x up to 65152. Mode 260's quotient
// (s·W + d·(T − W) + T/2) / T, T = 255·65535, W = α·weight, has a numerator below 2^32, so it
// is taken in 32 bits as ⌊⌊N / 65535⌋ / 255⌋, the division by 65535 being
// (y + 1 + (y >> 16)) >> 16, exact for every y the numerator reaches. Every pixel is
// independent and branch-free, so the loops vectorise.
#include "quicktime/alpha_runs.h"

// Vector width is chosen at load time on x86-64 (AVX-512, AVX2 or the SSE2 baseline); the
// loop bodies are inlined into each clone so each is vectorised for its own target.
// Not under ThreadSanitizer: the clones' resolver runs while the program is being relocated,
// before that runtime is up, and its instrumented code crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define WIDEST_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define WIDEST_VECTORS
#endif

namespace toolbox::quicktime {

namespace {

// x / 255 rounded down, for x ≤ 65152.
[[gnu::always_inline]] inline std::uint32_t Div255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// y / 65535 rounded down, for y ≤ 255·T + T/2 (below 2^32).
[[gnu::always_inline]] inline std::uint32_t Div65535(std::uint32_t y) {
    return (y + 1 + (y >> 16)) >> 16;
}

// The alpha both modes write: α + β·(255 − α) / 255 rounded, or opaque.
template <bool keepAlpha>
[[gnu::always_inline]] inline std::uint32_t OverAlpha(std::uint32_t alpha, std::uint32_t destination) {
    return keepAlpha ? alpha + Div255((destination >> 24) * (255 - alpha) + 127) : 0xFF;
}

template <bool keepAlpha>
[[gnu::always_inline]] inline void StraightAlphaPixels(std::uint32_t* destination,
                                                       const std::uint32_t* source, std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint32_t s = source[index], d = destination[index], alpha = s >> 24, inverse = 255 - alpha;
        std::uint32_t result = OverAlpha<keepAlpha>(alpha, d) << 24;
        for (int shift = 0; shift < 24; shift += 8)
            result |= Div255((s >> shift & 0xFF) * alpha + (d >> shift & 0xFF) * inverse + 127) << shift;
        destination[index] = alpha == 0 ? d : result;
    }
}

// One channel of mode 260 with W = α·weight.
[[gnu::always_inline]] inline std::uint32_t WeightedChannel(std::uint32_t s, std::uint32_t d,
                                                            std::uint32_t W) {
    constexpr std::uint32_t whole = 255u * 65535u;
    return Div255(Div65535(s * W + d * (whole - W) + whole / 2));
}

template <bool keepAlpha>
[[gnu::always_inline]] inline void StraightAlphaBlendPixels(std::uint32_t* destination,
                                                            const std::uint32_t* source, std::size_t count,
                                                            const std::uint32_t weight[3]) {
    const std::uint32_t red = weight[0], green = weight[1], blue = weight[2];
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint32_t s = source[index], d = destination[index], alpha = s >> 24;
        destination[index] = OverAlpha<keepAlpha>(alpha, d) << 24 |
                             WeightedChannel(s >> 16 & 0xFF, d >> 16 & 0xFF, alpha * red) << 16 |
                             WeightedChannel(s >> 8 & 0xFF, d >> 8 & 0xFF, alpha * green) << 8 |
                             WeightedChannel(s & 0xFF, d & 0xFF, alpha * blue);
    }
}

} // namespace

WIDEST_VECTORS void StraightAlphaRun(std::uint32_t* destination, const std::uint32_t* source,
                                     std::size_t count, bool keepAlpha) {
    if (keepAlpha)
        StraightAlphaPixels<true>(destination, source, count);
    else
        StraightAlphaPixels<false>(destination, source, count);
}

WIDEST_VECTORS void StraightAlphaBlendRun(std::uint32_t* destination, const std::uint32_t* source,
                                          std::size_t count, const std::uint32_t weight[3], bool keepAlpha) {
    if (keepAlpha)
        StraightAlphaBlendPixels<true>(destination, source, count, weight);
    else
        StraightAlphaBlendPixels<false>(destination, source, count, weight);
}

} // namespace toolbox::quicktime
