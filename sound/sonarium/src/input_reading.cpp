// The streaming input's reading side: the header, the format analysis, play buffers,
// scheduling reads, starting the stream, read completions and deferred work.
#include "sound_input_handler.h"

#include "buffer_pool.h"
#include "quicktime_format.h"
#include "result_codes.h"
#include "sound_handler.h"
#include "sound_output_handler.h"

#include <algorithm>
#include <thread>

namespace {

// A buffer from the pool; on the caller's thread a busy pool is waited for (only
// interrupt-time code holds it, briefly). Null with kEngineNoMemory in *failure when the
// memory cannot be had; null with 0 at interrupt time when nothing free fits.
CAudioBuffer* BorrowBuffer(long type, unsigned long size, bool atInterrupt, long& failure) {
    failure = 0;
    for (;;) {
        BufferShortfall why = BufferShortfall::none;
        CAudioBuffer* buffer = CBufferPool::GetBuffer(type, size, atInterrupt ? 1 : 0, &why);
        // At interrupt time there is one attempt only. Null then leaves failure at 0, which the
        // callers take as the sign to try again at idle time.
        if (buffer != nullptr || atInterrupt) return buffer;
        if (why == BufferShortfall::noMemory) {
            failure = kEngineNoMemory;
            return nullptr;
        }
        std::this_thread::yield(); // poolBusy
    }
}

} // namespace

// ---- Header and analysis ----

long CSoundInputHandler::OpenHeader() {
    // A call in a later state is passed on to AnalyzeAudioFormat, which passes it on to
    // StartStreaming in turn, so it resumes at the step the stream has reached.
    // kInputPreparingHeader is let through because a failed attempt at interrupt time is repeated
    // from there.
    if (fState != kInputOpened && fState != kInputPreparingHeader) return AnalyzeAudioFormat();
    fState = kInputPreparingHeader;
    fStreamReadySent = 0;
    fStreamOpenFlag = 0;
    fWholeStreamInHeader = 0;

    unsigned long readLength = fStreamSize;
    unsigned long size = fStreamSize;
    long type = kHeaderAudioBuffer;
    if (fStreamOption == kStreamWhole) {
        type = kWholeStreamAudioBuffer;
        // With the whole stream in the header buffer, AllocateBuffers borrows no play buffers and
        // SheduleNextReadBuffer issues no further reads.
        fWholeStreamInHeader = 1;
    } else if (std::uint64_t{fFirstBufferSize} + kExtraHeaderBytes < fStreamSize) {
        // Reads only the first part, but asks for kExtraHeaderBytes more room so that the analysis
        // can have further header bytes read into the same buffer. The sum in the test is made in
        // 64 bits, so it cannot wrap.
        readLength = fFirstBufferSize;
        size = fFirstBufferSize + kExtraHeaderBytes;
    } else {
        fWholeStreamInHeader = 1;
    }
    long failure = 0;
    // An empty stream still asks for one byte.
    CAudioBuffer* buffer = BorrowBuffer(type, std::max(size, 1ul), AtInterruptTime(), failure);
    if (buffer == nullptr) {
        if (failure != 0) return Failed(failure);
        return AddTo_IdleQueue(); // tried again at idle time
    }
    // The pool may answer with a larger buffer than asked for. If 40000 bytes were wanted, 65536
    // came and the stream has 60000, all 60000 are read at once.
    if (buffer->fSize >= fStreamSize) {
        fWholeStreamInHeader = 1;
        readLength = fStreamSize;
    }
    fHeaderBuffer = buffer;
    // Set before the read is issued, because DoInterruptTask chooses the next step by this state
    // when the read completes.
    fState = kInputReadingHeader;
    fMaximumBufferMemory = fCurrentBufferMemory = readLength;
    fReadPosition = fStartOffset;
    return Failed(ReadBuffer(buffer, fStartOffset, 0, readLength));
}

