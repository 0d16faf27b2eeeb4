// Sound elements playing through the real engine on SDL's disk driver: AIFF and WAV files
// (WAV in every encoding the importers take) pushed by path and a WAV inside a bigger open
// file play to their end with their events in order; a missing file is reported to the
// element.
#include <toolbox/clock.h>
#include <toolbox/file_locations.h>
#include <toolbox/files.h>
#include <toolbox/sound_output.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../../toolbox/quicktime/sound_fixtures.h"
#include "chime_support.h"

namespace {

using namespace chime_test;
using Log = std::vector<std::vector<std::string>>;

class SoundPlayback : public ChimeTest {
  protected:
    void SetUp() override {
        ChimeTest::SetUp();
        SetClockSource(nullptr); // the engine plays in real time
        output = std::filesystem::temp_directory_path() / ("chime-" + std::to_string(getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "4", 1);
        SetSoundOutputKind(SoundOutputKind::sdl);
        ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
    }
    void TearDown() override {
        ChimeTest::TearDown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        std::filesystem::remove(output);
    }
    // Sends IdleData every millisecond until the log holds an entry named name; false
    // after 30 seconds.
    bool idleUntil(const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& entry : eventLog())
                if (!entry.empty() && entry[0] == name) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (send(ch::Q_IDLEDATA) != 0) return false;
        }
        return false;
    }
    // The log with the option classes named.
    Log named() {
        const std::pair<uint16_t, const char*> names[] = {
            {ch::Q_CSOUNDEVENTOPTION_STREAMOPEN, "open"},
            {ch::Q_CSOUNDEVENTOPTION_STREAMREADY, "ready"},
            {ch::Q_CSOUNDEVENTOPTION_BEGUN, "begun"},
            {ch::Q_CSOUNDEVENTOPTION_STREAMDONE, "done"},
            {ch::Q_CSOUNDEVENTOPTION_STREAMUNDERFLOW, "underflow"},
            {ch::Q_CFINISHEDEVENT, "finished"}};
        Log log = eventLog();
        for (auto& entry : log)
            for (auto& part : entry)
                for (auto [id, name] : names)
                    if (part == typeText(id)) part = name;
        return log;
    }
    // The log without underflows (the disk driver may starve the output at its start).
    Log withoutUnderflows() {
        Log kept;
        for (const auto& entry : named())
            if (entry.size() < 2 || entry[1] != "underflow") kept.push_back(entry);
        return kept;
    }
    std::filesystem::path output;
};

// The disk driver's 16-bit stereo frames: how many are not silent,
// and the rate at which the left side crosses zero among them (a 440 Hz sine crosses 880
// times a second; samples decoded in the wrong byte order or format are noise).
struct Heard {
    std::size_t frames = 0;
    double crossingsPerSecond = 0;
};
Heard HeardOf(const std::filesystem::path& output) {
    std::ifstream file(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Heard heard;
    std::size_t crossings = 0;
    int previous = 0;
    for (std::size_t frame = 0; 4 * frame + 3 < bytes.size(); ++frame) {
        const auto sample = [&](std::size_t at) {
            return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                        (static_cast<uint8_t>(bytes[at + 1]) << 8));
        };
        const int left = sample(4 * frame), right = sample(4 * frame + 2);
        if (left == 0 && right == 0) continue;
        ++heard.frames;
        if (left != 0) {
            crossings += previous != 0 && (left > 0) != (previous > 0);
            previous = left;
        }
    }
    if (heard.frames > 0) heard.crossingsPerSecond = crossings * 44100.0 / static_cast<double>(heard.frames);
    return heard;
}

