// Sound Manager channels on the headless output, driven by a hand-moved clock: what
// comes out is exactly what was scheduled, completions run on the executor ahead of the
// device, flush and quiet stop at once without a completion, a rate of 0 holds the
// sound, volumes scale and saturate, and bad calls are refused.
#include "chained_player.h"
#include "sound_signals.h"

#include <toolbox/clock.h>
#include <toolbox/memory.h>
#include <toolbox/movies.h>

namespace {

using namespace sound_signals;

// Plays generated sines through ChainedPlayer and compares the captured device output with the
// source, sample by sample. The fixture ties everything to a manual clock: Play opens the device
// and starts the capture, Advance moves time by whole device frames, and the test then takes the
// capture. Nothing sounds until the clock moves, so commands sent between two Advance calls take
// effect at a known frame. The later plain tests need no player and check error codes on channels
// they make themselves. All the sines use this format, in which a frame is 4 bytes.
constexpr ChainedPlayer::Format kStereo16{k16BitBigEndianFormat, 2, 44100, 16, 16, notCompressed};

// The big-endian 16-bit stereo bytes as the device's interleaved samples.
std::vector<SInt16> AsSamples(const Bytes& bigEndian) {
    // Two bytes make one sample, so a 4-byte frame becomes two entries, left then right. Frame n
    // therefore starts at index 2 * n throughout these tests.
    std::vector<SInt16> samples(bigEndian.size() / 2);
    for (std::size_t index = 0; index < samples.size(); ++index)
        samples[index] = ReadBigEndianSigned16(&bigEndian[2 * index]);
    return samples;
}

// Owns the clock, the player and the frame count that links them. The clock and output kind are
// process-wide, so TearDown has to undo both.
class HeadlessChannels : public ::testing::Test {
  protected:
    void SetUp() override {
        SetClockSource(&clock_);
        SetSoundOutputKind(SoundOutputKind::headless);
    }
    void TearDown() override {
        // The player goes first, because its destructor disposes the channel and the device can
        // close only after that. The clock source is cleared last, before the clock_ member it
        // points to is destroyed.
        player_.reset();
        EXPECT_FALSE(SoundOutputIsOpen()) << "the last channel's disposal closes the device";
        SetSoundOutputKind(SoundOutputKind::sdl);
        SetClockSource(nullptr);
    }

    // Opens a player of bytes cut at cuts, starts capturing, and schedules its first buffer.
    ChainedPlayer& Play(const Bytes& bytes, const std::vector<std::size_t>& cuts) {
        // Time and frame count start afresh with each device. A test that plays more than once
        // resets player_ beforehand, so that the old channel is gone when deviceStart_ is read.
        played_ = 0;
        deviceStart_ = clock_.NowMicroseconds(); // the device opens with the channel
        player_ = std::make_unique<ChainedPlayer>(kStereo16, bytes, 4, cuts);
        EXPECT_EQ(player_->Open(), noErr);
        // Capture begins before the clock moves, so the first captured frame is the first frame of
        // the sound.
        StartHeadlessSoundCapture();
        player_->Start();
        return *player_;
    }

    // Moves the clock by frames of the device and lets the output and the executor catch up.
    void Advance(std::size_t frames) {
        played_ += frames;
        // The target is worked out from the total frame count, not from this step, so rounding
        // errors do not add up. It rounds up: one frame lasts about 22.7 microseconds and gives
        // 23, where 22 would stop short of the frame.
        const UInt64 target = deviceStart_ + (UInt64{played_} * 1000000 + 44099) / 44100;
        clock_.AdvanceMicroseconds(target - clock_.NowMicroseconds());
        SyncHeadlessSoundOutput();
    }

