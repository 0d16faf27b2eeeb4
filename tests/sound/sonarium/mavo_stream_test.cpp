// Sounds streamed end to end through the Mavo_ interface onto SDL's disk driver: the
// events in order, the input's states as Info 18 names them, the samples that came out,
// header-only and whole-stream reading, preloading, looping, the queue played through,
// stop, go to, a missing file, callbacks that call the engine again, and an item read
// from inside a bigger open file.
#include "mavo_fixture.h"
#include "sound_signals.h"

#include <toolbox/clock.h>
#include <toolbox/file_param_blocks.h>
#include <toolbox/sound_output.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <utility>

namespace {

using mavo_fixture::InfoLong;
using mavo_fixture::InfoText;
using mavo_fixture::LoggedChannel;
using namespace sound_signals;

class MavoStream : public mavo_fixture::Module {};

// What a mono file sounds like on the stereo device: each sample on both sides.
std::vector<SInt16> MonoOnBothSides(const std::vector<SInt16>& mono) {
    std::vector<SInt16> stereo;
    for (SInt16 sample : mono)
        stereo.insert(stereo.end(), {sample, sample});
    return HeardFrames(stereo);
}

// The states Info 18 named while waiting for an event, each once, in order of first sight.
struct StatusLog {
    std::vector<std::string> seen;
    void Note(const std::string& status) {
        if (std::find(seen.begin(), seen.end(), status) == seen.end()) seen.push_back(status);
    }
    long IndexOf(const std::string& status) const {
        auto found = std::find(seen.begin(), seen.end(), status);
        return found == seen.end() ? -1 : static_cast<long>(found - seen.begin());
    }
};

// Holds each file read on the I/O thread until the caller's thread has looked at the
// input (at most a second), so that a state that lasts only while a read is outstanding
// is seen every time.
struct ReadGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false; // a read waits to be let through

    static ReadGate& Shared() {
        static ReadGate gate;
        return gate;
    }
    static void Observer(FSIORefNum, long offset, long) {
        if (offset == 0) return; // the header
        ReadGate& gate = Shared();
        std::unique_lock lock(gate.mutex);
        gate.waiting = true;
        gate.changed.wait_for(lock, std::chrono::seconds(1), [&] { return !gate.waiting; });
        gate.waiting = false;
    }
    // Runs look while a read waits, then lets it through.
    template <class Look> void LookWhileReading(Look&& look) {
        std::lock_guard lock(mutex);
        if (!waiting) return;
        look();
        waiting = false;
        changed.notify_all();
    }
};

TEST_F(MavoStream, ALongFilePlaysItsEventsInOrderAndEverySample) {
    const std::string sine = SineWav(2, 3.0);
    DiskDriver disk("long.raw");
    StatusLog statuses, whileReading;
    toolbox::files::SetReadObserver(&ReadGate::Observer);
    {
        LoggedChannel channel;
        channel.sample = [&] {
            statuses.Note(InfoText(channel.channel, 18));
            ReadGate::Shared().LookWhileReading([&] { whileReading.Note(InfoText(channel.channel, 18)); });
        };
        ASSERT_EQ(channel.Push(sine), 0);
        ASSERT_EQ(Mavo_Start(channel.channel), 0);
        ASSERT_TRUE(channel.WaitFor("finished")) << ::testing::PrintToString(channel.log);
        toolbox::files::SetReadObserver(nullptr);
        EXPECT_EQ(channel.Only({"streamOpen", "streamReady", "begun", "streamDone", "finished"}),
                  (std::vector<std::string>{"streamOpen", "streamReady", "begun", "streamDone", "finished"}));
        EXPECT_EQ(channel.openedURLs, std::vector<std::string>{sine});
        EXPECT_FALSE(channel.Logged("fade"));
        EXPECT_EQ(whileReading.seen, std::vector<std::string>{"Busy Reading"});
        EXPECT_GE(statuses.IndexOf("Busy Reading"), 0) << ::testing::PrintToString(statuses.seen);
        EXPECT_GT(statuses.IndexOf("Reading Finished"), statuses.IndexOf("Busy Reading"));
        EXPECT_EQ(InfoLong(channel.channel, 10), 1) << "the finished input stays current";
    }
    EXPECT_EQ(HeardFrames(disk.Samples()), HeardFrames(WavSamples(sine))) << "every frame once, in order";
}

