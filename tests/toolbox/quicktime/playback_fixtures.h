// Movies to play, made at test time by ffmpeg (testsrc2 pictures, a 440 Hz sine), the
// frames ffmpeg itself decodes from them as 32-bit BGRA, worlds to play into, and the
// peak signal-to-noise ratio between pictures.
#pragma once

#include "movie_fixtures.h"

#include <toolbox/clock.h>
#include <toolbox/gworld.h>
#include <toolbox/movie_playback.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace playback_fixtures {

inline constexpr int kWidth = 160, kHeight = 120;

// A 3 s testsrc2 movie of kWidth × kHeight at 25 frames a second with a 440 Hz tone, in
// the container and codecs given (ffmpeg output options); empty on failure.
inline std::string MakeMovie(const movie_fixtures::Folder& folder, const std::string& name,
                             std::vector<std::string> codecs, int seconds = 3) {
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string length = std::to_string(seconds);
    std::vector<std::string> arguments{"-f",     "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + length,
                                       "-f",     "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + length};
    arguments.insert(arguments.end(), codecs.begin(), codecs.end());
    arguments.push_back(folder.Path(name));
    return movie_fixtures::Ffmpeg(arguments) ? folder.Path(name) : std::string();
}

// The H.264 and AAC movie most tests play.
inline std::string MakeH264Movie(const movie_fixtures::Folder& folder, int seconds = 3) {
    return MakeMovie(folder, "clip.mov", {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}, seconds);
}

inline std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The frame ffmpeg shows at a time (seconds, as -ss takes it), as BGRA rows, scaled to
// width × height when given; empty on failure.
inline std::vector<unsigned char> FfmpegFrame(const movie_fixtures::Folder& folder, const std::string& movie,
                                              const std::string& seconds, int width = 0, int height = 0) {
    const std::string out = folder.Path("frame-" + seconds + "-" + std::to_string(width) + ".bgra");
    std::vector<std::string> arguments{"-ss", seconds, "-i", movie, "-frames:v", "1"};
    if (width > 0)
        arguments.insert(arguments.end(), {"-vf", "scale=" + std::to_string(width) + ":" + std::to_string(height)});
    arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", "bgra", out});
    if (!movie_fixtures::Ffmpeg(arguments)) return {};
    return FileBytes(out);
}

// A 32-bit world of the movie's size, white.
class World {
  public:
    explicit World(int width = kWidth, int height = kHeight) {
        const Rect bounds{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
        NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0);
        Fill(0xFFFFFFFFu);
    }
    ~World() { DisposeGWorld(world); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Fill(std::uint32_t pixel) {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                Row(y)[x] = pixel;
    }
    int Width() const { return world->portRect.right - world->portRect.left; }
    int Height() const { return world->portRect.bottom - world->portRect.top; }
    std::uint32_t* Row(int y) const {
        return reinterpret_cast<std::uint32_t*>(world->pixMap.baseAddr + static_cast<std::ptrdiff_t>(y) *
                                                                             world->pixMap.rowBytes);
    }
    // The pixels of (left, top, width, height) as BGRA rows.
    std::vector<unsigned char> Area(int left, int top, int width, int height) const {
        std::vector<unsigned char> bytes;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) {
                const std::uint32_t pixel = Row(y)[x];
                bytes.insert(bytes.end(), {static_cast<unsigned char>(pixel), static_cast<unsigned char>(pixel >> 8),
                                           static_cast<unsigned char>(pixel >> 16), 0xFF});
            }
        return bytes;
    }

    GWorldPtr world = nullptr;
};

// PSNR (dB) of two BGRA pictures of the same size over blue, green and red; 0 when the
// sizes differ, 99 when they are equal.
inline double Psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (index % 4 == 3) continue;
        const double difference = static_cast<double>(a[index]) - b[index];
        sum += difference * difference;
        ++count;
    }
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(count)));
}

// Installs a manual toolbox clock for a test's life.
class ManualTime {
  public:
    ManualTime() { SetClockSource(&clock); }
    ~ManualTime() { SetClockSource(nullptr); }
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;

    // Moves the clock on by milliseconds in steps of 10 ms, giving the movie (null: every
    // movie) its task after each step.
    void Play(Movie movie, int milliseconds) {
        for (int done = 0; done < milliseconds; done += 10) {
            clock.AdvanceMicroseconds(10000);
            MoviesTask(movie, 0);
        }
    }

    ManualClock clock;
};

} // namespace playback_fixtures
