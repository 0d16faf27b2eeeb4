// cMW_File's cores over a 64 MB file, each against the plain C peer in the same run:
// - ReadAgainstFread: readCounted (one byte at a time through the buffered stream, handed
//   over in 511-byte chunks) against fread of 64 KB blocks;
// - FindAgainstMemmem: findForward (right-to-left compare with the skip table, the stream
//   read in blocks) for a pattern at the file's end against fread of the file and memmem.
// The file is in the page cache for both (made once, read before timing). Counters: ratio
// (core time / peer time) and the throughput of each.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/chunk_reading.h"
#include "files/stream_search.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = std::size_t{64} << 20;
constexpr char kNeedle[] = "the needle at the end of the haystack";

std::string madeHaystack; // the file's path once made

// A 64 MB file of text-like bytes without the needle, then the needle; made once.
const std::string& haystack() {
    static const std::string path = [] {
        std::string file =
            (fs::temp_directory_path() / ("ostrel-bench-merrow-" + std::to_string(getpid()))).string();
        FILE* stream = std::fopen(file.c_str(), "wb");
        std::vector<char> block(1 << 20);
        for (std::size_t index = 0; index < block.size(); ++index)
            block[index] = static_cast<char>('a' + (index * 7919) % 26);
        for (std::size_t written = 0; written + block.size() <= kFileBytes; written += block.size())
            std::fwrite(block.data(), 1, block.size(), stream);
        std::fwrite(kNeedle, 1, sizeof kNeedle - 1, stream);
        std::fclose(stream);
        madeHaystack = file;
        return file;
    }();
    return path;
}

struct CountingSink : merrow::ChunkSink {
    std::size_t bytes = 0;
    bool isUnicode() override { return false; }
    void append(std::span<const uint8_t> chunk) override { bytes += chunk.size(); }
};

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::size_t freadAll(FILE* stream, std::vector<char>& into) {
    std::size_t total = 0, got;
    std::vector<char> block(1 << 16);
    while ((got = std::fread(block.data(), 1, block.size(), stream)) > 0) {
        if (into.capacity() >= total + got) into.insert(into.end(), block.data(), block.data() + got);
        total += got;
    }
    return total;
}

void ReadAgainstFread(benchmark::State& state) {
    double core = 0, peer = 0;
    std::vector<char> none;
    for (auto _ : state) {
        FILE* stream = std::fopen(haystack().c_str(), "rb");
        auto start = Clock::now();
        std::size_t plain = freadAll(stream, none);
        peer += seconds(start);
        std::rewind(stream);
        CountingSink sink;
        start = Clock::now();
        merrow::readCounted(stream, INT32_MAX, sink);
        double taken = seconds(start);
        core += taken;
        state.SetIterationTime(taken);
        std::fclose(stream);
        if (sink.bytes != plain) state.SkipWithError("the reads disagree");
    }
    double megabytes = static_cast<double>(kFileBytes >> 20) * static_cast<double>(state.iterations());
    state.counters["ratio"] = core / peer;
    state.counters["core_MBps"] = megabytes / core;
    state.counters["fread_MBps"] = megabytes / peer;
}
BENCHMARK(ReadAgainstFread)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void FindAgainstMemmem(benchmark::State& state) {
    merrow::SearchPattern pattern =
        merrow::prepareSearch(std::vector<uint8_t>(kNeedle, kNeedle + sizeof kNeedle - 1));
    double core = 0, peer = 0;
    std::vector<char> contents;
    for (auto _ : state) {
        FILE* stream = std::fopen(haystack().c_str(), "rb");
        contents.clear();
        contents.reserve(kFileBytes + sizeof kNeedle);
        auto start = Clock::now();
        freadAll(stream, contents);
        const void* found = memmem(contents.data(), contents.size(), kNeedle, sizeof kNeedle - 1);
        peer += seconds(start);
        std::rewind(stream);
        start = Clock::now();
        merrow::SearchOutcome outcome = merrow::findForward(stream, pattern, merrow::identityMap());
        double taken = seconds(start);
        core += taken;
        state.SetIterationTime(taken);
        std::fclose(stream);
        auto expected = static_cast<const char*>(found) - contents.data();
        if (found == nullptr || outcome.offset != expected) state.SkipWithError("the searches disagree");
    }
    double megabytes = static_cast<double>(kFileBytes >> 20) * static_cast<double>(state.iterations());
    state.counters["ratio"] = core / peer;
    state.counters["core_MBps"] = megabytes / core;
    state.counters["memmem_MBps"] = megabytes / peer;
}
BENCHMARK(FindAgainstMemmem)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!madeHaystack.empty()) std::remove(madeHaystack.c_str());
    return 0;
}
