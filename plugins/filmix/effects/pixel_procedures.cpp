// The nine pixel procedures (see pixel_procedures.h).
#include "effects/pixel_procedures.h"

#include <cassert>
#include <cstring>

namespace filmix::effects {

namespace {

// Copies the pixel at (row, column) of the area, Bytes bytes.
template <int Bytes> inline void CopyPixel(const PixelArea& area, std::uint32_t row, std::uint32_t column) {
    // Widening row and column to ptrdiff_t before multiplying keeps the offset signed like the row
    // bytes. memcpy puts no alignment demand on 3-byte pixels, but the two buffers must not
    // overlap.
    std::memcpy(
        area.destination + std::ptrdiff_t(row) * area.destinationRowBytes + std::ptrdiff_t(column) * Bytes,
        area.source + std::ptrdiff_t(row) * area.sourceRowBytes + std::ptrdiff_t(column) * Bytes, Bytes);
}

// The register's next value (without a branch: its low bit is as good as random).
inline std::uint32_t Advance(std::uint32_t s, std::uint32_t mask) {
    // Negating the low bit gives all ones or zero, so the mask is folded in only when a 1 falls
    // out. With mask 0x3 the values run 1, 3, 2 and back to 1.
    return (s >> 1) ^ ((0u - (s & 1)) & mask);
}

template <int Bytes> void Dissolve(const PixelArea& area, StepWait& wait) {
    // These limits keep the two bit counts at 15 or less each, so the mask index stays at 29 or
    // below.
    assert(area.width > 0 && area.height > 0 && area.width <= 32767 && area.height <= 32767);
    const int columnBits = BitCount(std::uint32_t(area.width));
    // For 640 × 480 the counts are 10 and 9, so the 19-bit register takes entry 18, 0x72000.
    const std::uint32_t mask = gLongMaskArray[columnBits + BitCount(std::uint32_t(area.height)) - 1];
    const std::uint32_t columnMask = (std::uint32_t{1} << columnBits) - 1;
    const std::uint32_t width = std::uint32_t(area.width), height = std::uint32_t(area.height);
    // The added 1 keeps a step from being zero pixels long when the area has fewer than 16. For
    // 640 × 480 a step is 19201 pixels, which makes 15 waits.
    const std::uint32_t perStep = ((width * height) >> 4) + 1; // below 2^30: no overflow
    std::uint32_t inStep = 0;
    std::uint32_t s = 1;
    do {
        const std::uint32_t row = s >> columnBits, column = s & columnMask;
        if (row < height && column < width) {
            CopyPixel<Bytes>(area, row, column);
            if (++inStep == perStep) {
                wait.EndStep();
                inStep = 0;
            }
        }
        // This runs for skipped values too; otherwise the register would stick at the first one
        // outside the area.
        s = Advance(s, mask);
    } while (s != 1);
    CopyPixel<Bytes>(area, 0, 0); // the register never yields 0
}

template <int Bytes> void HorizontalBlind(const PixelArea& area, StepWait& wait) {
    const std::size_t rowLength = std::size_t(area.width) * Bytes;
    for (int step = 0; step < kBlindSteps; ++step) {
        for (int row = step; row < area.height; row += kBlindSteps)
            std::memcpy(area.destination + std::ptrdiff_t(row) * area.destinationRowBytes,
                        area.source + std::ptrdiff_t(row) * area.sourceRowBytes, rowLength);
        // An area under 16 rows high still waits sixteen times, so its steps without rows take
        // their time as well.
        wait.EndStep();
    }
}

template <int Bytes> void VerticalBlind(const PixelArea& area, StepWait& wait) {
    for (int step = 0; step < kBlindSteps; ++step) {
        for (int column = step; column < area.width; column += kBlindSteps) {
            const unsigned char* from = area.source + std::ptrdiff_t(column) * Bytes;
            unsigned char* to = area.destination + std::ptrdiff_t(column) * Bytes;
            // Each strip is one pixel wide, so both pointers move down by their own buffer's row
            // bytes.
            for (int row = 0; row < area.height; ++row) {
                std::memcpy(to, from, Bytes);
                from += area.sourceRowBytes;
                to += area.destinationRowBytes;
            }
        }
        wait.EndStep();
    }
}

} // namespace

// The order must match DepthIndex: id 1 at 24 bits is entry 1 × 3 + 1 = 4, HorizontalBlind<3>.
const std::array<PixelProcedure, 9> gPixelProcs{
    &Dissolve<2>,        &Dissolve<3>,        &Dissolve<4>,        //
    &HorizontalBlind<2>, &HorizontalBlind<3>, &HorizontalBlind<4>, //
    &VerticalBlind<2>,   &VerticalBlind<3>,   &VerticalBlind<4>,
};

// Entry 22 (23 bits) is 0x420000: the taps 23 and 18. A lone top tap, 0x400000, repeats
// after 23 steps and would leave a large dissolve almost undrawn.
const std::array<std::uint32_t, 32> gLongMaskArray{
    0x1,       0x3,       0x6,       0xC,       0x14,       0x30,       0x60,       0xB8,
    0x110,     0x240,     0x500,     0xCA0,     0x1B00,     0x3500,     0x6000,     0xB400,
    0x12000,   0x20400,   0x72000,   0x90000,   0x140000,   0x300000,   0x420000,   0xD80000,
    0x1200000, 0x3880000, 0x7200000, 0x9000000, 0x14000000, 0x32800000, 0x48000000, 0xA3000000,
};

int DepthIndex(int pixelSize) {
    switch (pixelSize) {
    case 16:
        return 0;
    case 24:
        return 1;
    case 32:
        return 2;
    default:
        // Callers must test for this before computing an index into gPixelProcs.
        return -1;
    }
}

// A power of two counts its top bit: 512 gives 10, so Dissolve then skips half of the box's
// columns.
int BitCount(std::uint32_t value) {
    int bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

} // namespace filmix::effects