long CSoundInputHandler::AnalyzeAudioFormat() {
    if (fState != kInputHeaderRead && fState != kInputAnalyzing) return StartStreaming();
    // Set before deferring, so that DoIdleTask comes back to this method.
    fState = kInputAnalyzing;
    if (AtInterruptTime()) return AddTo_IdleQueue(); // the Movie Toolbox waits for idle time

    Movie movie = GetMovie();
    Track track = movie != nullptr ? GetMovieIndTrackType(movie, 1, SoundMediaType,
                                                          movieTrackMediaType | movieTrackEnabledOnly)
                                   : nullptr;
    long result = 0;
    unsigned long extra = 0;
    if (track == nullptr) {
        // No movie at all and a movie without an enabled sound track both end in this error.
        result = Mavo_ErrNoSoundTrack;
    } else {
        auto* format = new CQuickTimeFormat;
        if (format == nullptr) {
            result = kEngineNoMemory;
        } else {
            result = format->DoAnalyzeMovieTrack(movie, track, fStreamOption, fReadPosition - fStartOffset,
                                                 fStreamSize, fHeaderBuffer->fSize, fBufferSize, extra);
            if (result == 0) {
                // The input owns the format and Close deletes it; the output only borrows the
                // pointer. After a failed analysis the object is deleted and fFormat is not set,
                // which the test below relies on.
                fFormat = format;
                if (fOutput != nullptr) fOutput->fFormat = format;
            } else {
                delete format;
            }
        }
    }
    Failed(result);
    if (fFormat != nullptr) {
        fStreamOpenFlag = 1;
        fChannel->SendStreamOpenEvent();
        fFormat->fStartOffset = fStartOffset;
        if (extra != 0) {
            fState = kInputReadingExtraHeader;
            fCurrentBufferMemory += extra;
            fMaximumBufferMemory = std::max(fMaximumBufferMemory, fCurrentBufferMemory);
            // The third argument is the place in the buffer: with fStartOffset 100 and
            // fReadPosition 4196, the extra bytes go in at 4096. StartStreaming follows when they
            // have arrived.
            result = Failed(ReadBuffer(fHeaderBuffer, fStartOffset, fReadPosition - fStartOffset, extra));
        } else {
            // StartStreaming does nothing below kInputReady, so the state is raised first.
            fState = kInputReady;
            result = StartStreaming();
        }
    }
    // Both outcomes of the analysis come down to here, so the movie is disposed of once.
    DisposeMovie(movie);
    return result;
}

// ---- Play buffers and reads ----

long CSoundInputHandler::AllocateBuffers() {
    if (fWholeStreamInHeader || fFormat == nullptr) return 0;
    const unsigned long size = std::max(fFormat->GetBestBufferSize(static_cast<long>(fBufferSize)), 1ul);
    // The memory to reach, with the first buffer included. For a first buffer of 32768, keeping 10
    // seconds at 16000 bytes a second gives 192768, and 4 buffers of 16384 give 98304. The work is
    // done in 64 bits, and a negative count is taken as 0.
    const std::uint64_t target =
        fFirstBufferSize +
        (fStreamOption == kStreamKeepSeconds
             ? std::uint64_t{fAtLeastSeconds} * static_cast<std::uint64_t>(fFormat->fBytesPerSecond)
             : static_cast<std::uint64_t>(std::max(fBufferCount, 0L)) * size);
    const bool atInterrupt = AtInterruptTime();
    long result = 0;
    // Goes on until there are two play buffers, even if the target is met sooner.
    // fCurrentBufferMemory already counts the header's bytes.
    while (!(fBuffersHeld >= 2 && fCurrentBufferMemory >= target)) {
        CAudioBuffer* buffer = BorrowBuffer(kPlayAudioBuffer, size, atInterrupt, result);
        if (buffer == nullptr) {
            if (atInterrupt) {
                // Not a failure: the result stays 0 and DoIdleTask calls this method again.
                // Buffers borrowed so far are kept and counted, so the loop resumes where it
                // stopped.
                fAllocationPending = 1;
                AddTo_IdleQueue();
            }
            break;
        }
        buffer->fState = kBufferEmpty;
        fCurrentBufferMemory += buffer->fSize;
        ++fBuffersHeld;
        fEmptyBuffers.Append(buffer);
        // The buffers could now hold the whole stream, so more would be of no use, even when fewer
        // than two are held.
        if (fCurrentBufferMemory >= fStreamSize) break;
    }
    fMaximumBufferMemory = std::max(fMaximumBufferMemory, fCurrentBufferMemory);
    return Failed(result);
}

