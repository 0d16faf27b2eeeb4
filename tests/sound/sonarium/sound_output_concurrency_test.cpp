// Several outputs on the real interrupt executor and SDL's dummy driver, started,
// paused, resumed, stopped and closed in a loop from the caller's thread while their
// completions run on the executor and SDL's thread mixes. Runs under ThreadSanitizer
// (label concurrency): the handshake between the caller and the completions must keep
// every shared field to one side at a time.
#include "output_fixture.h"
#include "sound_signals.h"

#include <random>

namespace {

using output_fixture::OutputRig;
using namespace sound_signals;

TEST(OutputConcurrency, SeveralOutputsStartPauseStopAndCloseInALoop) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetSoundOutputKind(SoundOutputKind::sdl);
    // Short buffers, so that completions come often: 16-bit mono at 22050 Hz, 4096-byte chunks.
    const std::string sine = Scratch::Shared().Path("mono-22050.wav");
    MakeWith("mono-22050.wav", {"sox", "-D", "-n", "-r", "22050", "-c", "1", "-b", "16", "@out", "synth",
                                "1.5", "sine", "1000", "vol", "0.5"});
    constexpr int kOutputs = 4, kRounds = 6;
    std::mt19937 random(7);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<OutputRig>> rigs;
        for (int index = 0; index < kOutputs; ++index) {
            rigs.push_back(std::make_unique<OutputRig>(sine, 0, 4096));
            rigs.back()->channel->fLooping = index % 2;
            rigs.back()->Open();
        }
        for (int step = 0; step < 20; ++step) {
            OutputRig& rig = *rigs[random() % kOutputs];
            switch (random() % 6) {
            case 0:
                rig.Locked([&] { rig.output->Pause(1); });
                break;
            case 1:
                rig.Locked([&] { rig.output->Pause(0); });
                break;
            case 2:
                rig.Locked([&] { rig.output->Stop(); });
                break;
            case 3:
                rig.Locked([&] { rig.output->Open(rig.input); });
                break;
            case 4:
                rig.channel->fRate = (random() % 3 + 1) * 0.5f;
                rig.Locked([&] { rig.output->UpdateRate(); });
                break;
            default:
                rig.Locked([&] { EXPECT_EQ(rig.output->GetError(), 0); });
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 8));
            for (auto& each : rigs)
                each->IdlePass();
        }
        // Half close gently once their channel is quiet, half at once.
        for (int index = 0; index < kOutputs; ++index) {
            OutputRig& rig = *rigs[static_cast<std::size_t>(index)];
            if (index % 2 == 0) {
                rig.Locked([&] {
                    rig.output->Stop();
                    rig.output->GentleClose();
                });
                EXPECT_TRUE(rig.WaitFor([&] { return rig.output->State() == kOutputClosed; }));
            } else {
                rig.Locked([&] { rig.output->Close(); });
            }
            EXPECT_EQ(rig.Holds([&] { return rig.output->GetError(); }), 0);
        }
        rigs.clear();
        EXPECT_FALSE(SoundOutputIsOpen());
    }
    unsetenv("SDL_AUDIODRIVER");
}

const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new output_fixture::EngineEnvironment);

} // namespace
