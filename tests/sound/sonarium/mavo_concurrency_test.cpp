// Several channels at once on SDL's dummy driver, two files and a URL, while the caller
// polls every Mavo_Info request between idle passes: completions of file reads, data
// handler reads and sound channels run on the executor beside the caller's calls (this
// test also runs under ThreadSanitizer).
#include "loopback_http.h"
#include "mavo_fixture.h"
#include "sound_signals.h"

#include <cstdlib>
#include <memory>

namespace {

using mavo_fixture::LoggedChannel;
using namespace sound_signals;

class MavoConcurrency : public mavo_fixture::Module {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SetSoundOutputKind(SoundOutputKind::sdl);
        Module::SetUp();
    }
    void TearDown() override {
        Module::TearDown();
        unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(MavoConcurrency, FilesAndAURLPlayAtOnceWhileTheCallerPolls) {
    const std::string stereo = SineWav(2, 1.0), mono = SineWav(1, 1.0);
    const Bytes bytes = ReadFile(stereo);
    loopback_http::Server server(std::string(bytes.begin(), bytes.end()));
    std::vector<std::unique_ptr<LoggedChannel>> channels;
    for (int index = 0; index < 3; ++index)
        channels.push_back(std::make_unique<LoggedChannel>());
    ASSERT_EQ(channels[0]->Push(stereo), 0);
    ASSERT_EQ(channels[1]->Push(mono), 0);
    ASSERT_EQ(channels[2]->Push(server.URL(), false), 0);
    ASSERT_EQ(Mavo_SetLooping(channels[1]->channel, 1), 0);
    for (auto& channel : channels)
        ASSERT_EQ(Mavo_Start(channel->channel), 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long polls = 0;
    const auto done = [&] {
        return channels[0]->Logged("finished") && channels[2]->Logged("finished") &&
               channels[1]->Count("looped") >= 1;
    };
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        for (auto& channel : channels) {
            ASSERT_EQ(Mavo_DoIdle(channel->channel), 0);
            for (Mavo_InfoRequestType request = 0; request <= 30; ++request)
                mavo_fixture::InfoLong(channel->channel, request);
            ++polls;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done()) << ::testing::PrintToString(channels[0]->log)
                        << ::testing::PrintToString(channels[1]->log)
                        << ::testing::PrintToString(channels[2]->log);
    for (auto& channel : channels)
        for (const std::string& event : channel->log)
            EXPECT_NE(event.rfind("error", 0), 0u) << event;
    EXPECT_GT(polls, 30);
    ASSERT_EQ(Mavo_Stop(channels[1]->channel), 0);
    channels.clear();
}

} // namespace
