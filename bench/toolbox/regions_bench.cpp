// Union and intersection of many-rectangle regions through the toolbox, against
// pixman called directly on the same rectangles in the same run.
#include <toolbox/regions.h>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <vector>

namespace {

// Two sets of random rectangles in a 2000 by 2000 area.
std::vector<pixman_box32_t> RandomBoxes(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> position(0, 1900), size(1, 100);
    std::vector<pixman_box32_t> boxes;
    for (int index = 0; index < count; ++index) {
        int x = position(random), y = position(random);
        boxes.push_back({x, y, x + size(random), y + size(random)});
    }
    return boxes;
}

// A toolbox region made from boxes.
void FillRegion(RgnHandle region, const std::vector<pixman_box32_t>& boxes) {
    ScopedRgn piece;
    for (const pixman_box32_t& box : boxes) {
        SetRectRgn(piece, SInt16(box.x1), SInt16(box.y1), SInt16(box.x2), SInt16(box.y2));
        UnionRgn(region, piece, region);
    }
}

// A pixman region made from boxes.
void FillPixman(pixman_region32_t* region, const std::vector<pixman_box32_t>& boxes) {
    pixman_region32_init_rects(region, boxes.data(), int(boxes.size()));
}

enum class Operation { Union, Intersection };

// The toolbox side.
template <Operation operation> void ToolboxRegions(benchmark::State& state) {
    ScopedRgn a, b, result;
    FillRegion(a, RandomBoxes(1, int(state.range(0))));
    FillRegion(b, RandomBoxes(2, int(state.range(0))));
    for (auto _ : state) {
        if (operation == Operation::Union)
            UnionRgn(a, b, result);
        else
            SectRgn(a, b, result);
        benchmark::DoNotOptimize(result.get());
    }
}

// The pixman side.
template <Operation operation> void PixmanRegions(benchmark::State& state) {
    pixman_region32_t a, b, result;
    FillPixman(&a, RandomBoxes(1, int(state.range(0))));
    FillPixman(&b, RandomBoxes(2, int(state.range(0))));
    pixman_region32_init(&result);
    for (auto _ : state) {
        if (operation == Operation::Union)
            pixman_region32_union(&result, &a, &b);
        else
            pixman_region32_intersect(&result, &a, &b);
        benchmark::DoNotOptimize(&result);
    }
    pixman_region32_fini(&result);
    pixman_region32_fini(&b);
    pixman_region32_fini(&a);
}

BENCHMARK(ToolboxRegions<Operation::Union>)->Arg(100)->Arg(1000);
BENCHMARK(PixmanRegions<Operation::Union>)->Arg(100)->Arg(1000);
BENCHMARK(ToolboxRegions<Operation::Intersection>)->Arg(100)->Arg(1000);
BENCHMARK(PixmanRegions<Operation::Intersection>)->Arg(100)->Arg(1000);

} // namespace
