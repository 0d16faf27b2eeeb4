// URLs streamed end to end through Mavo_ from a loopback HTTP server onto SDL's disk
// driver: ranged requests rather than one download, underflows when the server is slow,
// a scheme no data handler reads, and a new data handler for every opening.
#include "loopback_http.h"
#include "mavo_fixture.h"
#include "sound_signals.h"

#include <algorithm>

namespace {

using mavo_fixture::InfoLong;
using mavo_fixture::LoggedChannel;
using namespace sound_signals;

class MavoURL : public mavo_fixture::Module {};

// Byte-for-byte copy of the file, so the server sends exactly what WavSamples later reads from the
// same path for the comparison.
std::string Body(const std::string& path) {
    const Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The method is compared exactly, case included, so callers pass "HEAD" or "GET" in capitals.
long CountOf(const std::vector<loopback_http::Request>& requests, const std::string& method) {
    return std::count_if(requests.begin(), requests.end(),
                         [&](const loopback_http::Request& request) { return request.method == method; });
}

TEST_F(MavoURL, PlaysFromRangedRequests) {
    const std::string sine = SineWav(2, 2.0);
    loopback_http::Server server(Body(sine));
    DiskDriver disk("url.raw");
    {
        // The inner scope destroys the channel before the requests are counted and the disk
        // driver's samples are read, while the server and the disk driver, declared outside it,
        // outlive the channel.
        LoggedChannel channel;
        ASSERT_EQ(channel.Push(server.URL(), false), 0);
        ASSERT_EQ(Mavo_Start(channel.channel), 0);
        ASSERT_TRUE(channel.WaitFor("finished")) << ::testing::PrintToString(channel.log);
        EXPECT_EQ(channel.Only({"streamOpen", "streamReady", "begun", "streamDone", "finished"}),
                  (std::vector<std::string>{"streamOpen", "streamReady", "begun", "streamDone", "finished"}));
        EXPECT_EQ(channel.openedURLs, std::vector<std::string>{server.URL()});
    }
    const auto requests = server.Requests();
    EXPECT_EQ(CountOf(requests, "HEAD"), 1);
    EXPECT_GE(CountOf(requests, "GET"), 4) << "a header and play buffers";
    for (const auto& request : requests) {
        if (request.method == "GET") {
            EXPECT_FALSE(request.range.empty()) << "a whole download";
        }
    }
    EXPECT_EQ(HeardFrames(disk.Samples()), HeardFrames(WavSamples(sine)));
}

TEST_F(MavoURL, ASlowServerRaisesUnderflow) {
    const std::string sine = SineWav(2, 2.0);
    loopback_http::Server server(Body(sine));
    // Two channels of 16-bit samples at 44100 Hz play 176400 bytes a second, so the two seconds of
    // sound, about 352800 bytes, need almost six seconds to arrive. The rate is set before Start,
    // so it holds from the first request on.
    server.bytesPerSecond = 60000; // a third of what the sound plays
    DiskDriver disk("slow.raw");
    LoggedChannel channel;
    ASSERT_EQ(channel.Push(server.URL(), false), 0);
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    ASSERT_TRUE(channel.IdleUntil([&] {
        // The event's text carries more after the word, so only its beginning is compared: rfind
        // with position 0 matches at the start of the string or not at all.
        return std::any_of(channel.log.begin(), channel.log.end(),
                           [](const std::string& event) { return event.rfind("underflow ", 0) == 0; });
    })) << ::testing::PrintToString(channel.log);
    EXPECT_GT(InfoLong(channel.channel, 13), 0);
    // Ends the test without waiting for the rest of the slow transfer.
    ASSERT_EQ(Mavo_Stop(channel.channel), 0);
}

TEST_F(MavoURL, ASchemeWithoutDataHandlerFailsWithItsURL) {
    LoggedChannel channel;
    const std::string url = "gopher://127.0.0.1/sound";
    ASSERT_EQ(channel.Push(url, false), 0);
    // Start itself returns 0; the failure arrives through the error callback, and it is already
    // logged when Start returns, with no idle pass in between.
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    EXPECT_EQ(channel.log, std::vector<std::string>{"error -24010 " + url});
    // The failed input has left the queue, so nothing remains to be started again.
    EXPECT_EQ(InfoLong(channel.channel, 10), 0);
}

TEST_F(MavoURL, EveryOpeningTakesANewDataHandler) {
    const std::string sine = SineWav(2, 1.0);
    loopback_http::Server server(Body(sine));
    DiskDriver disk("reopen.raw");
    LoggedChannel channel;
    ASSERT_EQ(channel.Push(server.URL(), false), 0);
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    // Waiting for the sound to begin ensures that the first opening has really reached the server
    // before Stop closes it.
    ASSERT_TRUE(channel.WaitFor("begun"));
    ASSERT_EQ(Mavo_Stop(channel.channel), 0); // releases played buffers: closes the input
    EXPECT_EQ(mavo_fixture::InfoText(channel.channel, 18), "Doing Nothing");
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    ASSERT_TRUE(channel.WaitFor("finished")) << ::testing::PrintToString(channel.log);
    // The log keeps its events across both starts, but the server's count tells the openings
    // apart: a data handler kept from the first opening, with its size already known, would leave
    // one HEAD here.
    EXPECT_EQ(CountOf(server.Requests(), "HEAD"), 2) << "a size request per opening";
}

} // namespace