TEST_F(MavoStream, AShortFileIsReadWholeInTheHeaderWithoutPlayBuffers) {
    const std::string sine = SineWav(1, 0.2); // 17640 bytes of sound: within 32768 + 10240
    DiskDriver disk("short.raw");
    long mostBuffers = 0;
    {
        LoggedChannel channel;
        channel.sample = [&] { mostBuffers = std::max<long>(mostBuffers, InfoLong(channel.channel, 24)); };
        ASSERT_EQ(channel.Push(sine), 0);
        ASSERT_EQ(Mavo_Start(channel.channel), 0);
        ASSERT_TRUE(channel.WaitFor("finished")) << ::testing::PrintToString(channel.log);
        EXPECT_EQ(channel.Count("streamDone"), 1);
        EXPECT_EQ(mostBuffers, 1) << "the header buffer only";
    }
    EXPECT_EQ(HeardFrames(disk.Samples()), MonoOnBothSides(WavSamples(sine)));
}

TEST_F(MavoStream, StreamOptionOneHoldsTheWholeStreamInOneBuffer) {
    const std::string sine = SineWav(2, 1.0);
    DiskDriver disk("whole.raw");
    std::set<long> buffers, header;
    {
        LoggedChannel channel;
        ASSERT_EQ(Mavo_SetStreamingValues(channel.channel, 1, 65536, 3, 32768, 0), 0);
        channel.sample = [&] {
            if (InfoText(channel.channel, 18) == "Doing Nothing") return;
            buffers.insert(InfoLong(channel.channel, 24));
            header.insert(InfoLong(channel.channel, 22));
        };
        ASSERT_EQ(channel.Push(sine), 0);
        ASSERT_EQ(Mavo_Start(channel.channel), 0);
        ASSERT_TRUE(channel.WaitFor("finished"));
    }
    EXPECT_EQ(buffers, std::set<long>{1});
    EXPECT_EQ(header, std::set<long>{static_cast<long>(std::filesystem::file_size(sine))});
    EXPECT_EQ(HeardFrames(disk.Samples()), HeardFrames(WavSamples(sine)));
}

TEST_F(MavoStream, FillAllHoldsTheOutputBackUntilTheBuffersAreFull) {
    const std::string sine = SineWav(2, 3.0);
    DiskDriver disk("fill.raw");
    LoggedChannel channel;
    ASSERT_EQ(Mavo_SetOpenOptions(channel.channel, 0, 1, 1), 0);
    bool preloading = false;
    long readAtBegun = -1, heldAtBegun = -1;
    channel.sample = [&] {
        preloading = preloading || InfoText(channel.channel, 18) == "Preloading for Start";
    };
    channel.onBegun = [&] {
        readAtBegun = InfoLong(channel.channel, 19);
        heldAtBegun = InfoLong(channel.channel, 28);
    };
    ASSERT_EQ(channel.Push(sine), 0);
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    ASSERT_TRUE(channel.WaitFor("begun"));
    // Every play buffer was read before the first one played: the bytes read reach what
    // the input holds (the header's 32768 plus three buffers).
    EXPECT_GE(readAtBegun, heldAtBegun - 32768) << "read " << readAtBegun << " of " << heldAtBegun;
    EXPECT_GE(heldAtBegun, 32768 + 3 * 16384);
    ASSERT_TRUE(channel.WaitFor("finished"));
}

