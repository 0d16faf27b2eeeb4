// Plays a 10 s 640 by 480 H.264 and AAC movie at real-time pace into a world, its sound
// on the headless output, and reports:
// - play_cpu_s: this process's CPU time for the whole play (decoding, converting and
//   drawing every frame, decoding and resampling the sound);
// - ffmpeg_cpu_s: the CPU time of `ffmpeg -re` decoding the same file in the same run, its
//   pictures to raw BGRA and its sound to 16-bit stereo, one decoding thread like ours;
// - cpu_ratio = play / ffmpeg (the goal is at most 1.5).
#include <toolbox/gworld.h>
#include <toolbox/movie_playback.h>
#include <toolbox/sound_output.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "../support/cpu_seconds.h"
#include "../support/scratch_folder.h"

namespace {

using bench_support::ProcessCpuSeconds;
using bench_support::RunMeasured;

struct Fixture {
    bench_support::ScratchFolder folder{"ostrel-bench-movie"};
    std::string movie = folder.Path("movie.mov");
    Fixture() {
        RunMeasured({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                     "testsrc2=size=640x480:rate=25:duration=10", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=44100:duration=10", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                     "-c:a", "aac", "-ac", "2", movie});
    }
};

void PlayTenSecondMovie(benchmark::State& state) {
    Fixture fixture;
    if (!std::filesystem::exists(fixture.movie)) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    SetSoundOutputKind(SoundOutputKind::headless);
    const Rect bounds{0, 0, 480, 640};
    GWorldPtr world = nullptr;
    NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0);
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        const std::string url = "file://" + fixture.movie;
        Handle reference = NewHandle(static_cast<Size>(url.size() + 1));
        std::copy(url.c_str(), url.c_str() + url.size() + 1, *reference);
        Movie movie = nullptr;
        if (NewMovieFromDataRef(&movie, newMovieActive, nullptr, reference, URLDataHandlerDataRefType) != noErr) {
            DisposeHandle(reference);
            state.SkipWithError("the movie did not open");
            break;
        }
        DisposeHandle(reference);
        SetMovieGWorld(movie, world, nullptr);
        StartMovie(movie);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (GetMovieRate(movie) != 0 && std::chrono::steady_clock::now() < deadline) {
            MoviesTask(movie, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool ended = GetMovieTime(movie, nullptr) == GetMovieDuration(movie);
        DisposeMovie(movie);
        if (!ended) state.SkipWithError("the movie did not play to its end");
        const double playCpu = ProcessCpuSeconds() - before;
        const double ffmpegCpu =
            RunMeasured({"ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-re", "-i", fixture.movie,
                         "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "bgra", "-y", "/dev/null", "-map", "0:a", "-f",
                         "s16le", "-ar", "44100", "-ac", "2", "-y", "/dev/null"});
        state.counters["play_cpu_s"] = playCpu;
        state.counters["ffmpeg_cpu_s"] = ffmpegCpu;
        state.counters["cpu_ratio"] = ffmpegCpu > 0 ? playCpu / ffmpegCpu : -1;
    }
    DisposeGWorld(world);
}

} // namespace

BENCHMARK(PlayTenSecondMovie)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
