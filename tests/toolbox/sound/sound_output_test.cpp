// Sound Manager channels on SDL's disk driver: 1 kHz sines in every linear and fixed
// format, scheduled as rows of buffers chained from completions, come out at 1 kHz with
// their length and no gap or click where the buffers meet; volume and rate act on what
// is heard; flush and quiet stop at once; IMA 4:1 and MP3 match the ffmpeg program.
#include "chained_player.h"
#include "sound_signals.h"

namespace {

using namespace sound_signals;

// What one table row plays and how the result is judged.
struct SineCase {
    const char* name;
    ChainedPlayer::Format format;
    std::size_t frameBytes;
    Bytes (*make)();
    double sourceFrames; // frames of the source at its own rate
    double tolerance;    // frames the output's length may be off (resampler edges)
    double stepMargin;   // coding noise allowed on top of the sine's largest step
    std::size_t settle =
        0; // frames at either end left to the codec (IMA's first steps are small, its last packet is padded)
};

constexpr double kSeconds = 0.4;

const SineCase kSineCases[] = {
    {"twos 16-bit mono",
     {k16BitBigEndianFormat, 1, 44100, 16, 16, notCompressed},
     2,
     [] { return RawSine(44100, 1, 16, "signed-integer", "-B", kSeconds); },
     17640,
     4,
     8},
    {"twos 16-bit stereo",
     {k16BitBigEndianFormat, 2, 44100, 16, 16, notCompressed},
     4,
     [] { return RawSine(44100, 2, 16, "signed-integer", "-B", kSeconds); },
     17640,
     4,
     8},
    {"twos 8-bit mono",
     {k16BitBigEndianFormat, 1, 22050, 8, 8, notCompressed},
     1,
     [] { return RawSine(22050, 1, 8, "signed-integer", "-B", kSeconds); },
     8820,
     40,
     700},
    {"twos 8-bit stereo",
     {k16BitBigEndianFormat, 2, 22050, 8, 8, notCompressed},
     2,
     [] { return RawSine(22050, 2, 8, "signed-integer", "-B", kSeconds); },
     8820,
     40,
     700},
    {"raw 8-bit mono",
     {k8BitOffsetBinaryFormat, 1, 22050, 8, 8, notCompressed},
     1,
     [] { return RawSine(22050, 1, 8, "unsigned-integer", "-B", kSeconds); },
     8820,
     40,
     700},
    {"sowt 16-bit stereo",
     {k16BitLittleEndianFormat, 2, 44100, 16, 16, notCompressed},
     4,
     [] { return RawSine(44100, 2, 16, "signed-integer", "-L", kSeconds); },
     17640,
     4,
     8},
    {"ulaw mono",
     {kULawCompression, 1, 22050, 16, 8, fixedCompression},
     1,
     [] { return RawSine(22050, 1, 8, "u-law", "-B", kSeconds); },
     8820,
     40,
     800},
    {"ima4 mono",
     {kIMACompression, 1, 44100, 16, 34 * 8, fixedCompression},
     34,
     [] { return ImaSine(1, kSeconds); },
     17664,
     70,
     800,
     64},
    {"ima4 stereo",
     {kIMACompression, 2, 44100, 16, 34 * 8, fixedCompression},
     68,
     [] { return ImaSine(2, kSeconds); },
     17664,
     70,
     800,
     64},
};

// Cuts at about a seventh, a third, a half and four fifths, on frame boundaries.
std::vector<std::size_t> UnevenCuts(std::size_t size, std::size_t frameBytes) {
    std::vector<std::size_t> cuts;
    for (double share : {0.14, 0.33, 0.5, 0.8})
        cuts.push_back(static_cast<std::size_t>(size * share) / frameBytes * frameBytes);
    return cuts;
}

// Plays bytes through a channel on the disk driver and answers what was written.
std::vector<SInt16> PlayOnDisk(const std::string& name, const ChainedPlayer::Format& format,
                               const Bytes& bytes, std::size_t frameBytes,
                               const std::vector<std::size_t>& cuts, long volume = 0x01000100,
                               UnsignedFixed rate = 0x10000) {
    DiskDriver disk(name);
    ChainedPlayer player(format, bytes, frameBytes, cuts);
    EXPECT_EQ(player.Open(), noErr);
    EXPECT_EQ(player.Do(volumeCmd, 0, volume), noErr);
    EXPECT_EQ(player.Do(rateMultiplierCmd, 0, static_cast<std::intptr_t>(rate)), noErr);
    player.Start();
    EXPECT_TRUE(player.WaitUntilPlayed()) << "the channel never finished";
    EXPECT_EQ(player.completions.load(), player.BufferCount());
    player.Close();
    return disk.Samples();
}

TEST(DiskOutput, SinesInEveryFormatComeOutWholeAt1kHzWithoutGapsOrClicks) {
    for (const SineCase& c : kSineCases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        ASSERT_FALSE(bytes.empty());
        const std::vector<SInt16> out =
            PlayOnDisk("sine.raw", c.format, bytes, c.frameBytes, UnevenCuts(bytes.size(), c.frameBytes));
        const double outputFrames = c.sourceFrames * 44100.0 / c.format.rate;
        for (int side : {0, 1}) {
            SCOPED_TRACE(side == 0 ? "left" : "right");
            const std::vector<double> values = Side(out, side);
            const Region sounding = Sounding(values);
            ASSERT_TRUE(sounding.found);
            EXPECT_NEAR(static_cast<double>(sounding.Length()), outputFrames, c.tolerance);
            EXPECT_NEAR(Frequency(values, sounding, kAmplitude / 4), kFrequency, 2.0);
            const Region settled{sounding.first + c.settle, sounding.last - c.settle, true};
            EXPECT_LE(LongestQuietRun(values, settled, kAmplitude / 10), 4u) << "a gap";
            EXPECT_LE(LargestStep(values, settled), SineStep(kAmplitude, kFrequency) * 1.02 + c.stepMargin)
                << "a click";
        }
    }
}

TEST(DiskOutput, VolumeHalfHalvesTheRmsAndRateHalfDoublesTheLength) {
    const Bytes bytes = RawSine(44100, 2, 16, "signed-integer", "-B", kSeconds);
    const ChainedPlayer::Format format{k16BitBigEndianFormat, 2, 44100, 16, 16, notCompressed};
    const std::vector<std::size_t> cuts = UnevenCuts(bytes.size(), 4);

    const std::vector<double> unity = Side(PlayOnDisk("unity.raw", format, bytes, 4, cuts), 0);
    const std::vector<double> half = Side(PlayOnDisk("half.raw", format, bytes, 4, cuts, 0x00800080), 1);
    const std::vector<double> slow =
        Side(PlayOnDisk("slow.raw", format, bytes, 4, cuts, 0x01000100, 0x8000), 0);

    const Region unityRegion = Sounding(unity), halfRegion = Sounding(half), slowRegion = Sounding(slow);
    EXPECT_NEAR(Rms(half, halfRegion) / Rms(unity, unityRegion), 0.5, 0.005);
    EXPECT_NEAR(static_cast<double>(slowRegion.Length()) / static_cast<double>(unityRegion.Length()), 2.0,
                0.01);
    EXPECT_NEAR(Frequency(slow, slowRegion, kAmplitude / 4), kFrequency / 2, 1.0);
    EXPECT_LE(LongestQuietRun(slow, slowRegion, kAmplitude / 10), 8u) << "a gap";
}

TEST(DiskOutput, FlushAndQuietStopAtOnceWithoutACompletion) {
    const Bytes bytes = RawSine(44100, 2, 16, "signed-integer", "-B", 2.0);
    DiskDriver disk("stopped.raw");
    ChainedPlayer player({k16BitBigEndianFormat, 2, 44100, 16, 16, notCompressed}, bytes, 4, {});
    ASSERT_EQ(player.Open(), noErr);
    player.Start();
    ASSERT_TRUE(disk.WaitForFrames(8192));
    ASSERT_EQ(player.Do(flushCmd, 0, 0), noErr);
    ASSERT_EQ(player.Do(quietCmd, 0, 0), noErr);
    const std::size_t quietAt = disk.FramesWritten();
    EXPECT_FALSE(player.Busy()) << "samples remain after the quiet";
    ASSERT_TRUE(disk.WaitForFrames(quietAt + 16384));
    player.Close();
    EXPECT_EQ(player.completions.load(), 0u);
    const std::vector<double> values = Side(disk.Samples(), 0);
    const Region sounding = Sounding(values);
    ASSERT_TRUE(sounding.found);
    // What the device had taken before the quiet still plays: one period, and what stdio
    // held back of the file.
    EXPECT_LT(sounding.last, quietAt + 4096) << "the sound went on after the quiet";
}

// Compressed sound through the channel against the ffmpeg program's decode of the same
// file, aligned: IMA 4:1 from an AIFF-C file, MP3 cut anywhere (mid-frame) into buffers.
TEST(DiskOutput, Ima4AndMp3MatchTheFfmpegProgram) {
    {
        SCOPED_TRACE("ima4");
        const std::string aifc = Scratch::Shared().Path("sine-2-" + std::to_string(1.0) + ".aifc");
        const Bytes bytes = ImaSine(2, 1.0);
        const std::vector<double> heard =
            Side(PlayOnDisk("ima4.raw", {kIMACompression, 2, 44100, 16, 34 * 8, fixedCompression}, bytes, 68,
                            UnevenCuts(bytes.size(), 68)),
                 1);
        const std::vector<double> reference = Side(FfmpegDecode(aifc), 1);
        const Region sounding = Sounding(heard);
        const std::vector<double> played(heard.begin() + static_cast<std::ptrdiff_t>(sounding.first),
                                         heard.begin() + static_cast<std::ptrdiff_t>(sounding.last) + 1);
        const Alignment alignment = Align(played, reference, 4096);
        EXPECT_LT(alignment.relativeDifference, 0.01);
        EXPECT_NEAR(static_cast<double>(played.size()), static_cast<double>(reference.size()), 128);
    }
    {
        SCOPED_TRACE("mp3");
        const std::string path = Mp3Sine(1.0);
        const Bytes bytes = ReadFile(path);
        ASSERT_GT(bytes.size(), 4000u);
        // Cuts at byte positions that split MP3 frames.
        const std::vector<std::size_t> cuts{777, 3001, bytes.size() / 2 + 13, bytes.size() - 501};
        const std::vector<double> heard = Side(
            PlayOnDisk("mp3.raw", {kMPEGLayer3Format, 2, 44100, 16, 0, variableCompression}, bytes, 0, cuts),
            0);
        const std::vector<double> reference = Side(FfmpegDecode(path), 0);
        const Region sounding = Sounding(heard);
        const std::vector<double> played(heard.begin() + static_cast<std::ptrdiff_t>(sounding.first),
                                         heard.begin() + static_cast<std::ptrdiff_t>(sounding.last) + 1);
        const Alignment alignment = Align(played, reference, 4096);
        EXPECT_LT(alignment.relativeDifference, 0.02);
        EXPECT_NEAR(static_cast<double>(played.size()), 44100.0, 2400);
    }
}

// The dummy driver plays to nowhere in real time: completions still come, in order.
TEST(DummyOutput, CompletionsComeInRealTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetSoundOutputKind(SoundOutputKind::sdl);
    const Bytes bytes = RawSine(44100, 2, 16, "signed-integer", "-B", 0.2);
    ChainedPlayer player({k16BitBigEndianFormat, 2, 44100, 16, 16, notCompressed}, bytes, 4, {4000, 20000});
    ASSERT_EQ(player.Open(), noErr);
    const auto began = std::chrono::steady_clock::now();
    player.Start();
    EXPECT_TRUE(player.WaitUntilPlayed());
    EXPECT_GT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(120)) << "not real time";
    EXPECT_EQ(player.completedNumbers, (std::vector<SInt16>{1, 2, 3}));
    player.Close();
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
