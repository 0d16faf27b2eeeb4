// The sound output on the headless output and a hand-moved clock: the events it raises
// through a test input (begun, underflow, looped, finished), the clock held and run with
// the sound, the buffers-played count, silent play without a device, and the rulings on
// pausing and on negative volumes.
#include "output_fixture.h"
#include "sound_signals.h"

namespace {

using output_fixture::OutputRig;
using namespace sound_signals;

// A 1 kHz sine of one second, 16-bit stereo WAV: with 65536-byte buffers its chunks are
// 32724 bytes (in the header buffer, after the 44-byte header), 65536, 65536 and 12604.
constexpr long kChunkFrames[] = {8181, 16384, 16384, 3151};

class Output : public ::testing::Test {
  protected:
    void SetUp() override {
        SetClockSource(&clock_);
        SetSoundOutputKind(SoundOutputKind::headless);
    }
    void TearDown() override {
        rig_.reset();
        SetSoundOutputKind(SoundOutputKind::sdl);
        SetClockSource(nullptr);
    }

    OutputRig& Make() {
        rig_ = std::make_unique<OutputRig>(SineWav(2, 1.0));
        EXPECT_EQ(rig_->input->Buffers().size(), 4u);
        deviceStart_ = clock_.NowMicroseconds();
        played_ = 0;
        return *rig_;
    }

    // Moves the clock by frames of the device, lets the device and the executor catch up,
    // then runs an idle pass.
    void Advance(long frames) {
        played_ += frames;
        const UInt64 target = deviceStart_ + (UInt64(played_) * 1000000 + 44099) / 44100;
        clock_.AdvanceMicroseconds(target - clock_.NowMicroseconds());
        SyncHeadlessSoundOutput();
        rig_->IdlePass();
    }

    // Advances in steps until condition holds or frames have passed; whether it held.
    template <class Condition> bool AdvanceUntil(Condition&& condition, long frames, long step = 441) {
        for (long moved = 0; moved < frames && !condition(); moved += step)
            Advance(step);
        return condition();
    }

