// The pixel transitions' procedures: a dissolve in pseudo-random pixel order, horizontal
// blinds and vertical blinds, each copying one area from a source to a destination pixel
// buffer a part at a time, with a wait after each part.
//
// gPixelProcs holds nine procedures, indexed id × 3 + depth index: id 0 dissolve, 1
// horizontal blinds, 2 vertical blinds; depth index 0 is 16 bits a pixel, 1 is 24, 2 is
// 32. A pixel is copied whole (2, 3 or 4 bytes) and never looked into, so the procedures
// know nothing of pixel formats.
//
// The dissolve visits the pixels in the order of a maximal-length shift register of
// bits(width) + bits(height) bits (bits(640) = 10): its value s names row s >> bits(width)
// and column s's low bits(width) bits, so every (row, column) of the power-of-two box
// around the area comes up once per period except (0, 0), which is copied last, and
// values outside the area are skipped. After every N + 1 pixels copied, with N = (width ×
// height) >> 4, the step ends with a wait; the last, partial step has none. The register
// is the only state: no per-pixel memory.
//
// Blinds make sixteen steps: step p copies the rows (columns) p, p + 16, p + 32, ... of
// the area, whole, then waits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace filmix::effects {

// One area to copy: the top-left pixels of source and destination and their buffers' row
// bytes (the whole distance between rows, any size). width and height are 1 to 32767.
struct PixelArea {
    const unsigned char* source = nullptr;
    std::ptrdiff_t sourceRowBytes = 0;
    unsigned char* destination = nullptr;
    std::ptrdiff_t destinationRowBytes = 0;
    int width = 0;
    int height = 0;
};

// What ends a step: the transition's wait (time, flushing). It may raise (unwind).
class StepWait {
  public:
    virtual void EndStep() = 0;

  protected:
    ~StepWait() = default;
};

using PixelProcedure = void (*)(const PixelArea& area, StepWait& wait);

inline constexpr int kPixelTransitionCount = 3; // ids 0 to 2
inline constexpr int kBlindSteps = 16;

// id × 3 + depth index (see the file comment).
extern const std::array<PixelProcedure, 9> gPixelProcs;

// Feedback masks of maximal-length shift registers (shifting right, the mask folded in
// when a 1 falls out): entry k for a register of k + 1 bits.
extern const std::array<std::uint32_t, 32> gLongMaskArray;

// The depth index of a pixel size in bits (16, 24, 32); -1 for any other.
int DepthIndex(int pixelSize);

// The number of bits of a value (0 for 0; 640 gives 10).
int BitCount(std::uint32_t value);

} // namespace filmix::effects
