// The streaming input as its output sees it: the five operations an output calls on
// its input, besides the handshake it inherits (TryToLockDependance, the lock and busy
// counters). The input itself (reading, buffers, transport) builds on this class.
//
// The output calls these with its input locked as its dependence, at interrupt time or
// on the caller's thread, so they must not allocate or block.
#pragma once

#include "audio_buffer.h"
#include "interruptable_handler.h"

class CSoundInputHandler : public CInterruptableHandler {
  public:
    // The next buffer to play, handed over (state 4); null when none is ready.
    virtual CAudioBuffer* GetPlayBuffer() = 0;
    // The output is done with the buffer it was handed: it becomes the last played one.
    virtual long DonePlayingBuffer() = 0;
    // The output asked for a buffer and got none: hand it the next one when it comes.
    virtual long SendOutputWaitingForBuffer() = 0;
    // Non-zero once the last chunk has been handed to the output.
    virtual short IsFinished() = 0;
    // The output has played everything: the input winds down.
    virtual long FinishPlay() = 0;
};
