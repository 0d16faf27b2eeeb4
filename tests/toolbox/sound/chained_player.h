// A sound played through one channel as a row of buffers, each scheduled from the
// completion of the one before it (the way a streaming player keeps a channel fed).
#pragma once

#include <toolbox/interrupt_executor.h>
#include <toolbox/sound_manager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

namespace sound_signals {

class ChainedPlayer {
  public:
    // The format of the bytes: format, channels, whole samples per second, sample size and
    // (for compressed formats) packet size in bits and compression id.
    struct Format {
        OSType format;
        UInt32 channels;
        UInt32 rate;
        SInt16 sampleSize;
        SInt16 packetSize;
        SInt16 compressionID;
    };

    // Cuts bytes into buffers at the given byte positions (every cut a whole number of
    // frameBytes, or any position for a variable format, frameBytes 0).
    ChainedPlayer(const Format& format, const std::vector<unsigned char>& bytes, std::size_t frameBytes,
                  const std::vector<std::size_t>& cuts)
        : bytes_(bytes) {
        std::size_t begin = 0;
        std::vector<std::size_t> ends = cuts;
        ends.push_back(bytes_.size());
        for (std::size_t end : ends) {
            ExtendedScheduledSoundHeader& header = headers_.emplace_back();
            Describe(format, header.u);
            header.u.samplePtr = reinterpret_cast<Ptr>(bytes_.data() + begin);
            if (frameBytes == 0) {
                header.flags = kScheduledSoundDoCallBack | kScheduledSoundExtendedHdr;
                header.extendedFlags = kExtendedSoundBufferSizeValid;
                header.bufferSize = static_cast<SInt32>(end - begin);
            } else {
                header.flags = kScheduledSoundDoCallBack;
                header.u.numFrames = static_cast<UInt32>((end - begin) / frameBytes);
            }
            header.callBackParam1 = static_cast<std::intptr_t>(headers_.size()); // 1-based buffer number
            header.callBackParam2 = reinterpret_cast<std::intptr_t>(this);
            begin = end;
        }
        Describe(format, installed_);
    }

    ~ChainedPlayer() {
        if (channel_ != nullptr) SndDisposeChannel(channel_, true);
    }

    // Makes the channel and installs the format.
    OSErr Open() {
        channel_ = nullptr;
        const OSErr made = SndNewChannel(&channel_, sampledSynth, 0, NewSndCallBackUPP(&Completed));
        if (made != noErr) return made;
        return Do(soundCmd, 0, reinterpret_cast<std::intptr_t>(&installed_));
    }

    // Schedules the first `ahead` buffers; the others follow from completions. The
    // executor is held meanwhile, so no completion schedules in between.
    void Start(std::size_t ahead = 1) {
        ASSERT_TRUE(HoldInterruptExecutor());
        for (std::size_t count = 0; count < ahead; ++count)
            ScheduleNext();
        ReleaseInterruptExecutor();
    }

    OSErr Do(UInt16 cmd, SInt16 param1, std::intptr_t param2) {
        SndCommand command{cmd, param1, param2};
        return SndDoImmediate(channel_, &command);
    }

    bool Busy() {
        SCStatus status;
        EXPECT_EQ(SndChannelStatus(channel_, sizeof status, &status), noErr);
        return status.scChannelBusy;
    }

    // Waits (real time) until every buffer's completion has come and the channel is quiet.
    bool WaitUntilPlayed(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (completions.load() < headers_.size() || Busy()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    void Close(bool quietNow = true) {
        EXPECT_EQ(SndDisposeChannel(channel_, quietNow), noErr);
        channel_ = nullptr;
    }

    SndChannelPtr Channel() const { return channel_; }
    std::size_t BufferCount() const { return headers_.size(); }

    std::atomic<std::size_t> completions{0};
    std::atomic<bool> allAtInterruptLevel{true};
    std::vector<SInt16> completedNumbers; // written on the executor only, read after it is idle

  private:
    static void Describe(const Format& format, CmpSoundHeader& header) {
        header.numChannels = format.channels;
        header.sampleRate = format.rate << 16;
        header.encode = cmpSH;
        header.format = format.format;
        header.compressionID = format.compressionID;
        header.packetSize = format.packetSize;
        header.sampleSize = format.sampleSize;
    }

    void ScheduleNext() {
        const std::size_t index = scheduled_++;
        if (index >= headers_.size()) return;
        EXPECT_EQ(Do(scheduledSoundCmd, 0, reinterpret_cast<std::intptr_t>(&headers_[index])), noErr);
    }

    static void Completed(SndChannelPtr, SndCommand* command) {
        auto* player = reinterpret_cast<ChainedPlayer*>(command->param2);
        if (!AtInterruptLevel()) player->allAtInterruptLevel = false;
        player->completedNumbers.push_back(command->param1);
        player->completions.fetch_add(1);
        player->ScheduleNext();
    }

    std::vector<unsigned char> bytes_;
    std::deque<ExtendedScheduledSoundHeader> headers_; // stable addresses
    CmpSoundHeader installed_;
    SndChannelPtr channel_ = nullptr;
    std::size_t scheduled_ = 0; // buffers scheduled: by Start (executor held), then by completions
};

} // namespace sound_signals
