// What a looping sound costs per second of play, by the length of what loops: a file of 5
// frames and one of 30 s (16-bit stereo, 44.1 kHz), each looping through Mavo_ on the
// headless output for 20 s of a hand-moved clock, in steps of 20 ms (each step synced and
// followed by an idle pass). Reports the process CPU seconds of each play (every thread)
// and short_over_long, their ratio: a short loop should cost about what a long sound does.
#include <sonarium/mavo.h>

#include <toolbox/clock.h>
#include <toolbox/sound_output.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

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

constexpr UInt64 kPlayMicroseconds = 20000000;
constexpr UInt64 kStepMicroseconds = 20000;

// The two files, made once by sox in a scratch folder.
struct Files {
    bench_support::ScratchFolder folder{"ostrel-bench-loop"};
    std::string shortLoop = folder.Path("five-frames.aiff"), longSound = folder.Path("thirty-seconds.wav");
    Files() {
        RunMeasured({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", shortLoop, "synth", "5s",
                     "sine", "3000"});
        RunMeasured({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", longSound, "synth", "30",
                     "sine", "440"});
    }
    static Files& Shared() {
        static Files files;
        return files;
    }
};

// Plays path looping for the fixed virtual time; the CPU seconds that took, or -1 when
// the sound never began.
double PlayLooping(const std::string& path, ManualClock& clock) {
    Mavo_InitializeModule();
    Mavo_SoundChannel channel = 0;
    Mavo_NewSoundChannel(&channel);
    bool begun = false;
    Mavo_SetYourContext(channel, &begun);
    Mavo_SetCallBackFunctions(
        channel, [](void* context) { *static_cast<bool*>(context) = true; }, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    Mavo_SetLooping(channel, 1);
    std::string copy = path;
    Mavo_PushURL(channel, copy.data(), 1, 0, nullptr);
    Mavo_Start(channel);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!begun && std::chrono::steady_clock::now() < deadline) {
        Mavo_DoIdle(channel);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double before = ProcessCpuSeconds();
    for (UInt64 played = 0; begun && played < kPlayMicroseconds; played += kStepMicroseconds) {
        clock.AdvanceMicroseconds(kStepMicroseconds);
        SyncHeadlessSoundOutput();
        Mavo_DoIdle(channel);
    }
    const double used = ProcessCpuSeconds() - before;
    Mavo_DeleteSoundChannel(channel);
    Mavo_TerminateModule();
    return begun ? used : -1;
}

void ShortLoopAgainstLongSound(benchmark::State& state) {
    const Files& files = Files::Shared();
    if (!std::filesystem::exists(files.shortLoop) || !std::filesystem::exists(files.longSound)) {
        state.SkipWithError("sox could not make the files");
        return;
    }
    ManualClock clock;
    SetClockSource(&clock);
    SetSoundOutputKind(SoundOutputKind::headless);
    for (auto _ : state) {
        const double shortCpu = PlayLooping(files.shortLoop, clock);
        const double longCpu = PlayLooping(files.longSound, clock);
        if (shortCpu < 0 || longCpu < 0) state.SkipWithError("a sound never began");
        state.counters["short_cpu_s"] = shortCpu;
        state.counters["long_cpu_s"] = longCpu;
        state.counters["short_over_long"] = longCpu > 0 ? shortCpu / longCpu : -1;
    }
    SetSoundOutputKind(SoundOutputKind::sdl);
    SetClockSource(nullptr);
}

} // namespace

BENCHMARK(ShortLoopAgainstLongSound)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