    ManualClock clock_;
    std::unique_ptr<ChainedPlayer> player_;
    UInt64 deviceStart_ = 0; // the clock when the device opened
    std::size_t played_ = 0; // device frames the clock has moved over since
};

TEST_F(HeadlessChannels, ScheduledBuffersComeOutExactlyAndCompleteAheadOfTheDevice) {
    // The last argument is the length in seconds: 0.3 * 44100 = 13230 frames.
    const Bytes sine = RawSine(44100, 2, 16, "signed-integer", "-B", 0.3);
    ASSERT_EQ(sine.size(), 13230u * 4);
    // Five buffers of uneven sizes, none cut at a zero crossing.
    const std::vector<std::size_t> cuts{1001 * 4, 3333 * 4, 6000 * 4, 9999 * 4};
    ChainedPlayer& player = Play(sine, cuts);

    // These are frame positions, while the cuts are bytes, and the end of the sound is added as
    // the fifth.
    std::vector<std::size_t> ends = {1001, 3333, 6000, 9999, 13230};
    // The loop runs past the sound's 13230 frames, stopping at 46 * 441 = 20286, so the capture
    // also holds a stretch of silence to check.
    while (played_ < 20000) {
        Advance(441);
        // Every buffer whose frames the device has reached completed before that.
        const auto reached = static_cast<std::size_t>(
            std::count_if(ends.begin(), ends.end(), [this](std::size_t end) { return end <= played_; }));
        // This is a lower bound because completions may run early. At frame 3528, for example, the
        // ends 1001 and 3333 have been passed, so at least two must have come.
        EXPECT_GE(player.completions.load(), reached) << "at frame " << played_;
    }
    EXPECT_EQ(player.completions.load(), 5u);
    EXPECT_FALSE(player.Busy());
    EXPECT_TRUE(player.allAtInterruptLevel.load());
    EXPECT_EQ(player.completedNumbers, (std::vector<SInt16>{1, 2, 3, 4, 5}));

    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    const std::vector<SInt16> expected = AsSamples(sine);
    ASSERT_EQ(captured.size(), played_ * 2);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), captured.begin()))
        << "the sound is not bit for bit what was scheduled";
    EXPECT_TRUE(std::all_of(captured.begin() + static_cast<std::ptrdiff_t>(expected.size()), captured.end(),
                            [](SInt16 sample) { return sample == 0; }));
}

TEST_F(HeadlessChannels, FlushAndQuietStopAtOnceWithoutACompletion) {
    const Bytes sine = RawSine(44100, 2, 16, "signed-integer", "-B", 1.0);
    // Without cuts the whole second is one buffer of 44100 frames, and its completion is still far
    // off when the stop comes.
    ChainedPlayer& player = Play(sine, {});
    Advance(11025);
    ASSERT_TRUE(player.Busy());
    // The clock stands still across both commands, so the channel must be idle without the device
    // having moved on.
    EXPECT_EQ(player.Do(flushCmd, 0, 0), noErr);
    EXPECT_EQ(player.Do(quietCmd, 0, 0), noErr);
    EXPECT_FALSE(player.Busy());
    // This reaches frame 33075, still inside the 44100 frames of the buffer. A sound that had not
    // stopped would show up in the tail.
    Advance(22050);
    EXPECT_EQ(player.completions.load(), 0u);

    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    const std::vector<SInt16> expected = AsSamples(sine);
    ASSERT_EQ(captured.size(), 33075u * 2);
    EXPECT_TRUE(std::equal(captured.begin(), captured.begin() + 11025 * 2, expected.begin()));
    EXPECT_TRUE(std::all_of(captured.begin() + 11025 * 2, captured.end(), [](SInt16 sample) {
        return sample == 0;
    })) << "sound went on after the quiet";
}

TEST_F(HeadlessChannels, ACompletionAlreadyDueIsDroppedByAFlush) {
    const Bytes sine = RawSine(44100, 2, 16, "signed-integer", "-B", 0.02);
    // Play is not used because the executor has to be held between opening the channel and
    // scheduling the buffer. The start time is recorded here just as Play would do it.
    deviceStart_ = clock_.NowMicroseconds();
    player_ = std::make_unique<ChainedPlayer>(kStereo16, sine, 4, std::vector<std::size_t>{});
    ASSERT_EQ(player_->Open(), noErr);
    ASSERT_TRUE(HoldInterruptExecutor());
    player_->Start(); // nested hold: Start holds and releases once more
    Advance(441);     // the whole buffer enters the mix: its completion waits in the held executor
    // The completion is queued but cannot run while the hold lasts, which gives the flush
    // something to withdraw.
    EXPECT_EQ(PendingInterruptRoutines(), 1u);
    EXPECT_EQ(player_->Do(flushCmd, 0, 0), noErr);
    ReleaseInterruptExecutor();
    // A completion that survived the flush would run during this wait. Without it, the count of 0
    // below could simply mean that the routine had not run yet.
    WaitForInterruptExecutorIdle();
    EXPECT_EQ(player_->completions.load(), 0u);
}

