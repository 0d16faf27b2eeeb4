// The streaming input's playing side: buffers for the output, finishing and closing.
#include "sound_input_handler.h"

#include "audio_format.h"
#include "buffer_pool.h"
#include "sound_handler.h"
#include "sound_output_handler.h"

#include <algorithm>

namespace {

// Hands filled buffers to the output, takes them back once played, and winds the input down. A
// buffer moves from fFilledBuffers to fBufferPlaying in GetPlayBuffer, then to fLastPlayedBuffer
// in DonePlayingBuffer, and a play buffer is later recycled for another read or given back.
// fPlayPosition is an offset in the source, like fSourceOffset, and moves along with the format's
// play cursor. FinishPlay either keeps the stream ready for another start or ends in Close, which
// settles the outstanding read and closes the output before it releases buffers.
bool Holds(const CAudioBuffer* buffer, unsigned long position) {
    return position >= buffer->fSourceOffset && position < buffer->fSourceOffset + buffer->fDataLength;
}

} // namespace

// ---- What the output calls ----

void CSoundInputHandler::RecycleLastPlayed() {
    CAudioBuffer* buffer = fLastPlayedBuffer;
    fLastPlayedBuffer = nullptr;
    // A buffer that is not a play buffer is only let go of here; it joins neither the pool nor
    // fEmptyBuffers.
    if (!IsPlayBuffer(buffer)) return;
    // Once reading is finished nothing would fill the buffer again, so it can go back. Otherwise
    // it becomes empty and a read is scheduled at once.
    if (fReadingFinished && fReleasePlayedBuffers) {
        GiveBack(buffer);
    } else {
        buffer->fState = kBufferEmpty;
        fEmptyBuffers.Append(buffer);
        SheduleNextReadBuffer();
    }
}

CAudioBuffer* CSoundInputHandler::GetPlayBuffer() {
    fWholeLoopHandedOut = 0;
    if (fPlayingFinished || fFormat == nullptr) return nullptr;
    if (fHoldOutput) {
        // While the hold lasts, the output gets nothing until no empty buffer is left or reading
        // has finished.
        if (!fEmptyBuffers.IsEmpty() && !fReadingFinished) return nullptr;
        fHoldOutput = 0;
    }
    unsigned long offset = 0, length = 0;
    short last = 0;
    if (fFormat->GetAudioChunkInfo(kPlayCursor, fPlayPosition, offset, length, last) != 0) return nullptr;
    if (fPlayPosition < offset) fPlayPosition = offset;

    CAudioBuffer* buffer = nullptr;
    // Tested before recycling, which would mark the buffer empty and offer it to the next read.
    if (fLastPlayedBuffer != nullptr && Holds(fLastPlayedBuffer, fPlayPosition)) {
        buffer = fLastPlayedBuffer; // it holds the next chunk too: played again from there
        fLastPlayedBuffer = nullptr;
    } else {
        RecycleLastPlayed();
        buffer = fFilledBuffers.first;
        // Null here means that no data is ready yet, not that the sound is over; fPlayingFinished
        // marks the end. A buffer still being read keeps its place at the head of the list.
        if (buffer == nullptr || buffer->fState == kBufferBeingRead) return nullptr;
        fFilledBuffers.Remove(buffer);
    }
    if (!Holds(buffer, fPlayPosition)) {
        // A buffer from elsewhere in the stream: play it from its own start.
        fPlayPosition = buffer->fSourceOffset;
        fFormat->MoveToChunkInfo(kPlayCursor, fPlayPosition);
        // Without a chunk at that position, the whole buffer is treated as one chunk.
        if (fFormat->GetAudioChunkInfo(kPlayCursor, fPlayPosition, offset, length, last) != 0) {
            offset = fPlayPosition;
            length = buffer->fDataLength;
        }
    }
    const unsigned long bufferEnd = buffer->fSourceOffset + buffer->fDataLength;
    // Plays to the end of the chunk or of the buffer, whichever comes first. With a buffer
    // covering 1000 to 5000, a chunk from 3000 to 7000 and position 3000, end is 5000, fPlayOffset
    // 2000 and fPlayLength 2000; the next call goes on from 5000.
    const unsigned long end = std::min(offset + length, bufferEnd);
    buffer->fPlayOffset = fPlayPosition - buffer->fSourceOffset;
    // The test keeps the unsigned subtraction from wrapping when end is not past the position.
    buffer->fPlayLength = end > fPlayPosition ? end - fPlayPosition : 0;
    buffer->fState = kBufferHandedToOutput;
    fBufferPlaying = buffer;
    const unsigned long playStart = fPlayPosition;
    fPlayPosition = end;
    // The last chunk counts as done only when this buffer reaches its end; a part that was cut off
    // is left for the next call.
    if (last && end >= offset + length) {
        if (!fChannel->fLooping.load()) {
            fPlayingFinished = 1;
        } else {
            fFormat->GoToBeginning(kPlayCursor);
            fPlayingFinished = 0;
            fPlayPosition = fStartOffset;
            // The sound is this one chunk, handed out whole: the next call answers it again
            // (the buffer stays the last played one and holds it).
            unsigned long firstOffset = 0, firstLength = 0;
            short firstLast = 0;
            fWholeLoopHandedOut = fFormat->GetAudioChunkInfo(kPlayCursor, fPlayPosition, firstOffset,
                                                             firstLength, firstLast) == 0 &&
                                  firstLast && firstOffset == playStart && firstOffset + firstLength == end;
        }
    }
    return buffer;
}

