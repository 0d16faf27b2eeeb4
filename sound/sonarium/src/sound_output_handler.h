// The output of one input: plays the input's buffers through a Sound Manager channel,
// one scheduled buffer at a time, and keeps the play clock (a Platcore timer) in step.
//
// Each scheduled buffer's completion comes back at interrupt time (on the interrupt
// executor) through mySndCallBackProc and DoInterrupt(1); DoInterruptTask then hands the
// buffer back and schedules the next one, still at interrupt time. Everything that may
// allocate or touch the timer (opening and closing the channel, clock actions, placing
// the clock) is done on the caller's thread: asked for at interrupt time, it waits on
// the idle queue for DoIdleTask. With no Sound Manager channel (no audio device) the
// output plays silently: the clock runs alone and its end stands for the sound's end.
//
// The output reaches its input only through GetPlayBuffer, DonePlayingBuffer,
// SendOutputWaitingForBuffer, IsFinished, FinishPlay and TryToLockDependance, and its
// channel through the rate, volumes, looping flag and Send...Event operations.
#pragma once

#include "interruptable_handler.h"

#include <platcore/os.h>
#include <toolbox/sound_manager.h>

#include <atomic>

class CAudioBuffer;
class CAudioFormat;
class CSoundHandler;
class CSoundInputHandler;

// Where an output is (states 6 and 8 count as playing).
enum SoundOutputStateT : long {
    kOutputClosed = 0,
    kOutputOpening = 1, // opening the system output
    kOutputOpened = 2,
    kOutputOpenDeferred = 3,     // opening waits for idle time
    kOutputStarted = 5,          // started, or stopped after playing
    kOutputPlaying = 6,          // a buffer is scheduled
    kOutputWaitingForBuffer = 7, // set before asking the input for the next buffer
    kOutputClosingGently = 8,    // the input is gone; the last buffer may still sound
    kOutputFinished = 9,
    kOutputClosing = 10
};

// What the play clock is told to do.
enum ClockActionT : long {
    kClockNoAction = 0,
    kClockStop = 1,
    kClockStopAtLimit = 4, // stop and stand at the end limit's time
    kClockRewind = 5,      // back to the start
    kClockHold = 6,        // stand still until a buffer plays
    kClockRun = 7          // run at the channel's rate
};

// Channel commands and the status call use this record size (an SCStatus).
inline constexpr SInt16 kSoundStatusLength = 24;
// Bytes of the block a short looping sound is repeated into, so that one scheduled
// buffer (one completion) covers many repetitions: about 23 ms of 16-bit stereo at
// 44.1 kHz, what a chunk of a long sound costs at least.
inline constexpr unsigned long kLoopBlockBytes = 4096;
// Commands the output's Sound Manager channel queues at most.
inline constexpr SInt16 kOutputQueueLength = 8;
// The buffers-played count continues at this after 65535, never at 0 or 1, so that a
// wrap never looks like a start.
inline constexpr long kBuffersPlayedWrap = 2;

class CSoundOutputHandler : public CInterruptableHandler {
  public:
    explicit CSoundOutputHandler(CSoundHandler* channel);
    ~CSoundOutputHandler() override;

    // The dependence is the input: locked before interrupt work, 1 without an input.
    short MyDependanceMustBeLocked(short atInterrupt) override;
    void UnlockMyDependance(short atInterrupt) override;
    // A scheduled buffer has completed.
    long DoInterruptTask() override;
    // Deferred work: a pending clock action, then by state.
    long DoIdleTask() override;

    // Opens the system output for input (once) and starts.
    long Open(CSoundInputHandler* input);
    long Start();
    // Only while playing: stops the sound and the clock.
    long Stop();
    // Only while playing: pauses (softly, or hard when the end limit lies in the scheduled
    // buffer) or resumes.
    long Pause(short pause);
    // Follow the channel's rate and volume while playing and not paused.
    long UpdateRate();
    long UpdateVolume();
    // The clock's time in scale units per second; 0.0 without a clock.
    double GetTime(unsigned long scale);
    // Play from time next (placing the clock there); 0.
    long SetStartOffset(double time, unsigned long scale);
    // Stop at time; 1 when taken, 0 when the clock has passed it already.
    short SetEndLimit(double time, unsigned long scale);
    void ClearEndLimit() { fEndLimitSet = 0; }
    // The input is gone: close once the last buffer has sounded.
    long GentleClose();
    // Whether the Sound Manager channel still holds samples to play (idle time only).
    bool StillSounding();
    long Close();
    // The input has a buffer for an output that waited for one (the dry spell it ends
    // was counted when it began).
    long InputHandlerSendsGotNewBuffer() { return StartPlaying(false); }
    // Silent play: the clock's end is the sound's end (finished, or looped).
    long DoClockCallBackIdleTime();