TEST_F(HeadlessChannels, RateZeroHoldsTheSoundWhereItIs) {
    const Bytes sine = RawSine(44100, 2, 16, "signed-integer", "-B", 0.2);
    // The sound is 8820 frames in two buffers of 4410, so the hold at frame 2205 falls in the
    // middle of the first one.
    ChainedPlayer& player = Play(sine, {4410 * 4});
    Advance(2205);
    ASSERT_EQ(player.Do(rateMultiplierCmd, 0, 0), noErr);
    Advance(4410);
    SCStatus status;
    ASSERT_EQ(SndChannelStatus(player.Channel(), sizeof status, &status), noErr);
    // A held channel counts as paused and busy at once, because its sound is not finished.
    EXPECT_TRUE(status.scChannelPaused);
    EXPECT_TRUE(status.scChannelBusy);
    // The rate is 16.16 fixed point, so 0x10000 is normal speed.
    ASSERT_EQ(player.Do(rateMultiplierCmd, 0, 0x10000), noErr);
    Advance(6615 + 1000);

    // 2205 frames of sound, 4410 held, the other 6615 frames of the sound, then silence.
    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    const std::vector<SInt16> expected = AsSamples(sine);
    ASSERT_EQ(expected.size(), 8820u * 2);
    ASSERT_EQ(captured.size(), (2205u + 4410 + 6615 + 1000) * 2);
    const auto at = [&captured](std::size_t frame) {
        return captured.begin() + static_cast<std::ptrdiff_t>(frame * 2);
    };
    const auto silent = [](SInt16 sample) { return sample == 0; };
    EXPECT_TRUE(std::equal(at(0), at(2205), expected.begin()));
    EXPECT_TRUE(std::all_of(at(2205), at(6615), silent));
    // Device frame 6615 is 2205 played plus 4410 held, and it must carry sound frame 2205. The
    // remaining 6615 frames then end at 13230, across the change to the second buffer.
    EXPECT_TRUE(std::equal(at(6615), at(13230), expected.begin() + 2205 * 2))
        << "the sound did not go on from where it was held";
    EXPECT_TRUE(std::all_of(at(13230), captured.end(), silent));
}

struct VolumeCase {
    const char* name;
    long channelVolume;  // right << 16 | left
    SInt32 outputVolume; // left << 16 | right
    double leftGain, rightGain;
};

// The two volumes pack their sides in opposite order, which is why "left only" is 0x00000100 for
// the channel and 0x01000000 for the output. The gains multiply, so two halves give 0.25, and a
// negative output side counts as 0.
const VolumeCase kVolumeCases[] = {
    {"unity", 0x01000100, 0x01000100, 1.0, 1.0},
    {"channel half", 0x00800080, 0x01000100, 0.5, 0.5},
    {"channel left only", 0x00000100, 0x01000100, 1.0, 0.0},
    {"output half", 0x01000100, 0x00800080, 0.5, 0.5},
    {"output left only", 0x01000100, 0x01000000, 1.0, 0.0},
    {"both half", 0x00800080, 0x00800080, 0.25, 0.25},
    {"output side negative", 0x01000100, static_cast<SInt32>(0xFF000100), 0.0, 1.0},
    {"loud saturates", 0x04000400, 0x01000100, 4.0, 4.0},
};