long CSoundInputHandler::DonePlayingBuffer() {
    CAudioBuffer* buffer = fBufferPlaying;
    if (buffer == nullptr) return 0;
    fBufferPlaying = nullptr;
    // The older buffer is recycled before its pointer is overwritten, or it would be lost to
    // further reads.
    if (fLastPlayedBuffer != nullptr && fLastPlayedBuffer != buffer) RecycleLastPlayed();
    buffer->fState = kBufferPlayed;
    fLastPlayedBuffer = buffer;
    return 0;
}

long CSoundInputHandler::SendOutputWaitingForBuffer() {
    // Only notes the request. HandBufferToWaitingOutput clears the flag and tells the output when
    // a buffer has arrived.
    fOutputWaiting = 1;
    return 0;
}

// ---- Finishing and closing ----

long CSoundInputHandler::FinishPlay() {
    fOutputWaiting = 0;
    const long state = fState;
    if (state >= kInputOpening) fDisabled = 1;
    // A stream still being opened, or waiting to close, is closed below even when played buffers
    // are to be kept.
    const bool opening =
        (state >= kInputOpening && state <= kInputReadingExtraHeader) || state == kInputWaitingToClose;
    const bool atInterrupt = AtInterruptTime();
    if (!atInterrupt) SettleOutstandingRead();
    // A buffer a read may still fill stays where it is until the read is settled.
    CAudioBuffer* reading = atInterrupt ? nullptr : fBufferBeingRead;
    for (CAudioBuffer** held : {&reading, &fBufferPlaying, &fLastPlayedBuffer}) {
        CAudioBuffer* buffer = *held;
        *held = nullptr;
        // The tests keep a buffer from going on the empty list twice, or going there once it is
        // free.
        if (IsPlayBuffer(buffer) && buffer->fState != kBufferFree && !fEmptyBuffers.Contains(buffer)) {
            buffer->fState = kBufferEmpty;
            fEmptyBuffers.Append(buffer);
        }
    }
    // The loop cleared only the local copy, so the member is cleared here.
    if (!atInterrupt) fBufferBeingRead = nullptr;
    if (state < kInputOpened) return opening ? Close() : 0;
    if (!opening && !fReleasePlayedBuffers) {
        fState = kInputReady;
        while (CAudioBuffer* buffer = fFilledBuffers.PopFirst()) {
            // A buffer that is not a play buffer just leaves the list. The header buffer is still
            // held by fHeaderBuffer, and GoToBeginning can queue it again once this list is empty.
            if (!IsPlayBuffer(buffer)) continue;
            buffer->fState = kBufferEmpty;
            fEmptyBuffers.Append(buffer);
        }
        return 0;
    }
    return Close();
}

long CSoundInputHandler::Close() {
    if (AtInterruptTime()) return AddTo_IdleQueue();
    // Has to come before ReleaseAllBuffers, or the read could still write into a buffer that was
    // given back.
    SettleOutstandingRead();
    if (fOutput != nullptr) {
        OutputHold hold;
        HoldOutput(hold);
        fOutput->GentleClose();
        // The output shares the input's format object, so its pointer is cleared before the delete
        // below.
        fOutput->fFormat = nullptr;
        ReleaseOutput(hold);
    }
    delete fFormat;
    fFormat = nullptr;
    fStreamReadySent = 0;
    fStreamOpenFlag = 0;
    ReleaseAllBuffers();
    fState = kInputClosed;
    return 0;
}

void CSoundInputHandler::StopReadingBuffers() {
    // Neither waits for the read nor cancels it, so the read must be settled before this call.
    CAudioBuffer* buffer = fBufferBeingRead;
    fBufferBeingRead = nullptr;
    if (IsPlayBuffer(buffer) && !fEmptyBuffers.Contains(buffer)) {
        buffer->fState = kBufferEmpty;
        fEmptyBuffers.Append(buffer);
    }
}

void CSoundInputHandler::ReleaseAllBuffers() {
    CBufferPool::WaitToClaim();
    const auto release = [](CAudioBuffer* buffer) {
        // The same buffer can turn up twice, as the header buffer does when it is also on
        // fFilledBuffers. A buffer already marked free is skipped.
        if (buffer != nullptr && buffer->fState != kBufferFree) CBufferPool::ReleaseBuffer(buffer, 0, 1);
    };
    while (CAudioBuffer* buffer = fFilledBuffers.PopFirst())
        release(buffer);
    while (CAudioBuffer* buffer = fEmptyBuffers.PopFirst())
        release(buffer);
    // A buffer the output still sounds while it closes gently is the output's to give back.
    const bool outputHasIt = fOutput != nullptr && fOutput->fBufferPlaying == fBufferPlaying;
    if (!outputHasIt) release(fBufferPlaying);
    release(fBufferBeingRead);
    release(fLastPlayedBuffer);
    release(fHeaderBuffer);
    fBufferPlaying = fBufferBeingRead = fLastPlayedBuffer = fHeaderBuffer = nullptr;
    fAllocationPending = 0;
    fMaximumBufferMemory = fCurrentBufferMemory = 0;
    fBuffersHeld = 0;
    CBufferPool::ReleaseClaim();
}