// AIFF and WAV in every encoding the importers take play to their end, and are heard: the
// whole length, as a 440 Hz sine.
TEST_F(SoundPlayback, FilesPushedByPathPlayToTheirEnd) {
    for (const char* name : {"pcm16-stereo.aiff", "pcm16-mono.wav", "pcm24-stereo.wav", "float32-mono.wav",
                             "ima-adpcm-stereo.wav", "ms-adpcm-mono.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = sound_fixtures::Folder::Shared().Path(name);
        ASSERT_FALSE(path.empty()) << "sox could not make " << name;
        eventLog().clear();
        Value answer{};
        ASSERT_EQ(send(ch::Q_PUSHURL, {text(path), boolean(true), integer(0)}, &answer), 0);
        EXPECT_EQ(answer.tag, qel::kTagNone);
        ASSERT_EQ(send(ch::Q_START, {boolean(true)}), 0);
        ASSERT_TRUE(idleUntil("PostSoundEvent")); // the stream opened: its duration is known
        EXPECT_TRUE(ask(ch::Q_GETMEDIADURATION) == integer(sound_fixtures::kSeconds * 1000))
            << qel::integerOf(ask(ch::Q_GETMEDIADURATION));
        ASSERT_TRUE(idleUntil("PostEvent")) << ::testing::PrintToString(named());
        // The stream is done before it is ready when the whole file fits the buffers read
        // before the start (the ADPCM files do); otherwise it ends the reading.
        Log events = withoutUnderflows();
        const std::vector<std::string> done{"PostSoundEvent", "done"};
        const auto doneAt = std::find(events.begin(), events.end(), done);
        ASSERT_NE(doneAt, events.end()) << ::testing::PrintToString(events);
        events.erase(doneAt);
        EXPECT_EQ(events, (Log{{"PostSoundEvent", "open", "\"" + path + "\""},
                               {"PostSoundEvent", "ready"},
                               {"PostSoundEvent", "begun"},
                               {"PostEvent", "finished"}}));
        // A fresh channel for the next file (the played input stays the current one).
        ASSERT_EQ(send(ch::Q_CLOSESOUNDDATA), 0);
        ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
        // The device closed with the channel, having played out the last samples; the
        // driver's file starts again with the next device.
        const Heard heard = HeardOf(output);
        EXPECT_GE(heard.frames, sound_fixtures::kSeconds * 44100 * 9 / 10);
        EXPECT_NEAR(heard.crossingsPerSecond, 880.0, 20.0);
    }
}

TEST_F(SoundPlayback, AnItemInsideABiggerFilePlaysThroughTheArchivePush) {
    const std::vector<unsigned char> wav = sound_fixtures::FirstBytes("pcm16-mono.wav");
    ASSERT_FALSE(wav.empty());
    const std::filesystem::path archive = output.string() + ".archive";
    {
        std::ofstream file(archive, std::ios::binary);
        const std::string before(1000, 'x'), after(3000, 'y');
        file << before;
        file.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        file << after;
    }
    FSRef reference;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(archive.c_str()), &reference, nullptr), noErr);
    HFSUniStr255 fork;
    FSGetDataForkName(&fork);
    FSIORefNum refNum = 0;
    ASSERT_EQ(FSOpenFork(&reference, fork.length, fork.unicode, fsRdPerm, &refNum), noErr);
    ASSERT_EQ(send(ch::Q_PUSHMEDIADB,
                   {integer(refNum), integer(1000), integer(static_cast<int32_t>(wav.size())), integer(0)}),
              0);
    ASSERT_EQ(send(ch::Q_START, {boolean(true)}), 0);
    EXPECT_TRUE(idleUntil("PostEvent")) << ::testing::PrintToString(named());
    const Log log = withoutUnderflows();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), (std::vector<std::string>{"PostEvent", "finished"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), std::vector<std::string>{"PostSoundEvent", "begun"}), 1);
    FSCloseFork(refNum);
    std::filesystem::remove(archive);
}

TEST_F(SoundPlayback, AMissingFileReachesTheElementAsAnErrorEvent) {
    const std::string path = "/nonexistent/ostrel/missing.aiff";
    setField(ch::Q_OPENATSTART, boolean(true));
    ASSERT_EQ(send(ch::Q_SETOPENOPTIONDATA), 0);
    ASSERT_EQ(send(ch::Q_PUSHURL, {text(path), boolean(true), integer(0)}), 0);
    ASSERT_EQ(send(ch::Q_START, {boolean(true)}), 0);
    ASSERT_TRUE(idleUntil("SoundErrorEvent")) << ::testing::PrintToString(named());
    const Log log = named();
    const auto error =
        std::find_if(log.begin(), log.end(), [](const auto& e) { return e[0] == "SoundErrorEvent"; });
    ASSERT_EQ(error->size(), 3u);
    EXPECT_LT(std::stol((*error)[1]), 0); // an INTEGER code
    EXPECT_EQ((*error)[2], "\"" + path + "\"");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto& e) { return e[0] == "SoundErrorEvent"; }),
              1);
}

TEST_F(SoundPlayback, AHandlerErrorDuringIdleComesBackOnceAndInfoStillAnswers) {
    const std::string path = sound_fixtures::Folder::Shared().Path("pcm16-mono.wav");
    ASSERT_FALSE(path.empty());
    replies()["PostSoundEvent"] = integer(4242);
    ASSERT_EQ(send(ch::Q_PUSHURL, {text(path), boolean(true), integer(0)}), 0);
    ASSERT_EQ(send(ch::Q_START, {boolean(true)}), 0);
    int32_t raised = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (raised == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        raised = send(ch::Q_IDLEDATA);
    }
    EXPECT_EQ(raised, 4242);
    EXPECT_EQ(eventLog().size(), 1u); // the events after the raising one were not sent
    replies().clear();
    const Value status = ask(ch::Q_INFO, {integer(18)}); // oSoundInfo_CurrentSound_Status
    EXPECT_FALSE(textOf(status).empty());
    EXPECT_EQ(std::count_if(eventLog().begin(), eventLog().end(),
                            [](const auto& e) { return e[0] == "SoundErrorEvent"; }),
              0);
}

TEST_F(SoundPlayback, AFinishedHandlerClosingTheChannelLeavesNoChannel) {
    const std::string path = sound_fixtures::Folder::Shared().Path("pcm8-mono.wav");
    ASSERT_FALSE(path.empty());
    replies()["PostEvent"] = boolean(true);
    ASSERT_EQ(send(ch::Q_PUSHURL, {text(path), boolean(true), integer(0)}), 0);
    ASSERT_EQ(send(ch::Q_START, {boolean(true)}), 0);
    ASSERT_TRUE(idleUntil("PostEvent")) << ::testing::PrintToString(named());
    EXPECT_EQ(field(ch::Q_SOUNDDATA).tag, qel::kTagNone);
    EXPECT_EQ(send(ch::Q_IDLEDATA), 0); // nothing left to idle
}

} // namespace
