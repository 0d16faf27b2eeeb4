// The streaming input: streams one sound from its source into play buffers and hands
// them to its output.
//
// An input opens its source (the subclasses of sound_input_sources.h), reads a header
// buffer, lets a movie made from the header's bytes analyse the audio format, borrows play
// buffers from the pool, schedules reads chunk by chunk (at most one outstanding), and
// gives filled buffers to its output when the output asks. It is a state machine driven
// from three sides: the channel's UserSends_ calls (caller's thread, input and output
// held), read completions (DoInterruptTask, at interrupt time or from a queue drain), and
// deferred work on the idle queue (DoIdleTask). Whatever needs memory, the Movie Toolbox,
// the clock or closing the source waits for idle time when it comes up at interrupt time.
//
// Stream positions are source positions: the sound's first byte is at the start offset (0
// for a file, the item's offset in an archive). Every input owns one output, made when
// the input is attached and deleted with it.
//
// The output reaches its input only through GetPlayBuffer, DonePlayingBuffer,
// SendOutputWaitingForBuffer, IsFinished and FinishPlay, with the input held as its
// dependence, at interrupt time or on the caller's thread: these never allocate or block.
#pragma once

#include "audio_buffer.h"
#include "buffer_list.h"
#include "interruptable_handler.h"

#include <platcore/os.h>
#include <toolbox/gworld.h>
#include <toolbox/movies.h>

#include <atomic>

class CAudioFormat;
class CSoundHandler;
class CSoundOutputHandler;

// Where an input is; Info request 18 names each (input_info.cpp).
enum SoundInputStateT : long {
    kInputClosed = 0,
    kInputOpening = 1,
    kInputWaitingForSize = 2,
    kInputSizeKnown = 3,
    kInputOpened = 4,
    kInputPreparingHeader = 5,
    kInputReadingHeader = 6,
    kInputHeaderRead = 7,
    kInputAnalyzing = 8,
    kInputReadingExtraHeader = 9,
    kInputExtraHeaderRead = 10, // named, never entered
    kInputReady = 11,
    kInputWaitingForBuffer = 12,
    kInputReading = 13,
    kInputReadingFinished = 14,
    kInputWaitingToClose = 15
};

// Longest text Info writes, the NUL not counted: callers pass 1024 bytes.
inline constexpr unsigned long kInfoTextLimit = 1023;

class CSoundInputHandler : public CInterruptableHandler {
  public:
    CSoundInputHandler() = default;
    explicit CSoundInputHandler(CSoundHandler* channel) : fChannel(channel) {}
    ~CSoundInputHandler() override;

    // ---- The handler ----
    long GetError() override; // the input's error, else its output's
    short MyDependanceMustBeLocked(short) override { return 1; }
    void UnlockMyDependance(short) override {}
    long DoInterruptTask() override; // a read completed
    long DoIdleTask() override;

    // ---- Source operations (subclasses) ----
    // Copies the URL and keeps the values; makes the output. -108 without memory.
    virtual long AttachURL(const char* url, long option, unsigned long bufferSize, long bufferCount,
                           unsigned long firstBufferSize, unsigned long atLeastSeconds, long hints,
                           short openWhenPushed, short releasePlayedBuffers, short fillAll, long schedule,
                           GrafPtr port);
    virtual short FillAllBuffersBeforeStart() { return fFillAllBuffersBeforeStart; }
    // Opens the source and goes on with the header; the base only clears the disabled flag.
    virtual long UserSends_Open();
    virtual long RetreiveFileSize() { return OpenHeader(); }
    // A movie from the header's bytes (caller's thread); null when none can be made.
    virtual Movie GetMovie();
    // Starts a read of length bytes at source position + bufferOffset into the buffer
    // from its bufferOffset'th byte on; the completion calls DoInterrupt(1).
    virtual long ReadBuffer(CAudioBuffer* buffer, unsigned long position, unsigned long bufferOffset,
                            unsigned long length) = 0;
    virtual long FinishPlay();
    virtual long Close();
    // On the caller's thread, before buffers are given back: makes sure no read still
    // writes into one (a file input waits for its read, a URL input cancels it).
    virtual void SettleOutstandingRead() {}

    // ---- What the output calls ----
    virtual CAudioBuffer* GetPlayBuffer();
    virtual long DonePlayingBuffer();
    virtual long SendOutputWaitingForBuffer();
    virtual short IsFinished() { return fPlayingFinished; }
    // The part of the buffer GetPlayBuffer last answered is the whole sound, looping: the
    // next GetPlayBuffer answers that same part again.
    bool HandedOutWholeLoop() const { return fWholeLoopHandedOut != 0; }

