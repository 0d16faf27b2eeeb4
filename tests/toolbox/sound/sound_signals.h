// Signals for the sound output tests: 1 kHz sines made by sox, ffmpeg and lame in the
// formats a channel plays, the disk driver's output file, and measures of what came out
// (where the sound is, its frequency, steps between samples, quiet runs, RMS).
#pragma once

#include "../quicktime/sound_fixtures.h"

#include <toolbox/sound_output.h>
#include <toolbox/types.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace sound_signals {

using Bytes = std::vector<unsigned char>;

// Every sine is 1 kHz at half of full scale.
inline constexpr double kFrequency = 1000.0;
inline constexpr double kAmplitude = 0.5 * 32768.0;

// A scratch folder for one test process, removed at exit.
class Scratch {
  public:
    static Scratch& Shared() {
        static Scratch scratch;
        return scratch;
    }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

  private:
    Scratch() {
        char pattern[] = "/tmp/ostrel-soundout-XXXXXX";
        root_ = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    }
    std::string root_;
};

inline Bytes ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Runs a tool that writes name in the scratch folder, once per test program; its
// bytes, or a test failure.
inline Bytes MakeWith(const std::string& name, std::vector<std::string> command) {
    const std::string path = Scratch::Shared().Path(name);
    if (std::filesystem::exists(path)) return ReadFile(path);
    for (std::string& argument : command)
        if (argument == "@out") argument = path;
    EXPECT_TRUE(sound_fixtures::Run(command))
        << "could not make " << name << " (sox, ffmpeg or lame missing?)";
    return ReadFile(path);
}

// A headerless 1 kHz sine from sox (undithered, so the same bytes every time): rate, channels, bits, encoding
// (signed-integer, unsigned-integer, u-law, a-law) and byte order ("-B" or "-L").
inline Bytes RawSine(int rate, int channels, int bits, const std::string& encoding, const std::string& order,
                     double seconds) {
    const std::string name = "sine-" + std::to_string(rate) + "-" + std::to_string(channels) + "-" +
                             std::to_string(bits) + encoding + order + std::to_string(seconds) + ".raw";
    return MakeWith(name, {"sox",
                           "-D",
                           "-n",
                           "-r",
                           std::to_string(rate),
                           "-c",
                           std::to_string(channels),
                           "-b",
                           std::to_string(bits),
                           "-e",
                           encoding,
                           order,
                           "-t",
                           "raw",
                           "@out",
                           "synth",
                           std::to_string(seconds),
                           "sine",
                           "1000",
                           "vol",
                           "0.5"});
}

// The same sine as a 16-bit WAV file, the source of the compressed forms.
inline std::string SineWav(int channels, double seconds) {
    const std::string name = "sine-" + std::to_string(channels) + "-" + std::to_string(seconds) + ".wav";
    MakeWith(name, {"sox", "-D", "-n", "-r", "44100", "-c", std::to_string(channels), "-b", "16", "@out",
                    "synth", std::to_string(seconds), "sine", "1000", "vol", "0.5"});
    return Scratch::Shared().Path(name);
}

// The sound bytes of an AIFF file's SSND chunk (after its offset and block size).
inline Bytes SoundData(const Bytes& aiff) {
    for (std::size_t offset = 12; offset + 8 <= aiff.size();) {
        const UInt32 size = ReadBigEndian32(&aiff[offset + 4]);
        if (std::equal(aiff.begin() + static_cast<std::ptrdiff_t>(offset),
                       aiff.begin() + static_cast<std::ptrdiff_t>(offset) + 4, "SSND")) {
            const std::size_t begin = offset + 16,
                              end = std::min<std::size_t>(aiff.size(), offset + 8 + size);
            return Bytes(aiff.begin() + static_cast<std::ptrdiff_t>(begin),
                         aiff.begin() + static_cast<std::ptrdiff_t>(end));
        }
        offset += 8 + size + (size & 1);
    }
    ADD_FAILURE() << "no SSND chunk";
    return {};
}

// IMA 4:1 packets of the sine (34 bytes per channel per 64 frames), through ffmpeg.
inline Bytes ImaSine(int channels, double seconds) {
    const std::string name = "sine-" + std::to_string(channels) + "-" + std::to_string(seconds) + ".aifc";
    return SoundData(
        MakeWith(name, {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", SineWav(channels, seconds),
                        "-c:a", "adpcm_ima_qt", "-f", "aiff", "@out"}));
}

// The sine as a bare MP3 stream (no tag, no Info frame), through lame.
inline std::string Mp3Sine(double seconds) {
    const std::string name = "sine-" + std::to_string(seconds) + ".mp3";
    MakeWith(name, {"lame", "--quiet", "-t", "-b", "128", SineWav(2, seconds), "@out"});
    return Scratch::Shared().Path(name);
}

// The ffmpeg program's decode of a file at the device's format (44100 Hz stereo 16-bit).
inline std::vector<SInt16> FfmpegDecode(const std::string& path) {
    const Bytes bytes = MakeWith(std::filesystem::path(path).filename().string() + ".s16",
                                 {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", path, "-f", "s16le",
                                  "-ar", "44100", "-ac", "2", "@out"});
    std::vector<SInt16> samples(bytes.size() / 2);
    for (std::size_t index = 0; index < samples.size(); ++index)
        samples[index] = static_cast<SInt16>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
    return samples;
}

