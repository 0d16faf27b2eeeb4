// LOAD's file-to-file copy (vessa::urls::CopyFileData: 10,240-byte blocks through the
// File Manager's forks with the file cache bypassed, the destination's length set first)
// against a plain read/write loop of the same block size, in the same run, on the same
// files, each copy starting with the source out of the page cache.
//
// Counters: ratio (LOAD time / plain loop time), the throughput of each, and
// peak_growth_kb, how far the process's peak resident memory rose above its resident
// memory at the start of the copy (the peak is reset first): it must not grow with the
// file's size.
//
// The copy is measured on its own, not the natives around it: the qel send, the URL
// conversion and the destination's creation cost the same for any file size.
#include <toolbox/files.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "urls/file_copy.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

// Resets the peak resident memory to the current one (Linux 4.0 and later).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Writes bytes of data to the file and lets its pages go from the cache.
void MakeSource(const std::string& path, std::size_t bytes) {
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> block(1 << 20);
    for (std::size_t index = 0; index < block.size(); ++index)
        block[index] = static_cast<char>(index * 131);
    for (std::size_t written = 0; written < bytes; written += block.size())
        if (write(descriptor, block.data(), block.size()) < 0) break;
    fsync(descriptor);
    close(descriptor);
}

// Lets the file's clean pages go, so that the next read comes from the disk.
void DropFromCache(const std::string& path) {
    int descriptor = open(path.c_str(), O_RDONLY);
    fdatasync(descriptor);
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
    close(descriptor);
}

// The peer: read and write the same blocks, nothing else.
void PlainCopy(const std::string& from, const std::string& to) {
    int input = open(from.c_str(), O_RDONLY);
    int output = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char block[vessa::urls::kCopyBlock];
    ssize_t got;
    while ((got = read(input, block, sizeof block)) > 0)
        if (write(output, block, static_cast<std::size_t>(got)) != got) break;
    close(output);
    close(input);
}

FSRef RefOf(const std::string& path) {
    FSRef ref{};
    toolbox::files::MakeRefFromPath(path, ref);
    return ref;
}

void LoadAgainstPlainLoop(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
    fs::path folder = fs::temp_directory_path() / ("ostrel-bench-load-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::string source = (folder / "source").string(), plain = (folder / "plain").string(),
                loaded = (folder / "loaded").string();
    MakeSource(source, bytes);
    std::fclose(std::fopen(loaded.c_str(), "w")); // LOAD copies onto a file it created
    FSRef from = RefOf(source), to = RefOf(loaded);

    double plainSeconds = 0, loadSeconds = 0;
    long growth = 0;
    for (auto _ : state) {
        DropFromCache(source);
        auto start = Clock::now();
        PlainCopy(source, plain);
        plainSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        DropFromCache(source);
        long before = StatusKilobytes("VmRSS");
        ResetPeak();
        start = Clock::now();
        OSStatus status = vessa::urls::CopyFileData(from, to);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        growth = std::max(growth, StatusKilobytes("VmHWM") - before);
        if (status != noErr) state.SkipWithError("the copy failed");
        loadSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    double megabytes = static_cast<double>(bytes) / (1 << 20) * static_cast<double>(state.iterations());
    state.counters["ratio"] = loadSeconds / plainSeconds;
    state.counters["load_MBps"] = megabytes / loadSeconds;
    state.counters["plain_MBps"] = megabytes / plainSeconds;
    state.counters["peak_growth_kb"] = static_cast<double>(growth);
    fs::remove_all(folder);
}
BENCHMARK(LoadAgainstPlainLoop)
    ->Arg(32)
    ->Arg(256)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
