// The sound channel behind a Mavo_SoundChannel id: a current input and a queue of further
// inputs, the streaming values, open options, callbacks, context, rate, volume and
// looping flag that new and current inputs use; it turns the events its inputs and
// outputs raise into callbacks at idle time and recovers from input errors.
//
// Events are raised at interrupt time (a completion on the executor) as well as on the
// caller's thread, so the flags and counts are atomic; the idle pass reads and clears
// them. Everything else is touched on the caller's thread only. Before the channel calls
// into an input or its output it holds both (LockAtIdle), so interrupt-time work on them
// is finished or deferred to the queues.
//
// Callbacks may call the engine again (callers nest). fDepth counts the interface calls
// in progress on the channel; inputs removed while a call is nested leave the channel at
// once but are deleted, and the channel itself when deleted then, when the outermost call
// returns (EndCall), so that no walk of an outer call meets freed memory.
#pragma once

#include "engine_object.h"

#include <sonarium/mavo.h>

#include <atomic>

class CSoundInputHandler;
struct GrafPort;

class CSoundHandler : public EngineObject {
  public:
    CSoundHandler() = default;
    ~CSoundHandler(); // removes every input

    // ---- Event operations of inputs and outputs; each answers 0 ----
    long SendBegunEvent();
    long SendStreamUnderflowEvent();
    long SendLoopedEvent();
    long SendFinishedEvent();
    long SendStreamDoneEvent();
    long SendStreamOpenEvent();
    long SendStreamReadyEvent();
    long SendFadeBegunEvent();
    long SendFadeFinishedEvent();
    // Zeroes every pending event (the total underflow count stays).
    void ClearEventFlags();

    // The play rate, 1.0 normal; and as 16.16 (rate × 65536, truncated).
    float GetRate() const { return fRate.load(); }
    long GetRateFixed() const { return static_cast<long>(GetRate() * 65536.0f); }

    // ---- Channel operations (caller's thread) ----
    long AddURL(const char* url, short isLocalFile, long schedule, GrafPort* port);
    long AddMediaDB(long refNum, long offset, long length, long schedule);
    long SetStreamingValues(long option, unsigned long bufferSize, long bufferCount,
                            unsigned long firstBufferSize, unsigned long atLeastSeconds);
    long Start();
    long Stop();
    long RunTo(long time, long scale);
    long GoTo(long time, long scale);
    long GoBy(long delta, long scale);
    long Pause(short pause);
    long MixingOrFade(); // Mavo_Mixing and Mavo_FadeTo: an idle pass, nothing else
    long SetRate(float rate);
    long SetVolume(short left, short right);
    long GetVolume(short& left, short& right);
    long SetLooping(short looping);
    double GetDuration(unsigned long scale);
    double GetTime(unsigned long scale);
    // Requests 10 and up (the interface answers 0 to 9); type as Mavo_InfoValueType.
    long Info(long request, long& type, short& shortValue, long& longValue, char* text);
    long RemoveURL(long option, const char* url);
    // Promotes the first queued input when there is no current one; opens a closed
    // current input when open is set.
    long TryToOpenNextInput(bool open = true);
    long TryToPlayNextSound();
    long DoIdle();
    long DoErrorRecovering();

    // ---- Nesting ----
    void BeginCall() { ++fDepth; }
    // Ends a call; answers true when the channel was deleted and is gone now.
    bool EndCall();
    // Mavo_DeleteSoundChannel: at once when no call is in progress, else when the
    // outermost one ends; true when the channel is gone now.
    bool DeleteOrDefer();

    // ---- Fields: see Mavo_ and the channel record ----
    std::atomic<short> fLooping{0};
    CSoundInputHandler* fCurrentInput = nullptr;
    CSoundInputHandler* fQueue = nullptr; // oldest first, chained through the list links
    long fStreamOption = 0;
    unsigned long fBufferSize = 65536;
    long fBufferCount = 3;
    unsigned long fFirstBufferSize = 32768;
    unsigned long fAtLeastSeconds = 0;
    long fAudioFormatHints = 0;
    short fOpenWhenPushed = 0;
    short fReleasePlayedBuffers = 1;
    short fFillAllBuffersBeforeStart = 0;
    void* fContext = nullptr;
    Mavo_BegunProc fBegunProc = nullptr;
    std::atomic<short> fBegunFlag{0};
    Mavo_StreamOpenProc fStreamOpenProc = nullptr;
    std::atomic<short> fStreamOpenFlag{0};
    short fPlayThroughQueue = 0;
    Mavo_UnderflowProc fUnderflowProc = nullptr;
    std::atomic<long> fUnderflowCount{0};      // underflows not yet reported
    std::atomic<long> fTotalUnderflowCount{0}; // underflows since the channel was made
    Mavo_LoopedProc fLoopedProc = nullptr;
    std::atomic<short> fLoopedFlag{0};
    Mavo_FinishedProc fFinishedProc = nullptr;
    std::atomic<short> fFinishedFlag{0};
    Mavo_ErrorProc fErrorProc = nullptr;
    Mavo_StreamReadyProc fStreamReadyProc = nullptr;
    std::atomic<short> fStreamReadyFlag{0};
    Mavo_StreamDoneProc fStreamDoneProc = nullptr;
    std::atomic<short> fStreamDoneFlag{0};
    Mavo_TimeClockProc fTimeClockProc = nullptr; // never called
    Mavo_FadeBegunProc fFadeBegunProc = nullptr;
    std::atomic<long> fFadeCount{0}; // fades begun and not finished
    std::atomic<short> fFadeBegunReported{0};
    Mavo_FadeFinishedProc fFadeFinishedProc = nullptr;
    std::atomic<short> fFadeFinishedFlag{0};
    std::atomic<float> fRate{1.0f};
    std::atomic<short> fLeftVolume{0x100}; // 8.8, 0x100 unity
    std::atomic<short> fRightVolume{0x100};

    long fDepth = 0;                       // interface calls in progress on the channel
    short fDeletePending = 0;              // deleted inside a call: goes when the outermost ends
    CSoundInputHandler* fBuried = nullptr; // removed inside a nested call (chained by fNextBuried)

  private:
    // Makes, attaches and queues an input (AddURL, AddMediaDB); attach does the attaching.
    template <class Input, class Attach> long AddInput(Attach&& attach);
    // Holds an input and its output for a call into them; Release lets go.
    static void Hold(CSoundInputHandler* input);
    static void Release(CSoundInputHandler* input);
    // Stops and closes an input (stop only when it is current) and marks it.
    static void CloseAndMark(CSoundInputHandler* input, bool stop);
    // Deletes the marked inputs and promotes the first queued one (RemoveURL's end).
    void DeleteMarkedInputs();
    // Takes an input out of the channel and deletes it, or keeps it aside (fBuried) while
    // an outer call may still hold it; DeleteBuried deletes those.
    void Bury(CSoundInputHandler* input);
    void DeleteBuried();
    // A queued input's successor.
    static CSoundInputHandler* NextQueued(CSoundInputHandler* input);
    // Whether callbacks may still run (the caller has not deleted the channel).
    bool Live() const { return !fDeletePending; }
};
