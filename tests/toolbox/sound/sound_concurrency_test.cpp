// Several channels on the dummy driver, each driven by its own thread: scheduled,
// flushed, quieted, held, re-leveled and disposed in a loop while completions chain more
// buffers on the executor and SDL's thread mixes. Runs under ThreadSanitizer (label
// concurrency); every channel must end disposed with the device closed.
#include "chained_player.h"
#include "sound_signals.h"

#include <random>

namespace {

using namespace sound_signals;

TEST(SoundConcurrency, ChannelsChurnFromSeveralThreadsAtOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetSoundOutputKind(SoundOutputKind::sdl);
    const Bytes bytes = RawSine(22050, 1, 16, "signed-integer", "-B", 0.05);
    constexpr int kThreads = 4, kRounds = 12;

    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&bytes, &failures, thread] {
            std::mt19937 random(static_cast<unsigned>(thread));
            for (int round = 0; round < kRounds; ++round) {
                ChainedPlayer player({k16BitBigEndianFormat, 1, 22050, 16, 16, notCompressed}, bytes, 2,
                                     {200, 600, 1200});
                if (player.Open() != noErr) {
                    ++failures;
                    return;
                }
                player.Start(2);
                for (int step = 0; step < 6; ++step) {
                    switch (random() % 5) {
                    case 0:
                        player.Do(volumeCmd, 0, static_cast<std::intptr_t>(random() % 0x200) * 0x10001);
                        break;
                    case 1:
                        player.Do(rateMultiplierCmd, 0, static_cast<std::intptr_t>(random() % 3) * 0x8000);
                        break;
                    case 2:
                        player.Do(flushCmd, 0, 0);
                        player.Do(quietCmd, 0, 0);
                        break;
                    default:
                        player.Busy();
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 5));
                }
                player.Close(round % 3 == 0); // every third waits for the samples to play
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(SoundOutputIsOpen());
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