// Raises streamReady once per opening; preloading, if any, is over.
static void ReadyOnce(CSoundInputHandler& input) {
    input.fPreloading = 0;
    input.fState = kInputReady;
    if (!input.fStreamReadySent) {
        // Set before the event goes out, so a call made from within the event would not send it
        // again.
        input.fStreamReadySent = 1;
        input.fChannel->SendStreamReadyEvent();
    }
}

long CSoundInputHandler::SheduleNextReadBuffer() {
    long result = 0;
    if (fWholeStreamInHeader) {
        fReadingFinished = 1;
        // Setting the state here skips the stream-done event below; DoInterruptTask sent it when
        // the header arrived.
        fState = kInputReadingFinished;
    }
    if (fReadingFinished) {
        // The state still differs on the first pass after the last read, so the event goes out
        // once.
        if (fState != kInputReadingFinished) {
            fChannel->SendStreamDoneEvent();
            fState = kInputReadingFinished;
        }
        if (fPreloading || !fStreamReadySent) {
            ReadyOnce(*this);
            // ReadyOnce leaves the state at kInputReady, so the finished state is put back.
            fState = kInputReadingFinished;
        }
        // Only tries for the pool, because this can run at interrupt time. If the pool is busy,
        // the empty buffers stay on the list and a later call can release them.
        if (fReleasePlayedBuffers && CBufferPool::TryToClaim()) {
            while (CAudioBuffer* buffer = fEmptyBuffers.PopFirst()) {
                fCurrentBufferMemory -= buffer->fSize;
                --fBuffersHeld;
                CBufferPool::ReleaseBuffer(buffer, 0, 1);
            }
            CBufferPool::ReleaseClaim();
        }
    } else if (fBufferBeingRead != nullptr) {
        // one read at a time
    } else if (!fEmptyBuffers.IsEmpty() && fFormat != nullptr) {
        unsigned long offset = 0, length = 0;
        short last = 0;
        // A non-zero answer means that there is no chunk left to read.
        if (fFormat->GetAudioChunkInfo(kReadCursor, fReadPosition, offset, length, last) != 0) {
            fState = kInputReadingFinished;
            fReadingFinished = 1;
            fChannel->SendStreamDoneEvent();
        } else {
            CAudioBuffer* buffer = fEmptyBuffers.PopFirst();
            fState = kInputReading;
            // Reads from the current position to the chunk's end: with a chunk at 4096 of length
            // 8192 and position 6000, that is 12288 - 6000 = 6288 bytes.
            result = ReadBuffer(buffer, fReadPosition, 0, offset + length - fReadPosition);
            if (last) {
                if (fPreloading || !fStreamReadySent) ReadyOnce(*this);
                // The last read has only been issued. fReadingFinished keeps further reads from
                // starting, and the completion's call to this method sends the stream-done event.
                // When looping, fRewindPending makes the completion go back to the start instead.
                if (!fChannel->fLooping.load())
                    fReadingFinished = 1;
                else
                    fRewindPending = 1;
            }
        }
    } else if (fPreloading || !fStreamReadySent) {
        // No empty buffer is left, so preloading has filled all it can.
        ReadyOnce(*this);
    } else {
        // All buffers are full. RecycleLastPlayed calls this method again when one has been
        // played.
        fState = kInputWaitingForBuffer;
    }
    // The last empty buffer leaves the list when its read is issued, so the hold can end before
    // that data has arrived.
    if (fEmptyBuffers.IsEmpty() || fReadingFinished) fHoldOutput = 0;
    return Failed(result);
}

// ---- Starting ----