TEST_F(HeadlessChannels, ChannelAndOutputVolumesScaleEachSide) {
    const Bytes sine = RawSine(44100, 2, 16, "signed-integer", "-B", 0.05);
    const std::vector<SInt16> source = AsSamples(sine);
    for (const VolumeCase& c : kVolumeCases) {
        SCOPED_TRACE(c.name);
        ChainedPlayer& player = Play(sine, {});
        // The volumes are set before the clock moves, so they hold from the first captured frame
        // on.
        ASSERT_EQ(player.Do(volumeCmd, 0, c.channelVolume), noErr);
        long readBack = 0;
        ASSERT_EQ(player.Do(getVolumeCmd, 0, reinterpret_cast<std::intptr_t>(&readBack)), noErr);
        EXPECT_EQ(readBack, c.channelVolume);
        ASSERT_EQ(SetDefaultOutputVolume(c.outputVolume), noErr);
        SInt32 output = 0;
        ASSERT_EQ(GetDefaultOutputVolume(&output), noErr);
        EXPECT_EQ(output, c.outputVolume);
        Advance(source.size() / 2);
        const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
        ASSERT_EQ(captured.size(), source.size());
        for (std::size_t index = 0; index < source.size(); ++index) {
            const double gain = index % 2 == 0 ? c.leftGain : c.rightGain;
            // The product is limited to the 16-bit range: at gain 4.0 a sample of 10000 would be
            // 40000 and is expected as 32767. The tolerance of 1 below leaves room for a different
            // rounding in the mixer.
            const double wanted = std::clamp(std::round(source[index] * gain), -32768.0, 32767.0);
            ASSERT_NEAR(captured[index], wanted, 1.0) << "sample " << index;
        }
        // Disposing the channel here closes the device, so the next row opens a new one with its
        // own start time. The output volume outlives the channel and needs its own reset.
        player_.reset();
        SetDefaultOutputVolume(0x01000100);
    }
}

TEST_F(HeadlessChannels, ChannelsMixIntoTheOneDevice) {
    const Bytes sine = RawSine(44100, 2, 16, "signed-integer", "-B", 0.05);
    ChainedPlayer& first = Play(sine, {});
    // A second call to Play would replace the first player, so this one is a local. It is
    // destroyed when the test body ends, before TearDown checks that the device has closed.
    ChainedPlayer second(kStereo16, sine, 4, {});
    ASSERT_EQ(second.Open(), noErr);
    second.Start();
    ASSERT_EQ(first.Do(volumeCmd, 0, 0x00800080), noErr);
    ASSERT_EQ(second.Do(volumeCmd, 0, 0x00400040), noErr);
    // Both sounds start at the same frame and carry the same samples, so their gains simply add
    // up: 0.5 + 0.25 = 0.75.
    Advance(sine.size() / 4);
    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    const std::vector<SInt16> source = AsSamples(sine);
    ASSERT_EQ(captured.size(), source.size());
    for (std::size_t index = 0; index < source.size(); ++index)
        ASSERT_NEAR(captured[index], source[index] * 0.75, 1.0) << "sample " << index;
}

// ---- Refusals ----

TEST(SoundChannels, NoDeviceMeansNoChannel) {
    SndChannelPtr channel = nullptr;
    SetSoundOutputKind(SoundOutputKind::none);
    EXPECT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), notEnoughHardwareErr);
    EXPECT_EQ(channel, nullptr);
    SetSoundOutputKind(SoundOutputKind::sdl);
    // Here the output kind is allowed but SDL cannot start the named driver, and the caller gets
    // the same error as with no output at all. The variable is removed again because later
    // channels in this process would read it too.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), notEnoughHardwareErr);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(SoundOutputIsOpen());
}

