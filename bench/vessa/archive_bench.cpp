// The media archive's entry loaders on one compressed item, against the peer: LZO1X
// unpacking the same chunks from memory, in the same run (compare bytes_per_second); the
// memory loader against the peer writing into a new buffer too. The disk loader writes to
// /dev/null, so both loaders are measured on reading and unpacking.
// The disk loader's peak working memory is reported per item size (counter peak_bytes):
// equal for 8 MB and 64 MB.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

#include "archive_writer.h"
#include "archives/archive_reader.h"

namespace {

using vessa::archives::ArchiveEntry;
using vessa::archives::WorkBuffer;

// An archive holding one compressed item, and its chunks as stored.
struct ItemArchive {
    std::string path;
    std::vector<uint8_t> stored; // the chunks back to back
    std::vector<int32_t> chunks;
    ArchiveEntry entry{};

    explicit ItemArchive(size_t size) {
        path = (std::filesystem::temp_directory_path() / ("ostrel-bench-archive-" + std::to_string(size)))
                   .string();
        archive_test::ArchiveWriter writer(path);
        archive_test::Entry written = writer.addCompressed("item", archive_test::sampleBytes(size, 7));
        writer.finish({written});
        writer.close();
        for (int64_t chunk : written.chunks)
            chunks.push_back(static_cast<int32_t>(chunk));
        entry = {true, static_cast<int32_t>(written.start), static_cast<int32_t>(written.size), chunks};
        stored.resize(std::accumulate(chunks.begin(), chunks.end(), size_t{0}));
        OwnedFile file(std::fopen(path.c_str(), "rb"));
        fseeko(file.get(), written.start, SEEK_SET);
        if (std::fread(stored.data(), 1, stored.size(), file.get()) != stored.size()) std::abort();
    }
    ~ItemArchive() { std::filesystem::remove(path); }
};

// One archive per item size, made on first use.
ItemArchive& archiveOf(size_t size) {
    static std::map<size_t, std::unique_ptr<ItemArchive>> archives;
    auto& archive = archives[size];
    if (!archive) archive = std::make_unique<ItemArchive>(size);
    return *archive;
}

constexpr int64_t kMegabyte = 1 << 20;

// Every chunk of archive unpacked from memory into output.
void unpackChunks(const ItemArchive& archive, uint8_t* output) {
    const uint8_t* in = archive.stored.data();
    size_t position = 0;
    for (int32_t chunk : archive.chunks) {
        lzo_uint length = static_cast<size_t>(archive.entry.size) - position;
        if (lzo1x_decompress_safe(in, static_cast<lzo_uint>(chunk), output + position, &length, nullptr) !=
            LZO_E_OK)
            std::abort();
        in += chunk;
        position += length;
    }
}

// The peer: the chunks unpacked from memory into one output buffer, reused.
void LzoChunks(benchmark::State& state) {
    ItemArchive& archive = archiveOf(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> output(static_cast<size_t>(archive.entry.size) + 1);
    for (auto _ : state) {
        unpackChunks(archive, output.data());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LzoChunks)->Arg(64 * kMegabyte)->Unit(benchmark::kMillisecond);

// The same into a new buffer each time, as the memory loader needs: the difference to
// LzoChunks is the cost of fresh pages.
void LzoChunksFreshBuffer(benchmark::State& state) {
    ItemArchive& archive = archiveOf(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<uint8_t, decltype(&std::free)> output(
            static_cast<uint8_t*>(std::calloc(static_cast<size_t>(archive.entry.size) + 1, 1)), &std::free);
        unpackChunks(archive, output.get());
        benchmark::DoNotOptimize(output.get());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LzoChunksFreshBuffer)->Arg(64 * kMegabyte)->Unit(benchmark::kMillisecond);

void ArchiveMemoryLoad(benchmark::State& state) {
    ItemArchive& archive = archiveOf(static_cast<size_t>(state.range(0)));
    OwnedFile file(std::fopen(archive.path.c_str(), "rb"));
    for (auto _ : state) {
        WorkBuffer item;
        if (vessa::archives::loadEntryIntoMemory(file.get(), archive.entry, item) != 0) std::abort();
        benchmark::DoNotOptimize(item.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArchiveMemoryLoad)->Arg(64 * kMegabyte)->Unit(benchmark::kMillisecond);

void ArchiveDiskLoad(benchmark::State& state) {
    ItemArchive& archive = archiveOf(static_cast<size_t>(state.range(0)));
    OwnedFile file(std::fopen(archive.path.c_str(), "rb"));
    OwnedFile sink(std::fopen("/dev/null", "wb"));
    vessa::archives::resetReaderMemoryPeak();
    uint64_t before = vessa::archives::readerMemory().current;
    for (auto _ : state) {
        if (vessa::archives::copyEntryToFile(file.get(), archive.entry, sink.get()) != 0) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["peak_bytes"] = static_cast<double>(vessa::archives::readerMemory().peak - before);
}
BENCHMARK(ArchiveDiskLoad)->Arg(8 * kMegabyte)->Arg(64 * kMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
