// A 1024 by 768 image drawn into a 1024 by 768 world: by the bitmapped image variant's path
// (DecompressImage of a raw description of a world's pixels, plain and through a mask
// region), and by the importer variant's path (a PNG importer decoding and drawing at every
// draw). Each benchmark also times CopyBits of the same pixels in the same run and reports
// the ratio (its time over CopyBits's) as the counter "vs_CopyBits".
#include <toolbox/graphics_importers.h>
#include <toolbox/image_compression.h>
#include <toolbox/movies.h>
#include <toolbox/quickdraw.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "../support/seconds_per_call.h"

namespace {

constexpr SInt16 kWidth = 1024, kHeight = 768;
constexpr Rect kAll{0, 0, kHeight, kWidth};

// A source world of varied pixels and a destination world, the destination current.
struct Worlds {
    GWorldPtr source = nullptr, destination = nullptr;
    Worlds() {
        QTNewGWorld(&source, 0, &kAll, nullptr, nullptr, 0);
        QTNewGWorld(&destination, 0, &kAll, nullptr, nullptr, 0);
        auto* pixels = reinterpret_cast<std::uint32_t*>(source->pixMap.baseAddr);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[std::size_t(y) * kWidth + x] =
                    0xFF000000u | std::uint32_t(x * 7 + y * 13) * 2654435761u >> 8;
        SetGWorld(destination, nullptr);
    }
    ~Worlds() {
        SetGWorld(nullptr, nullptr);
        DisposeGWorld(source);
        DisposeGWorld(destination);
    }
    void copyBits(RgnHandle mask) const {
        CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(destination), &kAll, &kAll,
                 srcCopy, mask);
    }
};

// The port less a grid of 16 holes.
struct Mask {
    ScopedRgn region;
    Mask() {
        ScopedRgn hole;
        RectRgn(region, &kAll);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                SetRectRgn(hole, SInt16(column * 256 + 64), SInt16(row * 192 + 48),
                           SInt16(column * 256 + 128), SInt16(row * 192 + 96));
                DiffRgn(region, hole, region);
            }
    }
};

using bench_support::SecondsPerCall;

// Runs work under the benchmark, then reports its time over CopyBits's (same mask).
void Measure(benchmark::State& state, const Worlds& worlds, RgnHandle mask,
             const std::function<void()>& work) {
    for (auto _ : state) {
        work();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
    const double copyBits = SecondsPerCall([&] { worlds.copyBits(mask); });
    state.counters["vs_CopyBits"] = SecondsPerCall(work) / copyBits;
}

// The bitmapped path: a raw description of the source world decompressed into the
// destination, through the mask or not.
void Bitmapped(benchmark::State& state, bool masked) {
    Worlds worlds;
    Mask mask;
    ImageDescriptionHandle description = nullptr;
    MakeImageDescriptionForPixMap(GetGWorldPixMap(worlds.source), &description);
    Ptr pixels = GetPixBaseAddr(GetGWorldPixMap(worlds.source));
    RgnHandle region = masked ? mask.region.get() : nullptr;
    Measure(state, worlds, region, [&] {
        DecompressImage(pixels, description, GetGWorldPixMap(worlds.destination), nullptr, &kAll, srcCopy,
                        region);
    });
    DisposeHandle(description);
}
void BitmappedDecompress(benchmark::State& state) {
    Bitmapped(state, false);
}
void BitmappedDecompressMasked(benchmark::State& state) {
    Bitmapped(state, true);
}
BENCHMARK(BitmappedDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BitmappedDecompressMasked)->Unit(benchmark::kMillisecond);

// The importer path: the source world as a PNG, decoded and drawn at every draw.
void ImporterPNG(benchmark::State& state) {
    Worlds worlds;
    long size = 0;
    GetMaxCompressionSize(GetGWorldPixMap(worlds.source), &kAll, 32, codecNormalQuality, kPNGCodecType,
                          nullptr, &size);
    std::vector<char> png(static_cast<std::size_t>(size));
    Handle description = NewHandleClear(86);
    FCompressImage(GetGWorldPixMap(worlds.source), &kAll, 32, codecNormalQuality, kPNGCodecType, nullptr,
                   nullptr, 0, size, nullptr, nullptr, description, png.data());
    ImageDescriptionFields fields;
    ReadImageDescription(description, fields);
    DisposeHandle(description);
    ComponentDescription looking{GraphicsImporterComponentType, kQTFileTypePNG, 0, 0, 0};
    ComponentInstance importer = OpenComponent(FindNextComponent(nullptr, &looking));
    PointerDataRefRecord record{png.data(), fields.dataSize};
    Handle reference = nullptr;
    PtrToHand(&record, &reference, sizeof record);
    GraphicsImportSetDataReference(importer, reference, PointerDataHandlerSubType);
    DisposeHandle(reference);
    GraphicsImportSetGWorld(importer, worlds.destination, nullptr);
    GraphicsImportSetGraphicsMode(importer, srcCopy, nullptr);
    Measure(state, worlds, nullptr, [&] { GraphicsImportDraw(importer); });
    CloseComponent(importer);
}
BENCHMARK(ImporterPNG)->Unit(benchmark::kMillisecond);

} // namespace