TEST(SoundChannels, BadCallsAreRefusedWithTheirError) {
    ManualClock clock;
    SetClockSource(&clock);
    SetSoundOutputKind(SoundOutputKind::headless);
    SndChannel record;
    // The caller may supply the record, and its qLength then sets how many buffers can wait. Two
    // is small enough to fill below.
    record.qLength = 2;
    SndChannelPtr channel = &record;
    ASSERT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), noErr);
    EXPECT_EQ(channel, &record);
    SndChannelPtr wrongSynth = nullptr;
    EXPECT_EQ(SndNewChannel(&wrongSynth, 3, 0, nullptr), paramErr);

    // Builds a mono header at 22050 samples per second that is accepted with matching arguments,
    // so the refusals below can be put down to what they change.
    const auto header = [](OSType format, SInt16 sampleSize, SInt16 packetSize, UInt8 encode = cmpSH) {
        CmpSoundHeader made;
        made.numChannels = 1;
        made.sampleRate = 22050u << 16;
        made.encode = encode;
        made.format = format;
        made.sampleSize = sampleSize;
        made.packetSize = packetSize;
        return made;
    };
    const auto soundCommand = [&](const CmpSoundHeader& made) {
        // Only the address is passed. A temporary header stays alive until the full expression
        // ends, which covers this immediate call.
        SndCommand command{soundCmd, 0, reinterpret_cast<std::intptr_t>(&made)};
        return SndDoImmediate(channel, &command);
    };
    EXPECT_EQ(soundCommand(header(k16BitBigEndianFormat, 16, 16)), noErr);
    EXPECT_EQ(soundCommand(header(MakeFourCharCode("abcd"), 16, 16)), badFormat);
    EXPECT_EQ(soundCommand(header(k16BitBigEndianFormat, 12, 12)), badFormat);
    EXPECT_EQ(soundCommand(header(kIMACompression, 16, 16)), badFormat);
    EXPECT_EQ(soundCommand(header(k16BitBigEndianFormat, 16, 16, 0)), badFormat);
    CmpSoundHeader noRate = header(k16BitBigEndianFormat, 16, 16);
    // In 16.16 fixed point this is half a sample per second, so the whole part of the rate is 0.
    noRate.sampleRate = 0x8000;
    EXPECT_EQ(soundCommand(noRate), badFormat);

    // Scheduled buffers: a null pointer with frames, a variable format without its size,
    // and more buffers than the record's queue length.
    std::vector<unsigned char> bytes(64);
    ScheduledSoundHeader scheduled;
    scheduled.u = header(k16BitBigEndianFormat, 16, 16);
    scheduled.u.numFrames = 32;
    SndCommand schedule{scheduledSoundCmd, 0, reinterpret_cast<std::intptr_t>(&scheduled)};
    EXPECT_EQ(SndDoImmediate(channel, &schedule), paramErr);
    ScheduledSoundHeader mp3;
    mp3.u = header(kMPEGLayer3Format, 16, 0);
    mp3.u.compressionID = variableCompression;
    mp3.u.samplePtr = reinterpret_cast<Ptr>(bytes.data());
    SndCommand scheduleMp3{scheduledSoundCmd, 0, reinterpret_cast<std::intptr_t>(&mp3)};
    EXPECT_EQ(SndDoImmediate(channel, &scheduleMp3), paramErr);
    // The schedule command holds the address of this header, so filling in the pointer makes the
    // command refused above acceptable. 32 mono frames of 2 bytes use exactly the 64 bytes.
    scheduled.u.samplePtr = reinterpret_cast<Ptr>(bytes.data());
    EXPECT_EQ(SndDoImmediate(channel, &schedule), noErr);
    EXPECT_EQ(SndDoImmediate(channel, &schedule), noErr);
    // The clock never moves in this test, so neither earlier buffer is used up and the third finds
    // both places taken.
    EXPECT_EQ(SndDoImmediate(channel, &schedule), queueFull);

    SndCommand unknown{999, 0, 0};
    EXPECT_EQ(SndDoImmediate(channel, &unknown), paramErr);
    EXPECT_EQ(SndDoImmediate(channel, nullptr), paramErr);
    // The third field is the address that receives the volume, and here it is null.
    SndCommand getVolume{getVolumeCmd, 0, 0};
    EXPECT_EQ(SndDoImmediate(channel, &getVolume), paramErr);

    SCStatus status;
    EXPECT_EQ(SndChannelStatus(channel, 10, &status), paramErr);
    EXPECT_EQ(SndSetInfo(channel, MakeFourCharCode("what"), &status), siUnknownInfoType);
    // 'cmfa': a layout the channel decodes that format with, or refused.
    CompressionInfo ima;
    ASSERT_EQ(GetCompressionInfo(fixedCompression, kIMACompression, 2, 16, &ima), noErr);
    EXPECT_EQ(SndSetInfo(channel, siCompressionInfo, &ima), noErr);
    CompressionInfo linear;
    ASSERT_EQ(GetCompressionInfo(fixedCompression, k16BitBigEndianFormat, 2, 16, &linear), noErr);
    EXPECT_EQ(SndSetInfo(channel, siCompressionInfo, &linear), noErr);
    // Each wrong layout starts from the accepted one and changes a single field, such as 34 bytes
    // per packet to 33, so the refusal can be traced to that field.
    CompressionInfo wrong = ima;
    wrong.bytesPerPacket = 33;
    EXPECT_EQ(SndSetInfo(channel, siCompressionInfo, &wrong), siInvalidCompression);
    wrong = ima;
    wrong.samplesPerPacket = 32;
    EXPECT_EQ(SndSetInfo(channel, siCompressionInfo, &wrong), siInvalidCompression);
    wrong = ima;
    wrong.format = MakeFourCharCode("abcd");
    EXPECT_EQ(SndSetInfo(channel, siCompressionInfo, &wrong), siInvalidCompression);
    const unsigned char goodAtoms[] = {0, 0, 0, 12, 'f', 'r', 'm', 'a', 1, 2, 3, 4, 0, 0, 0, 8, 0, 0, 0, 0};
    const unsigned char badAtoms[] = {0, 0, 0, 40, 'f', 'r', 'm', 'a', 1, 2, 3, 4};
    Handle atoms = nullptr;
    ASSERT_EQ(PtrToHand(goodAtoms, &atoms, sizeof goodAtoms), noErr);
    EXPECT_EQ(SndSetInfo(channel, siDecompressionParams, atoms), noErr);
    // The handle stays the caller's, whether the call accepts or refuses it.
    DisposeHandle(atoms);
    ASSERT_EQ(PtrToHand(badAtoms, &atoms, sizeof badAtoms), noErr);
    EXPECT_EQ(SndSetInfo(channel, siDecompressionParams, atoms), paramErr);
    DisposeHandle(atoms);

    ASSERT_EQ(SndDisposeChannel(channel, true), noErr);
    // The record belongs to the test and remains readable after disposal. Its cleared channelID
    // goes with the badChannel answers that follow.
    EXPECT_EQ(record.channelID, 0);
    EXPECT_EQ(SndDoImmediate(channel, &unknown), badChannel) << "a disposed channel";
    EXPECT_EQ(SndDisposeChannel(channel, true), badChannel);
    SndChannel forged;
    // A nonzero ID is not enough: the record was never set up by SndNewChannel.
    forged.channelID = 12345;
    EXPECT_EQ(SndChannelStatus(&forged, sizeof status, &status), badChannel);
    SetSoundOutputKind(SoundOutputKind::sdl);
    // The clock is a local, so the source has to be cleared before it goes out of scope.
    SetClockSource(nullptr);
}

