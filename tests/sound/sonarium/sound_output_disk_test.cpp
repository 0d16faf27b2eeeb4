// The sound output on SDL's disk driver: a run-to limit inside a buffer pauses the sound
// there and stops the clock at the limit's time, and the resume goes on from the byte
// after it; a soft pause and resume keep the position. Either way the file holds every
// frame of the sine once, in order, with the pause as silence in between.
#include "output_fixture.h"
#include "sound_signals.h"

namespace {

using output_fixture::OutputRig;
using namespace sound_signals;

// Closes the rig's output the way its input lets go of it, once the sound has finished.
void FinishAndClose(OutputRig& rig) {
    ASSERT_TRUE(rig.WaitFor([&] { return rig.channel->fFinishedFlag.load() != 0; })) << "never finished";
    rig.Locked([&] { rig.output->GentleClose(); });
    ASSERT_TRUE(rig.WaitFor([&] { return rig.output->State() == kOutputClosed; })) << "never closed";
}

TEST(DiskOutput, ARunToLimitPausesAtItsByteAndTheResumeGoesOnAfterIt) {
    const std::string sine = SineWav(2, 1.0);
    DiskDriver disk("limit.raw");
    {
        OutputRig rig(sine);
        rig.Locked([&] { EXPECT_EQ(rig.output->SetEndLimit(600, 1000), 1); });
        rig.Open();
        // 600 ms is frame 26460, inside the third buffer (frames 24565 to 40948).
        ASSERT_TRUE(rig.WaitFor([&] { return rig.output->fLimitReached != 0; }));
        EXPECT_TRUE(rig.Holds([&] { return rig.output->fBufferPlaying == rig.input->Buffers()[2]; }));
        EXPECT_DOUBLE_EQ(rig.Time(), 600.0) << "the clock stands at the limit's time";
        ASSERT_TRUE(disk.WaitForFrames(disk.FramesWritten() + 8192)); // the pause goes on a while
        rig.IdlePass();
        EXPECT_DOUBLE_EQ(rig.Time(), 600.0);
        EXPECT_EQ(rig.channel->fFinishedFlag.load(), 0);

        // The input clears the end limit before it resumes its output.
        rig.Locked([&] {
            rig.output->ClearEndLimit();
            EXPECT_EQ(rig.output->Pause(0), 0);
        });
        rig.IdlePass();
        EXPECT_GE(rig.Time(), 600.0);
        FinishAndClose(rig);
        EXPECT_EQ(rig.input->donePlaying, 4);
    }
    const std::vector<SInt16> heard = disk.Samples();
    const std::vector<double> left = Side(heard, 0);
    EXPECT_GT(LongestQuietRun(left, Sounding(left), 1), 2048u) << "the pause at the limit";
    EXPECT_EQ(HeardFrames(heard), HeardFrames(WavSamples(sine))) << "every frame once, in order";
}

TEST(DiskOutput, ASoftPauseAndResumeKeepThePosition) {
    const std::string sine = SineWav(2, 4.0);
    DiskDriver disk("soft.raw");
    {
        OutputRig rig(sine);
        rig.Open();
        ASSERT_TRUE(disk.WaitForFrames(16384));
        rig.IdlePass();
        rig.Locked([&] {
            ASSERT_TRUE(rig.output->IsPlaying()) << "the sound ended before the pause";
            rig.output->Pause(1);
        });
        const double paused = rig.Time();
        EXPECT_GT(paused, 0.0);
        ASSERT_TRUE(disk.WaitForFrames(disk.FramesWritten() + 8192)); // the pause goes on a while
        rig.IdlePass();
        EXPECT_EQ(rig.Time(), paused);
        rig.Locked([&] { rig.output->Pause(0); });
        FinishAndClose(rig);
        EXPECT_GT(rig.Time(), paused) << "the clock ran on after the resume"; // in real time, not the disk's
    }
    const std::vector<SInt16> heard = disk.Samples();
    const std::vector<double> left = Side(heard, 0);
    EXPECT_GT(LongestQuietRun(left, Sounding(left), 1), 2048u) << "the pause";
    EXPECT_EQ(HeardFrames(heard), HeardFrames(WavSamples(sine))) << "every frame once, in order";
}

const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new output_fixture::EngineEnvironment);

} // namespace