void CSoundInputHandler::GoToBeginning() {
    // With filled buffers still queued, the positions stay as they are and play goes on from them.
    if (!fFilledBuffers.IsEmpty() || fFormat == nullptr || fHeaderBuffer == nullptr) return;
    const unsigned long headerEnd = fHeaderBuffer->fSourceOffset + fHeaderBuffer->fDataLength;
    bool headerFirst = true;
    if (!fStartTimeSet) {
        fPlayPosition = fReadPosition = fStartOffset;
        fFormat->GoToBeginning(kPlayCursor);
        fFormat->GoToBeginning(kReadCursor);
    } else {
        const unsigned long position = fFormat->GetFileOffset_Begin(fStartTime, fStartScale);
        fFormat->MoveToChunkInfo(kPlayCursor, position);
        fFormat->MoveToChunkInfo(kReadCursor, position);
        unsigned long offset = position, length = 0;
        short last = 0;
        fFormat->GetAudioChunkInfo(kReadCursor, position, offset, length, last);
        // Play starts at the beginning of the chunk that holds the start time, not in the middle
        // of it.
        fReadPosition = fPlayPosition = offset;
        // The header buffer serves only when the whole chunk lies in it. With a header from 0 to
        // 32768 and a chunk from 30000 to 34000 it does not, and the chunk is read again from
        // 30000.
        headerFirst = offset >= fHeaderBuffer->fSourceOffset && offset + length <= headerEnd;
    }
    if (headerFirst) {
        fHeaderBuffer->fState = kBufferFilled;
        fFilledBuffers.Append(fHeaderBuffer);
    }
    fAllocationPending = 0;
    unsigned long offset = 0, length = 0;
    short last = 0;
    fReadingFinished = fPlayingFinished =
        fFormat->GetAudioChunkInfo(kReadCursor, fReadPosition, offset, length, last);
    if (fReadingFinished) FinishPlay();
    if (headerFirst) {
        // The header's bytes need no second read, so reading goes on behind them. A non-zero
        // answer means that no chunk follows.
        fReadingFinished = fFormat->MoveToChunkInfo(kReadCursor, headerEnd);
        fReadPosition = headerEnd;
    }
}

long CSoundInputHandler::StartStreaming() {
    if (fState < kInputReady) return 0;
    if (AtInterruptTime()) {
        // Allocation and the output's opening wait for idle time.
        fStartDeferred = 1;
        return AddTo_IdleQueue();
    }
    fState = kInputReady;
    const short fill = FillAllBuffersBeforeStart();
    // With fill set, buffers are read ahead even though nobody has asked for play yet.
    if (fStartRequested || fill) {
        fPreloading = 1;
        fRewindPending = 0;
        fState = kInputReading;
        fDisabled = 0;
        fOutputWaiting = 0;
        fHoldOutput = 0;
        // The order matters: GoToBeginning sets the read position and clears fAllocationPending,
        // AllocateBuffers then supplies empty buffers and may set that flag, and only then can the
        // first read be scheduled.
        GoToBeginning();
        if (const long result = AllocateBuffers(); result != 0) return result;
        if (const long result = SheduleNextReadBuffer(); result != 0) return result;
    }
    // Without fill, the stream is ready as soon as reading can begin. With fill, ReadyOnce sends
    // the event when preloading is over.
    if (!fill && !fStreamReadySent) {
        fStreamReadySent = 1;
        fChannel->SendStreamReadyEvent();
    }
    // While the input is paused or has no output, the request stays set for a later call.
    if (fStartRequested && !fPaused && fOutput != nullptr) {
        fStartRequested = 0;
        // The output is opened now, but GetPlayBuffer answers null to it until the remaining empty
        // buffers are used.
        fHoldOutput = fill && !fEmptyBuffers.IsEmpty() && !fReadingFinished ? 1 : 0;
        fPreloading = 0;
        OutputHold hold;
        HoldOutput(hold);
        if (fStartTimeSet) {
            fOutput->SetStartOffset(fStartTime, static_cast<unsigned long>(fStartScale));
            // The start time serves for one start only, whereas the end limit stays set for later
            // ones.
            fStartTimeSet = 0;
        }
        if (fEndLimitSet) fOutput->SetEndLimit(fEndTime, static_cast<unsigned long>(fEndScale));
        const long result = fOutput->Open(this);
        ReleaseOutput(hold);
        return result;
    }
    return 0;
}

// ---- Completions and deferred work ----

void CSoundInputHandler::HandBufferToWaitingOutput() {
    if (!fOutputWaiting || fOutput == nullptr || GetError() != 0) return;
    OutputHold hold;
    if (!HoldOutput(hold)) {
        fHandOverPending = 1; // the output is busy: hand over at idle time
        AddTo_IdleQueue();
        return;
    }
    fHandOverPending = 0;
    // Cleared before the output is told, so that a new request it makes during the call is not
    // lost.
    fOutputWaiting = 0;
    fOutput->InputHandlerSendsGotNewBuffer();
    ReleaseOutput(hold);
}