// A looping sound of five frames, the whole file in one buffer: the output schedules as
// many repetitions at once as fill its loop block (not one completion per repetition,
// thousands a second), and what is heard is the five frames over and over, without a
// gap or a step, on the headless output moved by hand.
TEST_F(MavoStream, AShortLoopPlaysSeamlesslyFromRepetitionsScheduledTogether) {
    MakeWith("loop-5.wav", {"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", "@out", "synth", "5s",
                            "sine", "3000", "vol", "0.5"});
    const std::string loop = Scratch::Shared().Path("loop-5.wav");
    const std::vector<SInt16> pattern = WavSamples(loop);
    ASSERT_EQ(pattern.size(), 10u);
    ASSERT_EQ(std::count(pattern.begin(), pattern.end(), 0), 0) << "no silent sample to lose the start in";
    ManualClock clock;
    SetClockSource(&clock);
    SetSoundOutputKind(SoundOutputKind::headless);
    constexpr long kSteps = 25, kStepFrames = 882; // half a second
    {
        LoggedChannel channel;
        ASSERT_EQ(Mavo_SetLooping(channel.channel, 1), 0);
        StartHeadlessSoundCapture();
        ASSERT_EQ(channel.Push(loop), 0);
        ASSERT_EQ(Mavo_Start(channel.channel), 0);
        ASSERT_TRUE(channel.WaitFor("begun"));
        for (long step = 0; step < kSteps; ++step) {
            clock.AdvanceMicroseconds(kStepFrames * 1000000 / 44100);
            SyncHeadlessSoundOutput();
            EXPECT_EQ(Mavo_DoIdle(channel.channel), 0);
        }
        EXPECT_TRUE(channel.Logged("looped"));
        EXPECT_FALSE(channel.Logged("finished"));
        EXPECT_EQ(Mavo_Stop(channel.channel), 0);
    }
    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    SetSoundOutputKind(SoundOutputKind::sdl);
    SetClockSource(nullptr);

    // The sound starts with the first frame heard; from there every frame is the
    // pattern's, up to the last step.
    std::size_t start = 0;
    while (2 * start + 1 < captured.size() && captured[2 * start] == 0 && captured[2 * start + 1] == 0)
        ++start;
    const std::size_t frames = static_cast<std::size_t>(kSteps * kStepFrames);
    ASSERT_GE(captured.size() / 2, frames);
    long wrong = 0;
    for (std::size_t frame = start; frame < frames; ++frame)
        for (std::size_t side = 0; side < 2; ++side)
            wrong += captured[2 * frame + side] != pattern[2 * ((frame - start) % 5) + side];
    EXPECT_EQ(wrong, 0) << "of " << frames - start << " frames";
    EXPECT_GT(frames - start, static_cast<std::size_t>(kSteps - 2) * kStepFrames);
}

TEST_F(MavoStream, ALoopingInputNeverFinishesReading) {
    const std::string sine = SineWav(2, 1.0);
    DiskDriver disk("loop.raw");
    StatusLog statuses;
    LoggedChannel channel;
    channel.sample = [&] { statuses.Note(InfoText(channel.channel, 18)); };
    ASSERT_EQ(Mavo_SetLooping(channel.channel, 1), 0);
    ASSERT_EQ(channel.Push(sine), 0);
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    ASSERT_TRUE(channel.IdleUntil([&] { return channel.Count("looped") >= 2; }))
        << ::testing::PrintToString(channel.log);
    EXPECT_EQ(statuses.IndexOf("Reading Finished"), -1) << ::testing::PrintToString(statuses.seen);
    EXPECT_FALSE(channel.Logged("streamDone"));
    EXPECT_FALSE(channel.Logged("finished"));
    EXPECT_EQ(InfoLong(channel.channel, 16), 1);
    ASSERT_EQ(Mavo_Stop(channel.channel), 0);
}

