// The pixel transitions' 32-bit procedures over a 640 × 480 area, their waits made
// instant, each against copying the same area row by row with memcpy in the same run
// (counter "vs_memcpy", its time over memcpy's). Bounds: horizontal blinds at most 2
// times memcpy, the dissolve and vertical blinds at most 80 times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../support/seconds_per_call.h"
#include "effects/pixel_procedures.h"

namespace {

using namespace filmix::effects;

constexpr int kWidth = 640, kHeight = 480;
// Rows a little longer than the area, as a window's and an offscreen's are.
constexpr std::ptrdiff_t kSourceRowBytes = (kWidth + 16) * 4, kTargetRowBytes = (kWidth + 48) * 4;

struct Buffers {
    std::vector<unsigned char> source = std::vector<unsigned char>(std::size_t(kSourceRowBytes) * kHeight);
    std::vector<unsigned char> target = std::vector<unsigned char>(std::size_t(kTargetRowBytes) * kHeight);
    Buffers() {
        for (std::size_t index = 0; index < source.size(); ++index)
            source[index] = static_cast<unsigned char>(index * 2654435761u >> 13);
    }
    PixelArea area() {
        return PixelArea{source.data(), kSourceRowBytes, target.data(), kTargetRowBytes, kWidth, kHeight};
    }
    void copyRows() {
        for (int row = 0; row < kHeight; ++row)
            std::memcpy(&target[std::size_t(row * kTargetRowBytes)],
                        &source[std::size_t(row * kSourceRowBytes)], std::size_t(kWidth) * 4);
    }
};

class NoWait final : public StepWait {
  public:
    void EndStep() override { benchmark::ClobberMemory(); }
};

void Procedure(benchmark::State& state, int id) {
    Buffers buffers;
    NoWait wait;
    const PixelArea area = buffers.area();
    const PixelProcedure procedure = gPixelProcs[std::size_t(id * 3 + DepthIndex(32))];
    for (auto _ : state) {
        procedure(area, wait);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
    const double memcpyRows = bench_support::SecondsPerCall([&] {
        buffers.copyRows();
        benchmark::ClobberMemory();
    });
    state.counters["vs_memcpy"] = bench_support::SecondsPerCall([&] { procedure(area, wait); }) / memcpyRows;
}

void Dissolve32(benchmark::State& state) {
    Procedure(state, 0);
}
void HorizontalBlind32(benchmark::State& state) {
    Procedure(state, 1);
}
void VerticalBlind32(benchmark::State& state) {
    Procedure(state, 2);
}

} // namespace

BENCHMARK(Dissolve32)->Unit(benchmark::kMicrosecond);
BENCHMARK(HorizontalBlind32)->Unit(benchmark::kMicrosecond);
BENCHMARK(VerticalBlind32)->Unit(benchmark::kMicrosecond);
