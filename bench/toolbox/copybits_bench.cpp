// CopyBits throughput on a 1024 by 768 port, plain and through a mask region,
// against memcpy of the same bytes in the same run.
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr SInt16 kWidth = 1024, kHeight = 768;

// Two worlds of the benchmark size, the destination current.
struct Worlds {
    GWorldPtr source = nullptr, destination = nullptr;
    Worlds() {
        Rect bounds{0, 0, kHeight, kWidth};
        QTNewGWorld(&source, 0, &bounds, nullptr, nullptr, 0);
        QTNewGWorld(&destination, 0, &bounds, nullptr, nullptr, 0);
        SetGWorld(destination, nullptr);
    }
    ~Worlds() {
        SetGWorld(nullptr, nullptr);
        DisposeGWorld(source);
        DisposeGWorld(destination);
    }
};

// The peer: memcpy of one port's bytes.
void MemcpyPort(benchmark::State& state) {
    std::vector<std::uint32_t> from(std::size_t(kWidth) * kHeight, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(from.size()) * 4);
}
BENCHMARK(MemcpyPort);

// srcCopy of the whole port, no mask.
void CopyBitsPort(benchmark::State& state) {
    Worlds worlds;
    Rect all{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        CopyBits(GetPortBitMapForCopyBits(worlds.source), GetPortBitMapForCopyBits(worlds.destination), &all,
                 &all, srcCopy, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(CopyBitsPort);

// srcCopy of the whole port through a mask region: the port minus a grid of 16 holes.
void CopyBitsPortMasked(benchmark::State& state) {
    Worlds worlds;
    Rect all{0, 0, kHeight, kWidth};
    ScopedRgn mask, hole;
    RectRgn(mask, &all);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            SetRectRgn(hole, SInt16(column * 256 + 64), SInt16(row * 192 + 48), SInt16(column * 256 + 128),
                       SInt16(row * 192 + 96));
            DiffRgn(mask, hole, mask);
        }
    for (auto _ : state) {
        CopyBits(GetPortBitMapForCopyBits(worlds.source), GetPortBitMapForCopyBits(worlds.destination), &all,
                 &all, srcCopy, mask);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(CopyBitsPortMasked);

} // namespace
