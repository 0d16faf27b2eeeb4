// An input for the output's tests: the chunks of an analysed sound file served as play
// buffers, in stream order, looping when the channel loops. The test decides how many
// buffers are ready, so that it can make the output run dry; a buffer made ready for an
// output that waits is handed over the way the streaming input does it.
#pragma once

#include "audio_buffer.h"
#include "buffer_pool.h"
#include "movie_support.h"
#include "quicktime_format.h"
#include "sound_handler.h"
#include "sound_input_handler.h"
#include "sound_output_handler.h"

#include <toolbox/interrupt_executor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TestInput : public CSoundInputHandler {
  public:
    // Analyses the first 32768 bytes of the file at path (with the extra header bytes the
    // analysis asks for) and cuts the whole file into buffers along the chunk table: the
    // first holds the file from its start and plays from the audio's first byte.
    TestInput(const std::string& path, CSoundHandler* channel, Mavo_StreamOption option = 0,
              unsigned long bufferSize = 65536)
        : CSoundInputHandler(channel) {
        std::ifstream file(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        EXPECT_FALSE(bytes_.empty()) << path;
        const unsigned long header = std::min<unsigned long>(32768, bytes_.size());
        format_ = new CQuickTimeFormat;
        Movie movie = movie_support::MovieFromBytes({bytes_.data(), header});
        EXPECT_NE(movie, nullptr) << path;
        Track track =
            GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType | movieTrackEnabledOnly);
        unsigned long extra = 0;
        EXPECT_EQ(format_->DoAnalyzeMovieTrack(movie, track, option, header, bytes_.size(), header + 10240,
                                               bufferSize, extra),
                  0);
        DisposeMovie(movie);
        for (long index = 0; index < format_->fChunkCount; ++index) {
            const AudioChunkRecord& chunk = format_->fChunkTable[index];
            const unsigned long from = index == 0 ? 0 : chunk.offset;
            const unsigned long to = chunk.offset + chunk.length;
            CAudioBuffer* buffer =
                CBufferPool::GetBuffer(index == 0 ? kHeaderAudioBuffer : kPlayAudioBuffer, to - from, 0);
            std::copy(bytes_.begin() + from, bytes_.begin() + to, buffer->fData);
            buffer->fSourceOffset = from;
            buffer->fDataLength = to - from;
            buffer->fPlayOffset = chunk.offset - from;
            buffer->fPlayLength = chunk.length;
            buffer->fState = kBufferFilled;
            buffers_.push_back(buffer);
        }
    }

    ~TestInput() override {
        for (CAudioBuffer* buffer : buffers_)
            CBufferPool::ReleaseBuffer(buffer, 0, 0);
        delete format_;
    }

    CQuickTimeFormat* Format() const { return format_; }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    const std::vector<CAudioBuffer*>& Buffers() const { return buffers_; }

    // ---- The handler ----
    short MyDependanceMustBeLocked(short) override { return 1; }
    void UnlockMyDependance(short) override {}
    // A read completion (see MakeReadyAtInterrupt): buffers become ready, and one goes to
    // an output that waits, the interrupt claim handed over to it meanwhile.
    long DoInterruptTask() override {
        ready_ = readyAtInterrupt_ == LONG_MAX ? LONG_MAX : ready_ + readyAtInterrupt_;
        readyAtInterrupt_ = 0;
        if (outputWaiting_ && waitingOutput_ != nullptr) {
            outputWaiting_ = false;
            fBusy.fetch_sub(1);
            waitingOutput_->fBusy.fetch_add(1);
            waitingOutput_->InputHandlerSendsGotNewBuffer();
            waitingOutput_->fBusy.fetch_sub(1);
            fBusy.fetch_add(1);
        }
        return 0;
    }
    long DoIdleTask() override { return 0; }
    // Every buffer is made in memory up front: nothing is ever read.
    long ReadBuffer(CAudioBuffer*, unsigned long, unsigned long, unsigned long) override { return 0; }

    // ---- What the output calls ----
    CAudioBuffer* GetPlayBuffer() override {
        if (finished_ || handedOut >= ready_) return nullptr;
        CAudioBuffer* buffer = buffers_[next_];
        buffer->fState = kBufferHandedToOutput;
        playing_ = buffer;
        ++handedOut;
        // A looping sound of one chunk: the same buffer comes next, as the real input says.
        fWholeLoopHandedOut = fChannel->fLooping.load() && buffers_.size() == 1 ? 1 : 0;
        if (++next_ == buffers_.size()) {
            next_ = 0;
            if (!fChannel->fLooping.load()) finished_ = true;
        }
        return buffer;
    }
    long DonePlayingBuffer() override {
        if (playing_ != nullptr) playing_->fState = kBufferPlayed;
        playing_ = nullptr;
        ++donePlaying;
        return 0;
    }
    long SendOutputWaitingForBuffer() override {
        outputWaiting_ = true;
        return 0;
    }
    short IsFinished() override { return finished_ ? 1 : 0; }
    long FinishPlay() override {
        ++finishPlays;
        return 0;
    }

    // ---- The test's controls (caller's thread) ----

    // From now on hands out nothing until MakeReady.
    void HoldBack() {
        LockAtIdle();
        ready_ = handedOut;
        UnlockAtIdle();
    }

    // Lets count more buffers be handed out (LONG_MAX: all); hands one to an output that waits.
    void MakeReady(long count, CSoundOutputHandler& output) {
        LockAtIdle();
        ready_ = count == LONG_MAX ? LONG_MAX : ready_ + count;
        if (outputWaiting_) {
            outputWaiting_ = false;
            output.LockAtIdle();
            output.InputHandlerSendsGotNewBuffer();
            output.UnlockAtIdle();
        }
        UnlockAtIdle();
    }

    // Like MakeReady, but from a read completion on the interrupt executor, as the
    // streaming input's reads come in; returns once it has run.
    void MakeReadyAtInterrupt(long count, CSoundOutputHandler& output) {
        readyAtInterrupt_ = count;
        waitingOutput_ = &output;
        PostInterruptRoutine([](std::intptr_t input, std::intptr_t,
                                std::intptr_t) { reinterpret_cast<TestInput*>(input)->DoInterrupt(1); },
                             reinterpret_cast<std::intptr_t>(this), 0, 0);
        WaitForInterruptExecutorIdle();
    }

    // Counts of the output's calls (read by the test after the executor is idle).
    long handedOut = 0, donePlaying = 0, finishPlays = 0;

  private:
    std::vector<unsigned char> bytes_;
    CQuickTimeFormat* format_ = nullptr;
    std::vector<CAudioBuffer*> buffers_;
    std::size_t next_ = 0;  // index of the next buffer to hand out
    long ready_ = LONG_MAX; // buffers that may be handed out in all
    bool finished_ = false; // the last chunk has been handed out (not looping)
    bool outputWaiting_ = false;
    CAudioBuffer* playing_ = nullptr;
    long readyAtInterrupt_ = 0;                    // buffers the next completion makes ready
    CSoundOutputHandler* waitingOutput_ = nullptr; // where that completion hands a buffer
};