TEST_F(MavoStream, TwoPushesPlayBackToBack) {
    const std::string first = SineWav(2, 1.0), second = SineWav(1, 1.0);
    DiskDriver disk("queue.raw");
    {
        LoggedChannel channel;
        std::string currentAfterFinished;
        ASSERT_EQ(channel.Push(first), 0);
        ASSERT_EQ(channel.Push(second), 0);
        EXPECT_EQ(InfoLong(channel.channel, 10), 2);
        ASSERT_EQ(Mavo_Start(channel.channel), 0);
        ASSERT_TRUE(channel.WaitFor("finished"));
        // The idle pass that reported the first finished already started the second.
        EXPECT_EQ(InfoText(channel.channel, 17), second);
        EXPECT_NE(InfoText(channel.channel, 18), "Doing Nothing");
        EXPECT_EQ(InfoLong(channel.channel, 10), 1);
        ASSERT_TRUE(channel.IdleUntil([&] { return channel.Count("finished") == 2; }));
        EXPECT_EQ(channel.Count("begun"), 2);
        EXPECT_EQ(channel.openedURLs, (std::vector<std::string>{first, second}));
    }
    // Each input opens a device of its own, which starts the disk driver's file afresh.
    EXPECT_EQ(HeardFrames(disk.Samples()), MonoOnBothSides(WavSamples(second)));
}

