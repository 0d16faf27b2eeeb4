// Allocation throughput of the block heap and a fixed heap, each paired with the
// system allocator doing the same work in the same run.
#include "fixed_memory_heap.h"
#include "memory_heap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using platcore::CFixedMemoryHeap;
using platcore::MemoryHeap;

// Request sizes of a sound engine's small objects: mostly tens to hundreds of bytes.
std::vector<std::size_t> RequestSizes(std::size_t count) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> size(8, 600);
    std::vector<std::size_t> sizes(count);
    for (std::size_t& entry : sizes)
        entry = size(random);
    return sizes;
}

// Allocates a window of blocks and frees them in a shuffled order, so merging works.
template <typename Allocate, typename Release>
void Churn(benchmark::State& state, Allocate allocate, Release release) {
    const std::vector<std::size_t> sizes = RequestSizes(512);
    std::vector<void*> blocks(sizes.size());
    std::vector<std::size_t> order(sizes.size());
    for (std::size_t index = 0; index < order.size(); ++index)
        order[index] = (index * 197) % order.size();
    for (auto _ : state) {
        for (std::size_t index = 0; index < sizes.size(); ++index)
            blocks[index] = allocate(sizes[index]);
        benchmark::DoNotOptimize(blocks.data());
        for (std::size_t index : order)
            release(blocks[index]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sizes.size()));
}

void BM_BlockHeapChurn(benchmark::State& state) {
    MemoryHeap* heap = MemoryHeap::Create(0x19000, 0x19000, 0);
    heap->IMemoryHeap();
    Churn(
        state, [heap](std::size_t size) { return heap->Allocate(size); },
        [heap](void* block) { heap->Free(block); });
    MemoryHeap::Destroy(heap);
}
BENCHMARK(BM_BlockHeapChurn);

void BM_SystemMallocChurn(benchmark::State& state) {
    Churn(
        state, [](std::size_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}
BENCHMARK(BM_SystemMallocChurn);

void BM_FixedHeapChurn(benchmark::State& state) {
    CFixedMemoryHeap* heap = CFixedMemoryHeap::Create(2048, 64);
    Churn(
        state, [heap](std::size_t) { return heap->Allocate(); }, [heap](void* block) { heap->Free(block); });
    delete heap;
}
BENCHMARK(BM_FixedHeapChurn);

void BM_SystemMallocFixedChurn(benchmark::State& state) {
    Churn(
        state, [](std::size_t) { return std::malloc(64); }, [](void* block) { std::free(block); });
}
BENCHMARK(BM_SystemMallocFixedChurn);

} // namespace