long CSoundInputHandler::DoInterruptTask() {
    // Null when the handler was woken for something other than a finished read.
    CAudioBuffer* arrived = fBufferBeingRead;
    if (arrived != nullptr) {
        arrived->fState = kBufferFilled;
        // Below kInputReady this is the header buffer. It stays off the filled list until
        // GoToBeginning puts it there.
        if (fState < kInputReady) {
            if (fWholeStreamInHeader) fChannel->SendStreamDoneEvent();
        } else {
            fFilledBuffers.Append(arrived);
        }
        // Cleared before the next step, because SheduleNextReadBuffer issues nothing while a read
        // is noted here.
        fBufferBeingRead = nullptr;
        // A loop goes back only now, after the last chunk has joined the filled list, so the
        // stream's beginning is queued behind its end. The header buffer still holds that
        // beginning, so it is queued again without a read and reading resumes after it.
        if (fRewindPending && fFormat != nullptr && fHeaderBuffer != nullptr) {
            fFormat->GoToBeginning(kReadCursor);
            fRewindPending = 0;
            if (!fFilledBuffers.Contains(fHeaderBuffer) && fHeaderBuffer->fState != kBufferHandedToOutput) {
                fHeaderBuffer->fState = kBufferFilled;
                fFilledBuffers.Append(fHeaderBuffer);
            }
            const unsigned long headerEnd = fHeaderBuffer->fSourceOffset + fHeaderBuffer->fDataLength;
            fReadingFinished = fFormat->MoveToChunkInfo(kReadCursor, headerEnd);
            fReadPosition = headerEnd;
        }
    }
    long result = 0;
    switch (fState) {
    case kInputOpening:
        // Each step moves the state on before it calls the next method, because those methods
        // check the state to decide whether it is their turn.
        fState = kInputOpened;
        result = OpenHeader();
        break;
    case kInputWaitingForSize:
        fState = kInputSizeKnown;
        result = RetreiveFileSize();
        break;
    case kInputReadingHeader:
        fState = kInputHeaderRead;
        result = AnalyzeAudioFormat();
        break;
    case kInputReadingExtraHeader:
        fState = kInputReady;
        result = StartStreaming();
        break;
    case kInputReady:
    case kInputReading:
        if (arrived != nullptr) result = SheduleNextReadBuffer();
        break;
    default:
        break;
    }
    // Comes last, when the arrived buffer is on the filled list and the next read has been
    // scheduled.
    if (arrived != nullptr || fHandOverPending) HandBufferToWaitingOutput();
    return Failed(result);
}

long CSoundInputHandler::DoIdleTask() {
    OutputHold hold;
    HoldOutput(hold);
    long result = 0;
    if (fError.load() == 0) {
        // Goes before a pending allocation, because StartStreaming allocates buffers and schedules
        // a read itself when a start is due.
        if (fStartDeferred) {
            fStartDeferred = 0;
            result = StartStreaming();
        } else if (fAllocationPending) {
            fAllocationPending = 0;
            result = AllocateBuffers();
            // New buffers are only put on the empty list, so a read has to be scheduled for them.
            if (result == 0) result = SheduleNextReadBuffer();
        } else {
            // Repeats the step that was put off, as the state tells. In states such as
            // kInputReading there is nothing to do here, since the read's completion carries the
            // work on.
            switch (fState) {
            case kInputOpened:
            case kInputPreparingHeader:
                result = OpenHeader();
                break;
            case kInputHeaderRead:
            case kInputAnalyzing:
                result = AnalyzeAudioFormat();
                break;
            case kInputWaitingForBuffer:
                result = SheduleNextReadBuffer();
                break;
            case kInputWaitingToClose:
                result = Close();
                break;
            default:
                break;
            }
        }
        if (fHandOverPending) HandBufferToWaitingOutput();
    }
    // Reached after an error too, so the hold taken at the top is given back on every path.
    ReleaseOutput(hold);
    return Failed(result);
}
