// Streams a generated 60 s 16-bit stereo WAV and an MP3 of it with the default streaming
// values through Mavo_ to SDL's dummy driver (real time), and reports:
// - most_bytes: the most buffer memory the input held (Info 29), and bound_bytes, what the
//   defaults allow: first buffer size + 10240 + buffer count × the format's buffer size
//   (Info 23);
// - play_cpu_s: the process CPU time of the whole play, ffmpeg_cpu_s: the ffmpeg program's
//   CPU time decoding the same file in the same run, and cpu_ratio = play / ffmpeg.
#include <sonarium/mavo.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/cpu_seconds.h"
#include "../support/scratch_folder.h"

namespace {

using bench_support::ProcessCpuSeconds;
using bench_support::RunMeasured;

// The two files, made once in a scratch folder.
struct Files {
    bench_support::ScratchFolder folder{"ostrel-bench-sound"};
    std::string wav = folder.Path("long.wav"), mp3 = folder.Path("long.mp3");
    Files() {
        RunMeasured({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "60", "sine",
                     "440", "vol", "0.5"});
        RunMeasured({"lame", "--quiet", "-b", "128", wav, mp3});
    }
    static Files& Shared() {
        static Files files;
        return files;
    }
};

Mavo_Long InfoLong(Mavo_SoundChannel channel, Mavo_InfoRequestType request) {
    Mavo_InfoValueType type = 0;
    Mavo_Short s = 0;
    Mavo_Long l = 0;
    long long w = 0;
    char text[1024];
    Mavo_Info(channel, request, &type, &s, &l, &w, text);
    return l;
}

void StreamToDummyDriver(benchmark::State& state) {
    const std::string& path = state.range(0) == 0 ? Files::Shared().wav : Files::Shared().mp3;
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("sox or lame could not make the file");
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        Mavo_InitializeModule();
        Mavo_SoundChannel channel = 0;
        Mavo_NewSoundChannel(&channel);
        bool finished = false;
        Mavo_SetYourContext(channel, &finished);
        Mavo_SetCallBackFunctions(
            channel, nullptr, nullptr, nullptr,
            [](void* context, Mavo_Long) { *static_cast<bool*>(context) = true; }, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr);
        std::string copy = path;
        const double cpuBefore = ProcessCpuSeconds();
        Mavo_PushURL(channel, copy.data(), 1, 0, nullptr);
        Mavo_Start(channel);
        long most = 0, typical = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            Mavo_DoIdle(channel);
            most = std::max<long>(most, InfoLong(channel, 29));
            typical = std::max<long>(typical, InfoLong(channel, 23));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const double playCpu = ProcessCpuSeconds() - cpuBefore;
        Mavo_DeleteSoundChannel(channel);
        Mavo_TerminateModule();
        if (!finished) state.SkipWithError("the sound never finished");
        const double ffmpegCpu = RunMeasured({"ffmpeg", "-nostdin", "-i", path, "-f", "null", "-"});
        state.counters["most_bytes"] = static_cast<double>(most);
        state.counters["bound_bytes"] = static_cast<double>(32768 + 10240 + 3 * typical);
        state.counters["play_cpu_s"] = playCpu;
        state.counters["ffmpeg_cpu_s"] = ffmpegCpu;
        state.counters["cpu_ratio"] = ffmpegCpu > 0 ? playCpu / ffmpegCpu : -1;
    }
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace

BENCHMARK(StreamToDummyDriver)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"mp3"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