// SDL's disk driver writing to a file of the scratch folder, a few times faster than
// real time; the environment is put back afterwards.
class DiskDriver {
  public:
    explicit DiskDriver(const std::string& name) : path_(Scratch::Shared().Path(name)) {
        std::filesystem::remove(path_);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "4", 1);
        SetSoundOutputKind(SoundOutputKind::sdl);
    }
    ~DiskDriver() {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    // Frames written to the file so far (stdio may hold back a few kilobytes).
    std::size_t FramesWritten() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(path_, error);
        return error ? 0 : static_cast<std::size_t>(size) / 4;
    }
    // Waits (real time, at most 20 s) until the file holds frames; whether it does.
    bool WaitForFrames(std::size_t frames) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (FramesWritten() < frames)
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    // Interleaved stereo samples written so far (the device is closed by then).
    std::vector<SInt16> Samples() const {
        const Bytes bytes = ReadFile(path_);
        std::vector<SInt16> samples(bytes.size() / 2);
        for (std::size_t index = 0; index < samples.size(); ++index)
            samples[index] = static_cast<SInt16>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
        return samples;
    }

  private:
    std::string path_;
};

// The interleaved 16-bit samples of a WAV file made by SineWav (a 44-byte header).
inline std::vector<SInt16> WavSamples(const std::string& path) {
    const Bytes bytes = ReadFile(path);
    std::vector<SInt16> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    for (std::size_t index = 0; index < samples.size(); ++index)
        samples[index] = static_cast<SInt16>(bytes[44 + 2 * index] | (bytes[45 + 2 * index] << 8));
    return samples;
}

// The frames of interleaved stereo that are not silent on both sides, in order: what
// was heard, whatever silence came before, between and after.
inline std::vector<SInt16> HeardFrames(const std::vector<SInt16>& stereo) {
    std::vector<SInt16> heard;
    for (std::size_t frame = 0; frame + 1 < stereo.size(); frame += 2)
        if (stereo[frame] != 0 || stereo[frame + 1] != 0)
            heard.insert(heard.end(), {stereo[frame], stereo[frame + 1]});
    return heard;
}

// ---- Measures of one side (0 left, 1 right) of interleaved stereo ----

inline std::vector<double> Side(const std::vector<SInt16>& stereo, int side) {
    std::vector<double> values(stereo.size() / 2);
    for (std::size_t frame = 0; frame < values.size(); ++frame)
        values[frame] = stereo[2 * frame + static_cast<std::size_t>(side)];
    return values;
}

// Frames [first, last] between the first and the last sample louder than threshold.
struct Region {
    std::size_t first = 0, last = 0;
    bool found = false;
    std::size_t Length() const { return found ? last - first + 1 : 0; }
};

inline Region Sounding(const std::vector<double>& values, double threshold = 64) {
    Region region;
    for (std::size_t index = 0; index < values.size(); ++index)
        if (std::abs(values[index]) > threshold) {
            if (!region.found) region.first = index;
            region.last = index;
            region.found = true;
        }
    return region;
}

// Frequency from rising crossings with hysteresis (from below -band to above +band).
inline double Frequency(const std::vector<double>& values, const Region& region, double band) {
    int crossings = 0;
    std::size_t firstCrossing = 0, lastCrossing = 0;
    bool low = false;
    for (std::size_t index = region.first; index <= region.last; ++index) {
        if (values[index] < -band) low = true;
        if (low && values[index] > band) {
            if (crossings == 0) firstCrossing = index;
            lastCrossing = index;
            ++crossings;
            low = false;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * 44100.0 / static_cast<double>(lastCrossing - firstCrossing);
}

// The largest step between neighbouring samples inside a region.
inline double LargestStep(const std::vector<double>& values, const Region& region) {
    double largest = 0;
    for (std::size_t index = region.first + 1; index <= region.last; ++index)
        largest = std::max(largest, std::abs(values[index] - values[index - 1]));
    return largest;
}

// The longest run of samples quieter than threshold inside a region: a gap shows here.
inline std::size_t LongestQuietRun(const std::vector<double>& values, const Region& region,
                                   double threshold) {
    std::size_t longest = 0, run = 0;
    for (std::size_t index = region.first; index <= region.last; ++index) {
        run = std::abs(values[index]) < threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

inline double Rms(const std::vector<double>& values, const Region& region) {
    double sum = 0;
    for (std::size_t index = region.first; index <= region.last; ++index)
        sum += values[index] * values[index];
    return region.Length() == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(region.Length()));
}

// The largest step of a sine of amplitude a at frequency f: a × 2π f / 44100.
inline double SineStep(double amplitude, double frequency) {
    return amplitude * 2 * M_PI * frequency / 44100.0;
}

// The shift of b against a (within ±range frames) where they match best, and the RMS of
// their difference there relative to a's RMS, over the frames both hold.
struct Alignment {
    long shift = 0;
    double relativeDifference = 1.0;
};

inline Alignment Align(const std::vector<double>& a, const std::vector<double>& b, long range) {
    Alignment best;
    double bestDifference = -1;
    for (long shift = -range; shift <= range; ++shift) {
        double difference = 0, power = 0;
        std::size_t count = 0;
        for (std::size_t index = 0; index < a.size(); index += 3) { // every third frame: enough to align
            const long other = static_cast<long>(index) + shift;
            if (other < 0 || other >= static_cast<long>(b.size())) continue;
            const double step = a[index] - b[static_cast<std::size_t>(other)];
            difference += step * step;
            power += a[index] * a[index];
            ++count;
        }
        if (count == 0 || power == 0) continue;
        if (bestDifference < 0 || difference < bestDifference) {
            bestDifference = difference;
            best.shift = shift;
            best.relativeDifference = std::sqrt(difference / power);
        }
    }
    return best;
}

} // namespace sound_signals