TEST(SoundChannels, CompletionRoutinesCannotMakeOrDisposeChannels) {
    SetSoundOutputKind(SoundOutputKind::headless);
    // Static storage lets the lambda reach these without a capture, and atomics let the executor
    // write what the test reads. Starting at noErr means a routine that never ran fails the
    // checks.
    static std::atomic<OSErr> made{noErr}, disposed{noErr};
    SndChannelPtr channel = nullptr;
    ASSERT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), noErr);
    ASSERT_TRUE(PostInterruptRoutine(
        [](std::intptr_t record, std::intptr_t, std::intptr_t) {
            SndChannelPtr other = nullptr;
            made = SndNewChannel(&other, sampledSynth, 0, nullptr);
            disposed = SndDisposeChannel(reinterpret_cast<SndChannelPtr>(record), true);
        },
        reinterpret_cast<std::intptr_t>(channel), 0, 0));
    // The results are read, and the channel disposed, only once the routine has finished with
    // them.
    WaitForInterruptExecutorIdle();
    EXPECT_EQ(made.load(), channelBusy);
    EXPECT_EQ(disposed.load(), channelBusy);
    // The same disposal succeeds outside the executor, so the refused attempt left the channel
    // usable.
    EXPECT_EQ(SndDisposeChannel(channel, true), noErr);
    SetSoundOutputKind(SoundOutputKind::sdl);
}

} // namespace
