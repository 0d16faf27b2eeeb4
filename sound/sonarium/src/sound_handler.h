// The sound channel behind a Mavo_SoundChannel handle: the part its inputs and outputs
// use. The channel keeps the rate, volume and looping flag that new and current inputs
// play with, and collects the events they raise until its idle pass turns them into
// callbacks on the caller's thread.
//
// Events are raised at interrupt time (a completion on the executor) as well as on the
// caller's thread, so the flags and counts are atomic; the idle pass reads and clears
// them. The rate and volumes are set by the caller and read by outputs at either time.
#pragma once

#include "engine_object.h"

#include <atomic>

class CSoundHandler : public EngineObject {
  public:
    // Event operations of inputs and outputs; each answers 0.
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

    std::atomic<short> fLooping{0};         // the looping flag inputs play with
    std::atomic<float> fRate{1.0f};         // play rate, 1.0 normal
    std::atomic<short> fLeftVolume{0x100};  // 8.8, 0x100 unity
    std::atomic<short> fRightVolume{0x100}; // 8.8, 0x100 unity

    // Pending events, raised by inputs and outputs and cleared by the idle pass.
    std::atomic<short> fBegunFlag{0};
    std::atomic<short> fStreamOpenFlag{0};
    std::atomic<long> fUnderflowCount{0};      // underflows not yet reported
    std::atomic<long> fTotalUnderflowCount{0}; // underflows since the channel was made
    std::atomic<short> fLoopedFlag{0};
    std::atomic<short> fFinishedFlag{0};
    std::atomic<short> fStreamReadyFlag{0};
    std::atomic<short> fStreamDoneFlag{0};
    std::atomic<long> fFadeCount{0}; // fades begun and not finished
    std::atomic<short> fFadeBegunReported{0};
    std::atomic<short> fFadeFinishedFlag{0};
};