    // ---- What the channel calls (input and output held) ----
    long UserSends_Start();
    long UserSends_Stop();
    long UserSends_Pause(short pause);
    long UserSends_RunTo(long time, long scale);
    long UserSends_GoTo(long time, long scale);
    long UserSends_GoBy(long delta, long scale);
    long UserSends_Close();
    long UserSends_UpdateStreaminValues(long option, unsigned long bufferSize, long bufferCount,
                                        unsigned long firstBufferSize, unsigned long atLeastSeconds);
    long UserSends_UpdateRate();
    long UserSends_UpdateVolume();
    long UserSends_UpdateLooping();
    double UserSends_GetDuration(unsigned long scale);
    double UserSends_GetTime(unsigned long scale);
    long DoClockIdleTime();
    // Info requests 14 to 30 (see Mavo_Info); type 0 short, 1 long, 3 text.
    long Info(long request, long& type, short& shortValue, long& longValue, char* text);
    // 1 when url equals the input's URL byte for byte.
    short IsURLEqual(const char* url) const;
    // Whether the output is playing (its states 6 and 8).
    bool OutputPlaying() const;

    // ---- Fields (see the header comment; sizes and positions in bytes) ----
    OS_Handle fURLHandle = nullptr;    // the URL's locked copy
    const char* fURL = "";             // NUL-terminated; "" for an archive item
    CSoundHandler* fChannel = nullptr; // the owning channel
    long fStreamOption = 0;
    unsigned long fBufferSize = 0; // requested play-buffer size
    long fBufferCount = 0;         // requested number of play buffers
    long fBuffersHeld = 0;         // play buffers the input holds
    unsigned long fAtLeastSeconds = 0;
    short fOpenWhenPushed = 0, fReleasePlayedBuffers = 0, fFillAllBuffersBeforeStart = 0;
    long fAudioFormatHints = 0, fScheduleOption = 0; // stored, never read
    GrafPtr fPort = nullptr;                         // current while the movie is built
    CAudioFormat* fFormat = nullptr;                 // null before analysis
    unsigned long fStreamSize = 0;
    short fWholeStreamInHeader = 0;
    unsigned long fMaximumBufferMemory = 0;
    unsigned long fCurrentBufferMemory = 0;
    short fAllocationPending = 0;
    unsigned long fFirstBufferSize = 0; // bytes of the header read
    CSoundOutputHandler* fOutput = nullptr;
    CAudioBuffer* fHeaderBuffer = nullptr;
    BufferList fEmptyBuffers;  // ready to be read into
    BufferList fFilledBuffers; // read, waiting to be played, oldest first
    CAudioBuffer* fBufferBeingRead = nullptr;
    CAudioBuffer* fBufferPlaying = nullptr;
    CAudioBuffer* fLastPlayedBuffer = nullptr;
    unsigned long fReadPosition = 0;
    std::atomic<long> fState{kInputClosed}; // SoundInputStateT
    short fStartRequested = 0;
    short fPaused = 0; // paused before the output played
    unsigned long fStartOffset = 0;
    short fReadingFinished = 0;
    short fPlayingFinished = 0;
    unsigned long fPlayPosition = 0;
    short fOutputWaiting = 0;
    short fHoldOutput = 0; // nothing for the output until every buffer is filled
    short fPreloading = 0;
    short fRewindPending = 0;
    short fRemovalMark = 0;                    // set by the channel
    CSoundInputHandler* fNextBuried = nullptr; // removed, waiting for the outermost call to end
    short fStreamReadySent = 0;                // for this opening
    short fStreamOpenFlag = 0;                 // the format was analysed; the channel reports and clears it
    short fEndLimitSet = 0;
    long fEndTime = 0, fEndScale = 0;
    short fStartTimeSet = 0;
    long fStartTime = 0, fStartScale = 0;
    short fStartDeferred = 0;      // StartStreaming came up at interrupt time
    short fHandOverPending = 0;    // a buffer for a waiting output, which was busy at interrupt time
    short fWholeLoopHandedOut = 0; // see HandedOutWholeLoop; set by GetPlayBuffer

  protected:
    long OpenHeader();
    long AnalyzeAudioFormat();
    long AllocateBuffers();
    long SheduleNextReadBuffer();
    long StartStreaming();
    void GoToBeginning();
    void ReleaseAllBuffers();
    void StopReadingBuffers();
    // The buffer the output finished with goes back to the empty buffers or the pool.
    void RecycleLastPlayed();
    // Hands a filled buffer to an output that waits for one.
    void HandBufferToWaitingOutput();
    // Reports a non-zero code and keeps it as the error when there is none; answers it.
    long Failed(long error);
    // The buffer was read into the input, not the header.
    bool IsPlayBuffer(const CAudioBuffer* buffer) const {
        return buffer != nullptr && buffer != fHeaderBuffer;
    }
    // Gives a play buffer back to the pool (or keeps it as empty when the pool is busy at
    // interrupt time).
    void GiveBack(CAudioBuffer* buffer);

    // Holds the output for work that may reach it (see StartStreaming): on the caller's
    // thread only when nobody holds it already; at interrupt time only when free. Answers
    // whether the work may go on; Release gives back what Hold took.
    struct OutputHold {
        CSoundOutputHandler* output = nullptr;
        bool atInterrupt = false;
    };
    bool HoldOutput(OutputHold& hold);
    static void ReleaseOutput(OutputHold& hold);
};

// Compares two byte strings: the first differing byte decides (unsigned, 1 or -1); with
// an equal common part, equal lengths (as 16-bit values) give 0, else the longer gives 1
// or -1 when its next byte is not NUL, else 0.
short CompareExact(const char* a, const char* b, long lengthA, long lengthB);