TEST_F(MavoStream, StopDropsPendingEvents) {
    const std::string sine = SineWav(2, 1.0);
    DiskDriver disk("stop.raw");
    LoggedChannel channel;
    ASSERT_EQ(channel.Push(sine), 0);
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    // Let the output begin (its event waits for an idle pass), then stop. GetTime drains
    // the queues, so the stream moves on, but runs no idle pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (disk.FramesWritten() < 4096 && std::chrono::steady_clock::now() < deadline) {
        Mavo_Long time = 0;
        ASSERT_EQ(Mavo_GetTime(channel.channel, &time, 1000), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(disk.FramesWritten(), 4096u);
    EXPECT_EQ(InfoLong(channel.channel, 14), 1) << "playing";
    ASSERT_EQ(Mavo_Stop(channel.channel), 0);
    for (int pass = 0; pass < 20; ++pass)
        ASSERT_EQ(Mavo_DoIdle(channel.channel), 0);
    EXPECT_TRUE(channel.log.empty()) << ::testing::PrintToString(channel.log);
    EXPECT_EQ(InfoLong(channel.channel, 14), 0);
}

TEST_F(MavoStream, GoToPastTheEndStops) {
    const std::string sine = SineWav(2, 3.0);
    DiskDriver disk("goto.raw");
    LoggedChannel channel;
    ASSERT_EQ(channel.Push(sine), 0);
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    ASSERT_TRUE(channel.WaitFor("begun"));
    Mavo_Long duration = 0;
    ASSERT_EQ(Mavo_GetDuration(channel.channel, &duration, 1000), 0);
    EXPECT_EQ(duration, 3000);
    ASSERT_EQ(Mavo_GoTo(channel.channel, 60, 1), 0);
    EXPECT_EQ(InfoLong(channel.channel, 14), 0) << "not playing";
    for (int pass = 0; pass < 20; ++pass)
        ASSERT_EQ(Mavo_DoIdle(channel.channel), 0);
    EXPECT_FALSE(channel.Logged("finished"));
}

TEST_F(MavoStream, AMissingFileReportsOnceAndTheNextInputPlays) {
    const std::string sine = SineWav(2, 1.0);
    const std::string missing = Scratch::Shared().Path("missing.wav");
    DiskDriver disk("missing.raw");
    LoggedChannel channel;
    ASSERT_EQ(channel.Push(missing), 0);
    ASSERT_EQ(channel.Push(sine), 0);
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    EXPECT_EQ(channel.log, std::vector<std::string>{"error -43 " + missing});
    EXPECT_EQ(InfoText(channel.channel, 17), sine) << "the next input became current";
    ASSERT_EQ(Mavo_Start(channel.channel), 0);
    ASSERT_TRUE(channel.WaitFor("finished"));
    EXPECT_EQ(channel.Count("error -43 " + missing), 1);
}

TEST_F(MavoStream, CallbacksMayDeleteTheirChannelPushAndRemove) {
    const std::string sine = SineWav(2, 1.0);
    DiskDriver disk("nested.raw");
    {
        LoggedChannel channel;
        channel.onStreamOpen = [&] {
            if (channel.openedURLs.size() == 1) {
                EXPECT_EQ(channel.Push(sine), 0);
            }
        };
        channel.onBegun = [&] {
            if (channel.Count("begun") == 1) {
                EXPECT_EQ(Mavo_RemoveURL(channel.channel, 1, nullptr), 0);
                EXPECT_EQ(Mavo_Start(channel.channel), 0);
            }
        };
        channel.onFinished = [&] {
            EXPECT_EQ(Mavo_DeleteSoundChannel(channel.channel), 0);
            EXPECT_EQ(Mavo_Start(channel.channel), Mavo_ErrNoChannel) << "the id dies at once";
            channel.deleted = true;
        };
        ASSERT_EQ(channel.Push(sine), 0);
        ASSERT_EQ(Mavo_Start(channel.channel), 0);
        ASSERT_TRUE(channel.IdleUntil([&] { return channel.deleted; }))
            << ::testing::PrintToString(channel.log);
        EXPECT_EQ(channel.Count("begun"), 2) << "the pushed input played after the first was removed";
        EXPECT_EQ(Mavo_DoIdle(channel.channel), Mavo_ErrNoChannel);
    }
}

// ---- An item inside a bigger open file ----

struct ReadRecord {
    std::mutex mutex;
    std::vector<std::pair<long, long>> reads; // offset, count
};
ReadRecord gReads;

TEST_F(MavoStream, AnItemOfAnOpenFilePlaysFromItsOwnRange) {
    const std::string sine = SineWav(2, 1.0);
    const Bytes wav = ReadFile(sine);
    const std::string archive = Scratch::Shared().Path("archive.bin");
    {
        std::ofstream file(archive, std::ios::binary);
        const std::string before(1000, 'B'), after(2000, 'A');
        file << before;
        file.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        file << after;
    }
    FSRef ref{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(archive.c_str()), &ref, nullptr), noErr);
    HFSUniStr255 name;
    ASSERT_EQ(FSGetDataForkName(&name), noErr);
    FSIORefNum refNum = 0;
    ASSERT_EQ(FSOpenFork(&ref, name.length, name.unicode, fsRdPerm, &refNum), noErr);
    toolbox::files::SetReadObserver([](FSIORefNum, long offset, long count) {
        std::lock_guard lock(gReads.mutex);
        gReads.reads.emplace_back(offset, count);
    });

    const auto readsSoFar = [] {
        std::lock_guard lock(gReads.mutex);
        return std::exchange(gReads.reads, {});
    };
    const long begin = 1000, end = begin + static_cast<long>(wav.size());

    DiskDriver disk("item.raw");
    {
        LoggedChannel channel;
        ASSERT_EQ(Mavo_PushMediaDB(channel.channel, refNum, begin, end - begin, 0), 0);
        ASSERT_EQ(Mavo_Start(channel.channel), 0);
        ASSERT_TRUE(channel.WaitFor("finished")) << ::testing::PrintToString(channel.log);
        EXPECT_EQ(channel.openedURLs, std::vector<std::string>{""});
        const auto reads = readsSoFar();
        ASSERT_GE(reads.size(), 3u) << "a header and play buffers, not one read";
        for (const auto& [offset, count] : reads) {
            EXPECT_GE(offset, begin);
            EXPECT_LE(offset + count, end);
        }

        // An item whose length runs past the file's end: its read meets the end.
        const long last = end + 2000;
        ASSERT_EQ(Mavo_RemoveURL(channel.channel, 0, nullptr), 0);
        ASSERT_EQ(Mavo_PushMediaDB(channel.channel, refNum, last - 100, 60000, 0), 0);
        ASSERT_EQ(Mavo_Start(channel.channel), 0);
        ASSERT_TRUE(channel.IdleUntil([&] { return channel.Logged("error -39 "); }, std::chrono::seconds(10)))
            << ::testing::PrintToString(channel.log);
        EXPECT_EQ(InfoLong(channel.channel, 10), 0);
    }
    toolbox::files::SetReadObserver(nullptr);
    EXPECT_EQ(FSClose(refNum), noErr) << "the engine never closed the caller's file";
    EXPECT_EQ(HeardFrames(disk.Samples()), HeardFrames(WavSamples(sine)));
}

} // namespace