    bool IsPlaying() const { return fState == kOutputPlaying || fState == kOutputClosingGently; }
    long State() const { return fState; }
    // The volume word of the channel's volumes: each side in its own 16 bits, left low.
    UInt32 EncodedVolume() const;

    ExtendedScheduledSoundHeader fSoundHeader; // filled by the format, one buffer at a time
    SndChannel fSoundChannel;                  // the Sound Manager channel, queue length 8
    CAudioFormat* fFormat = nullptr;           // set by the input once its format is analysed
    CSoundHandler* fChannel;                   // the owning channel
    CSoundInputHandler* fInput = nullptr;      // the dependence; null after a gentle close
    std::atomic<long> fState{kOutputClosed};   // SoundOutputStateT
    long fSavedVolume = 0;                     // the volume read back at a soft pause
    CAudioBuffer* fBufferPlaying = nullptr;    // the buffer scheduled on the channel
    unsigned long fLastSourceOffset = 0;       // source offset of the previous scheduled buffer
    long fBuffersPlayed = 0;                   // completions since the start (wraps to 2)
    unsigned long fEndLimitOffset = 0;         // the end limit: last byte of its packet
    unsigned long fLimitOffsetInBuffer = 0;    // the limit when inside the scheduled buffer, else 0
    unsigned long fStartOffset = 0;            // stream position to start from
    long fLastClockAction = kClockNoAction;    // ClockActionT last carried out
    long fPendingClockAction = kClockNoAction; // ClockActionT asked for and not yet carried out
    short fPendingRewind = 0;                  // a rewind asked for beside the pending action
    short fPaused = 0;
    short fOpened = 0;       // the system output has been opened
    short fFirstBuffer = 0;  // the next scheduled buffer is the first after a start
    short fLimitReached = 0; // the end limit stopped the sound
    short fEndLimitSet = 0;
    short fLimitInBuffer = 0; // the end limit lies in the scheduled buffer
    short fStartOffsetSet = 0;
    short fSoundChannelOpen = 0;        // SndNewChannel succeeded; 0 means silent play
    short fClockPlacePending = 0;       // SetStartOffset at interrupt time: place the clock at idle
    double fClockPlaceMilliseconds = 0; // where, in milliseconds
    OS_Timer fPlayClock = nullptr;
    // A whole sound shorter than half the block, looping, is scheduled as the copies of it
    // that fill the block: without them every repetition of a sound of a few frames took
    // its own completion, thousands a second. Written only while nothing is scheduled
    // from it (by PlayBuffer, from the completion of the block before).
    unsigned char fLoopBlock[kLoopBlockBytes] = {};

  private:
    long TryToOpenOSAudioOutput(CSoundInputHandler* input);
    // Asks the input for the next buffer; raiseUnderflow is false when an idle-time retry
    // asks again for the same dry spell.
    long StartPlaying(bool raiseUnderflow);
    long PlayBuffer(CAudioBuffer* buffer);
    // The input has played everything: finished, and the clock stops.
    long EndPlay();
    // Empties the channel and gives it the channel's rate and volume again.
    void RestartChannel();
    // No clock action is pending or was carried out last.
    void ForgetClockActions();
    // Carries out a clock action now when the caller holds the output at idle time,
    // else leaves it to DoIdleTask.
    void RequestClockAction(long action);
    void RunClockAction();
    void PlaceClockIfPending();
    // A command on the Sound Manager channel while it is open; failures are reported and kept.
    long Command(UInt16 cmd, std::intptr_t param2);
    // Reports a failure and keeps it as the output's error; answers it.
    long Failed(long error);
    // Whether position lies in the part of buffer that plays.
    static bool InPlayedPart(const CAudioBuffer* buffer, unsigned long position);
    // Whether a resume can go on from where the sound stands (see Pause).
    bool CanResumeSoftly() const;

    CSoundInputHandler* fLockedAtInterrupt = nullptr; // the input MyDependanceMustBeLocked took
    CSoundInputHandler* fLockedAtIdle = nullptr;
};