    ManualClock clock_;
    std::unique_ptr<OutputRig> rig_;
    UInt64 deviceStart_ = 0;
    long played_ = 0;
};

TEST_F(Output, EventsThroughATestInputAndTheClockHeldWhileDry) {
    OutputRig& rig = Make();
    CSoundHandler& channel = *rig.channel;
    rig.input->HoldBack();
    StartHeadlessSoundCapture();
    rig.Open();
    // No buffer yet: not begun, and no underflow before the first buffer; the clock holds.
    EXPECT_EQ(rig.output->State(), kOutputStarted);
    EXPECT_EQ(channel.fBegunFlag.load(), 0);
    EXPECT_EQ(channel.fTotalUnderflowCount.load(), 0);
    Advance(4410);
    EXPECT_EQ(rig.Time(), 0.0);

    rig.input->MakeReady(2, *rig.output);
    EXPECT_EQ(channel.fBegunFlag.load(), 1);
    EXPECT_EQ(rig.output->State(), kOutputPlaying);
    Advance(4410);
    EXPECT_NEAR(rig.Time(), 100.0, 0.5) << "the clock runs with the first sound";

    // The two buffers run out: one underflow, however many idle passes follow, and the
    // clock stands still until the next buffer plays.
    ASSERT_TRUE(AdvanceUntil([&] { return channel.fTotalUnderflowCount.load() > 0; }, 30000));
    const double held = rig.Time();
    EXPECT_LT(held, (kChunkFrames[0] + kChunkFrames[1]) * 1000.0 / 44100);
    Advance(8820);
    for (int pass = 0; pass < 5; ++pass)
        rig.IdlePass();
    EXPECT_EQ(rig.Time(), held);
    EXPECT_EQ(channel.fTotalUnderflowCount.load(), 1);
    EXPECT_EQ(rig.output->State(), kOutputWaitingForBuffer);

    const long readyAt = played_;
    rig.input->MakeReady(LONG_MAX, *rig.output);
    Advance(441);
    EXPECT_GT(rig.Time(), held);

    // Finished after the last buffer; the count of buffers played is 4.
    ASSERT_TRUE(AdvanceUntil([&] { return channel.fFinishedFlag.load() != 0; }, 60000));
    EXPECT_EQ(rig.input->finishPlays, 1);
    EXPECT_EQ(rig.input->donePlaying, 4);
    EXPECT_EQ(rig.output->fBuffersPlayed, 4);
    EXPECT_EQ(channel.fLoopedFlag.load(), 0);
    EXPECT_EQ(channel.fTotalUnderflowCount.load(), 1);
    EXPECT_EQ(rig.output->State(), kOutputStarted) << "state 9 becomes 5 at idle time";

    // The input lets go: the output closes once its channel has played the last samples.
    rig.Locked([&] { rig.output->GentleClose(); });
    EXPECT_EQ(rig.output->State(), kOutputClosingGently) << "the channel still sounds";
    ASSERT_TRUE(AdvanceUntil([&] { return rig.output->State() == kOutputClosed; }, 8820));
    EXPECT_FALSE(SoundOutputIsOpen());

    // What was heard: the whole sine once, with the dry spell as silence in between.
    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    const std::vector<double> left = Side(captured, 0);
    const Region sounding = Sounding(left);
    const long soundRanDryAt = 4410 + kChunkFrames[0] + kChunkFrames[1];
    EXPECT_EQ(static_cast<long>(LongestQuietRun(left, sounding, 1)), readyAt - soundRanDryAt)
        << "the dry spell";
    EXPECT_EQ(HeardFrames(captured), HeardFrames(WavSamples(SineWav(2, 1.0))))
        << "every frame once, in order";
}

TEST_F(Output, LoopedWhenTheStreamGoesBackAndTheCountWrapsToTwo) {
    OutputRig& rig = Make();
    CSoundHandler& channel = *rig.channel;
    channel.fLooping = 1;
    rig.Open();
    ASSERT_EQ(channel.fBegunFlag.load(), 1);
    rig.Locked([&] { rig.output->fBuffersPlayed = 65534; });
    ASSERT_TRUE(AdvanceUntil([&] { return rig.output->fBuffersPlayed != 65534; }, 30000));
    EXPECT_EQ(rig.output->fBuffersPlayed, 65535);
    ASSERT_TRUE(AdvanceUntil([&] { return rig.output->fBuffersPlayed != 65535; }, 30000));
    EXPECT_EQ(rig.output->fBuffersPlayed, 2) << "after 65535 the count goes on at 2";

    EXPECT_EQ(channel.fLoopedFlag.load(), 0);
    ASSERT_TRUE(AdvanceUntil([&] { return channel.fLoopedFlag.load() != 0; }, 60000));
    EXPECT_LT(rig.Time(), 100.0) << "the clock went back to the start";
    EXPECT_EQ(channel.fFinishedFlag.load(), 0);
    EXPECT_EQ(rig.input->finishPlays, 0);
}

TEST_F(Output, SilentPlayWithoutADeviceEndsByTheClock) {
    SetSoundOutputKind(SoundOutputKind::none);
    for (const bool looping : {false, true}) {
        SCOPED_TRACE(looping ? "looping" : "once");
        OutputRig& rig = Make();
        rig.channel->fLooping = looping ? 1 : 0;
        rig.Open();
        EXPECT_EQ(rig.output->fSoundChannelOpen, 0);
        EXPECT_EQ(rig.output->GetError(), 0) << "no device is no error";
        EXPECT_EQ(rig.channel->fBegunFlag.load(), 1);
        clock_.AdvanceMicroseconds(999000);
        rig.IdlePass();
        EXPECT_NEAR(rig.Time(), 999.0, 0.01);
        EXPECT_EQ(rig.channel->fFinishedFlag.load() + rig.channel->fLoopedFlag.load(), 0);
        clock_.AdvanceMicroseconds(2000);
        rig.IdlePass();
        if (!looping) {
            EXPECT_EQ(rig.channel->fFinishedFlag.load(), 1);
            clock_.AdvanceMicroseconds(500000);
            EXPECT_NEAR(rig.Time(), 1000.0, 0.01) << "the clock stops at the end";
        } else {
            EXPECT_EQ(rig.channel->fLoopedFlag.load(), 1);
            EXPECT_EQ(rig.channel->fFinishedFlag.load(), 0);
            clock_.AdvanceMicroseconds(250000);
            EXPECT_NEAR(rig.Time(), 250.0, 0.01) << "the clock starts again";
        }
        rig_.reset();
    }
}

TEST_F(Output, ARunAndARewindAskedForAtInterruptTimeBothHappen) {
    // One pass of a looping sound, then dry: the next buffer is the loop's first and comes
    // from a read completion, which asks for the run (after the hold) and the rewind at
    // interrupt time.
    OutputRig& rig = Make();
    rig.channel->fLooping = 1;
    rig.input->HoldBack();
    rig.input->MakeReady(4, *rig.output);
    rig.Open();
    ASSERT_TRUE(AdvanceUntil([&] { return rig.output->State() == kOutputWaitingForBuffer; }, 60000));
    EXPECT_EQ(rig.channel->fLoopedFlag.load(), 0);
    const double held = rig.Time();
    EXPECT_GT(held, 900.0);

    rig.input->MakeReadyAtInterrupt(LONG_MAX, *rig.output);
    EXPECT_EQ(rig.channel->fLoopedFlag.load(), 1);
    rig.IdlePass();
    Advance(4410);
    EXPECT_NEAR(rig.Time(), 100.0, 1.0) << "the clock must go back to the start and run";
}

TEST_F(Output, ALimitAtABuffersLastByteResumesWithTheNextBufferAndTheClockRuns) {
    OutputRig& rig = Make();
    StartHeadlessSoundCapture();
    // Frame 24564 is the second buffer's last: the limit is that buffer's last byte.
    rig.Locked([&] { EXPECT_EQ(rig.output->SetEndLimit(24564, 44100), 1); });
    rig.Open();
    ASSERT_TRUE(AdvanceUntil([&] { return rig.output->fLimitReached != 0; }, 60000));
    EXPECT_TRUE(rig.Holds([&] { return rig.output->fBufferPlaying == nullptr; })) << "the buffer went back";
    const double limitTime = 24564 * 1000 / 44100; // whole milliseconds, as the format answers
    EXPECT_DOUBLE_EQ(rig.Time(), limitTime);
    Advance(4410);
    rig.Locked([&] {
        rig.output->ClearEndLimit();
        rig.output->Pause(0);
    });
    Advance(4410);
    EXPECT_NEAR(rig.Time(), limitTime + 100.0, 1.0) << "the clock runs again after the resume";
    ASSERT_TRUE(AdvanceUntil([&] { return rig.channel->fFinishedFlag.load() != 0; }, 60000));
    Advance(4410);
    EXPECT_EQ(HeardFrames(TakeHeadlessSoundCapture()), HeardFrames(WavSamples(SineWav(2, 1.0))))
        << "every frame once, in order";
}

TEST_F(Output, TheChannelReportsFinishedOnlyOnceTheLastSamplesHaveSounded) {
    // The last buffer's completion raises finished while its samples still wait in the
    // Sound Manager channel and before the input has let the output go: a host that
    // deletes the channel on the callback must not lose the sound's end.
    OutputRig& rig = Make();
    CSoundHandler& channel = *rig.channel;
    long finished = 0;
    channel.fContext = &finished;
    channel.fFinishedProc = [](void* context, Mavo_Long) { ++*static_cast<long*>(context); };
    // The channel's idle pass, over the rig's input and output, for this test only.
    struct Attached {
        OutputRig& rig;
        explicit Attached(OutputRig& r) : rig(r) {
            rig.input->fOutput = rig.output;
            rig.channel->fCurrentInput = rig.input;
        }
        ~Attached() {
            rig.channel->fCurrentInput = nullptr;
            rig.input->fOutput = nullptr;
        }
    } attached(rig);
    StartHeadlessSoundCapture();
    rig.Open();
    ASSERT_TRUE(AdvanceUntil([&] { return channel.fFinishedFlag.load() != 0; }, 60000));
    ASSERT_NE(rig.output->State(), kOutputClosingGently);
    channel.DoIdle();
    EXPECT_EQ(finished, 0) << "reported while the channel still sounds";
    ASSERT_TRUE(AdvanceUntil(
        [&] {
            channel.DoIdle();
            return finished != 0;
        },
        8820));
    EXPECT_EQ(HeardFrames(TakeHeadlessSoundCapture()), HeardFrames(WavSamples(SineWav(2, 1.0))))
        << "every frame heard by the time finished is reported";
}

TEST_F(Output, AGentleCloseThenAnOpenPlaysTheInputAgain) {
    OutputRig& rig = Make();
    rig.Open();
    Advance(4410);
    rig.Locked([&] { rig.output->GentleClose(); });
    ASSERT_EQ(rig.output->State(), kOutputClosingGently);
    EXPECT_EQ(rig.output->fInput, nullptr);
    rig.channel->ClearEventFlags();
    rig.Open(); // the input starts again before the channel has gone quiet
    EXPECT_EQ(rig.channel->fBegunFlag.load(), 1);
    EXPECT_EQ(rig.output->State(), kOutputPlaying);
    Advance(4410);
    EXPECT_EQ(rig.output->GetError(), 0);
}

// The volume word the output's channel holds now.
long ChannelVolume(CSoundOutputHandler& output) {
    long volume = -1;
    SndCommand get{getVolumeCmd, 0, reinterpret_cast<std::intptr_t>(&volume)};
    EXPECT_EQ(SndDoImmediate(&output.fSoundChannel, &get), noErr);
    return volume;
}

TEST_F(Output, RateAndVolumeChangesDuringAPauseMoveNeitherSoundNorClock) {
    OutputRig& rig = Make();
    StartHeadlessSoundCapture();
    rig.Open();
    Advance(11025);
    rig.Locked([&] { rig.output->Pause(1); });
    const double paused = rig.Time();
    EXPECT_NEAR(paused, 250.0, 0.5);
    EXPECT_EQ(ChannelVolume(*rig.output), 0);

    rig.channel->fRate = 0.5f;
    rig.channel->fLeftVolume = 0x80;
    rig.Locked([&] {
        EXPECT_EQ(rig.output->UpdateRate(), 0);
        EXPECT_EQ(rig.output->UpdateVolume(), 0);
    });
    Advance(11025);
    EXPECT_EQ(rig.Time(), paused) << "the clock moved during the pause";
    EXPECT_EQ(ChannelVolume(*rig.output), 0) << "the volume reached the channel during the pause";
    SCStatus status;
    ASSERT_EQ(SndChannelStatus(&rig.output->fSoundChannel, sizeof status, &status), noErr);
    EXPECT_TRUE(status.scChannelPaused);

    // The resume applies the channel's volume and rate of now.
    rig.Locked([&] { rig.output->Pause(0); });
    EXPECT_EQ(ChannelVolume(*rig.output), 0x01000080);
    Advance(22050);
    EXPECT_NEAR(rig.Time(), paused + 250.0, 0.5) << "the clock runs at half rate";

    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    const std::vector<double> left = Side(captured, 0), right = Side(captured, 1);
    const Region pausedPart{11025, 22050 - 1, true};
    EXPECT_EQ(Rms(left, pausedPart) + Rms(right, pausedPart), 0.0) << "sound during the pause";
    // After the lookahead decoded at the old rate: half the frequency, left at half volume.
    Region resumed{22050 + 8192, 44100 - 1, true};
    EXPECT_NEAR(Frequency(right, resumed, kAmplitude / 4), 500.0, 2.0);
    EXPECT_NEAR(Rms(left, resumed) / Rms(right, resumed), 0.5, 0.01);
}

TEST_F(Output, ANegativeVolumeSideIsSilentNotLoud) {
    OutputRig& rig = Make();
    rig.channel->fLeftVolume = -2; // the sound plug-in turns -1 % into -2
    EXPECT_EQ(rig.output->EncodedVolume(), 0x01000000u);
    StartHeadlessSoundCapture();
    rig.Open();
    Advance(8820);
    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    const std::vector<double> left = Side(captured, 0), right = Side(captured, 1);
    const Region all{0, 8819, true};
    EXPECT_EQ(Rms(left, all), 0.0);
    EXPECT_NEAR(Rms(right, all), kAmplitude / std::sqrt(2.0), 200.0);
    // The stored volume keeps the caller's value.
    EXPECT_EQ(rig.channel->fLeftVolume.load(), -2);
}

const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new output_fixture::EngineEnvironment);

} // namespace
