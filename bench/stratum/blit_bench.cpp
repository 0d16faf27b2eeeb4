// A 1024 by 768 layer drawn onto a 1024 by 768 stage through a clip region, by the path
// BLIT takes once its arguments are read (DrawLayerOffscreen): copy mode (CopyBits),
// straight alpha (256) and straight-alpha blend at half opacity (260), the last two
// decompressing the layer's pixels in place. Each reports its time over CopyBits srcCopy of
// the same pixels through the same region, measured in the same run, as "vs_CopyBits"
// (expected: copy about 1.5, the alpha modes within about 4).
#include <toolbox/image_compression.h>
#include <toolbox/quickdraw.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "../support/seconds_per_call.h"
#include "drawing/layer_drawing.h"

namespace {

constexpr SInt16 kWidth = 1024, kHeight = 768;
constexpr Rect kAll{0, 0, kHeight, kWidth};

// A layer of varied pixels and alpha (32-bit ARGB, as layers keep alpha) and a stage of
// the device's format, the stage current; the clip region is the stage less a grid of
// holes, as an element's clip cut by other elements.
struct Scene {
    GWorldPtr layer = nullptr, stage = nullptr;
    ScopedRgn clip;
    Scene() {
        QTNewGWorld(&layer, k32ARGBPixelFormat, &kAll, nullptr, nullptr, 0);
        QTNewGWorld(&stage, 0, &kAll, nullptr, nullptr, 0);
        auto* pixels = reinterpret_cast<std::uint32_t*>(layer->pixMap.baseAddr);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[std::size_t(y) * kWidth + x] = std::uint32_t(x * 7 + y * 13) * 2654435761u;
        SetGWorld(stage, nullptr);
        ScopedRgn hole;
        RectRgn(clip, &kAll);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                SetRectRgn(hole, SInt16(column * 256 + 64), SInt16(row * 192 + 48),
                           SInt16(column * 256 + 128), SInt16(row * 192 + 96));
                DiffRgn(clip, hole, clip);
            }
    }
    ~Scene() {
        SetGWorld(nullptr, nullptr);
        DisposeGWorld(layer);
        DisposeGWorld(stage);
    }
};

using bench_support::SecondsPerCall;

void BlitMode(benchmark::State& state, SInt16 mode) {
    Scene scene;
    const RGBColor half{0x8000, 0x8000, 0x8000};
    auto blit = [&] {
        stratum::DrawLayerOffscreen(scene.layer, scene.stage, kAll, kAll, mode, half, scene.clip);
    };
    for (auto _ : state) {
        blit();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
    const double copyBits = SecondsPerCall([&] {
        CopyBits(GetPortBitMapForCopyBits(scene.layer), GetPortBitMapForCopyBits(scene.stage), &kAll, &kAll,
                 srcCopy, scene.clip);
    });
    state.counters["vs_CopyBits"] = SecondsPerCall(blit) / copyBits;
}
void BlitCopy(benchmark::State& state) {
    BlitMode(state, srcCopy);
}
void BlitStraightAlpha(benchmark::State& state) {
    BlitMode(state, graphicsModeStraightAlpha);
}
void BlitStraightAlphaBlend(benchmark::State& state) {
    BlitMode(state, graphicsModeStraightAlphaBlend);
}
BENCHMARK(BlitCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BlitStraightAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BlitStraightAlphaBlend)->Unit(benchmark::kMillisecond);

} // namespace
