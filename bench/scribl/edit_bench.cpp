// The editing core on generated fields of 10 KB to 10 MB (a run every 20 bytes, a block
// every 500): INSERTTEXT of a word in the middle, its REMOVETEXT, and REMOVETEXT of
// everything, each timed against a memmove of the bytes that edit concerns (the text after
// the offset and the block records) in the same run. The counter "ratio" is edit time over
// memmove time: it should stay flat as the field grows (the block buffer is rewritten in
// one pass, never record by record).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "edit/block_edits.h"

namespace {

constexpr int32_t kRunEvery = 20, kBlockEvery = 500;

void Put(std::vector<uint8_t>& out, int64_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

struct Field {
    std::vector<uint8_t> text, blocks;
    explicit Field(int32_t size) {
        text.assign(size_t(size), 'a');
        text.push_back(0);
        for (int32_t block = 0; block < size || block == 0; block += kBlockEvery) {
            int32_t end = std::min(block + kBlockEvery, std::max(size, 1));
            int32_t runs = (end - block + kRunEvery - 1) / kRunEvery;
            for (int64_t value : {int64_t(block), int64_t(block / kBlockEvery), int64_t(0), int64_t(runs)})
                Put(blocks, value);
            for (int32_t run = 0; run < runs; ++run)
                for (int64_t value :
                     {int64_t(block + run * kRunEvery), int64_t(run % 3), int64_t(0), int64_t(0)})
                    Put(blocks, value);
        }
        for (int64_t value : {int64_t(size) + 1, int64_t(0), int64_t(0), int64_t(-1)})
            Put(blocks, value);
    }
};

// What INSERTTEXT does to the buffers: the text opened up, the block records read and
// checked, then shifted in place.
void Insert(Field& field, int32_t offset, const char* word, int32_t size) {
    field.text.insert(field.text.begin() + offset, word, word + size);
    std::vector<uint8_t> copy(field.blocks);
    if (!scribl::blocks::checkedLength(copy)) std::abort();
    scribl::blocks::shiftForInsertion(field.blocks, offset, size);
}

// What REMOVETEXT does: the records read and checked, rewritten in one pass, the text closed up.
void Remove(Field& field, int32_t offset, int32_t count) {
    if (!scribl::blocks::checkedLength(field.blocks)) std::abort();
    std::vector<uint8_t> after = scribl::blocks::afterRemoval(field.blocks, offset, count);
    field.text.erase(field.text.begin() + offset, field.text.begin() + offset + count);
    std::memcpy(field.blocks.data(), after.data(), after.size());
    field.blocks.resize(after.size());
}

// The peer: the text after offset and the block records moved once each.
double MemmoveSeconds(Field& field, int32_t offset) {
    std::vector<uint8_t> blocks(field.blocks.size() + 16);
    auto start = std::chrono::steady_clock::now();
    std::memmove(field.text.data() + offset + 1, field.text.data() + offset,
                 field.text.size() - size_t(offset) - 1);
    std::memmove(blocks.data() + 16, field.blocks.data(), field.blocks.size());
    benchmark::DoNotOptimize(blocks.data());
    benchmark::DoNotOptimize(field.text.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

enum class Edit { InsertWord, RemoveWord, RemoveAll };

void Run(benchmark::State& state, Edit edit) {
    auto size = static_cast<int32_t>(state.range(0));
    double editTime = 0, peerTime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Field field(size);
        Field peer(size);
        int32_t middle = size / 2;
        if (edit == Edit::RemoveWord) Insert(field, middle, "word ", 5);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        switch (edit) {
        case Edit::InsertWord:
            Insert(field, middle, "word ", 5);
            break;
        case Edit::RemoveWord:
            Remove(field, middle, 5);
            break;
        case Edit::RemoveAll:
            Remove(field, 0, size);
            break;
        }
        editTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(field.blocks.data());
        state.PauseTiming();
        peerTime += MemmoveSeconds(peer, edit == Edit::RemoveAll ? 0 : middle);
        state.ResumeTiming();
    }
    state.counters["ratio"] = peerTime > 0 ? editTime / peerTime : 0;
}

void InsertWordInTheMiddle(benchmark::State& state) {
    Run(state, Edit::InsertWord);
}
void RemoveThatWord(benchmark::State& state) {
    Run(state, Edit::RemoveWord);
}
void RemoveEverything(benchmark::State& state) {
    Run(state, Edit::RemoveAll);
}

BENCHMARK(InsertWordInTheMiddle)
    ->RangeMultiplier(10)
    ->Range(10 << 10, 10 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RemoveThatWord)->RangeMultiplier(10)->Range(10 << 10, 10 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(RemoveEverything)->RangeMultiplier(10)->Range(10 << 10, 10 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
