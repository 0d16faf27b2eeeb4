// The sound output: opening, transport, completions and the play clock.
#include "sound_output_handler.h"

#include "audio_buffer.h"
#include "audio_format.h"
#include "buffer_pool.h"
#include "result_codes.h"
#include "sound_handler.h"
#include "sound_input_handler.h"

#include <algorithm>

namespace {

// Every output's channel calls this at interrupt time when a scheduled buffer is done;
// the output rides in the header's second callback parameter.
void mySndCallBackProc(SndChannelPtr, SndCommand* command) {
    reinterpret_cast<CSoundOutputHandler*>(command->param2)->DoInterrupt(1);
}

// The process-wide callback routine, made once.
SndCallBackUPP SoundCallBack() {
    static const SndCallBackUPP callBack = NewSndCallBackUPP(&mySndCallBackProc);
    return callBack;
}

} // namespace

CSoundOutputHandler::CSoundOutputHandler(CSoundHandler* channel) : fChannel(channel) {
    OS_Timer_Allocate(&fPlayClock);
}

CSoundOutputHandler::~CSoundOutputHandler() {
    Stop();
    Close();
    if (fPlayClock != nullptr) OS_Timer_Free(fPlayClock);
}

// ---- Helpers ----

long CSoundOutputHandler::Failed(long error) {
    if (error != 0) {
        OS_Debug_ReportError(error);
        NoteError(error);
    }
    return error;
}

long CSoundOutputHandler::Command(UInt16 cmd, std::intptr_t param2) {
    if (!fSoundChannelOpen) return 0;
    const SndCommand command{cmd, 0, param2};
    return Failed(SndDoImmediate(&fSoundChannel, &command));
}

UInt32 CSoundOutputHandler::EncodedVolume() const {
    // A negative side (the caller may ask for one) is silence; it never borrows from the
    // other side's half.
    const auto side = [](short volume) { return static_cast<UInt32>(std::max<short>(volume, 0)); };
    return (side(fChannel->fRightVolume.load()) << 16) | side(fChannel->fLeftVolume.load());
}

bool CSoundOutputHandler::InPlayedPart(const CAudioBuffer* buffer, unsigned long position) {
    if (buffer == nullptr || buffer->fPlayLength == 0) return false;
    const unsigned long first = buffer->fSourceOffset + buffer->fPlayOffset;
    return position >= first && position <= first + buffer->fPlayLength - 1;
}

// ---- Dependence ----

short CSoundOutputHandler::MyDependanceMustBeLocked(short atInterrupt) {
    CSoundInputHandler* input = fInput;
    if (input == nullptr) return 1;
    if (!input->TryToLockDependance(atInterrupt)) return 0;
    (atInterrupt ? fLockedAtInterrupt : fLockedAtIdle) = input;
    return 1;
}

void CSoundOutputHandler::UnlockMyDependance(short atInterrupt) {
    CSoundInputHandler*& locked = atInterrupt ? fLockedAtInterrupt : fLockedAtIdle;
    if (locked == nullptr) return;
    if (atInterrupt)
        locked->fBusy.fetch_sub(1);
    else
        locked->UnlockAtIdle();
    locked = nullptr;
}

// ---- Opening ----

long CSoundOutputHandler::TryToOpenOSAudioOutput(CSoundInputHandler* input) {
    fInput = input;
    fDisabled = 0;
    if (fOpened) return 0;
    fState = kOutputOpening;
    if (AtInterruptTime()) return AddTo_IdleQueue();
    if (fFormat == nullptr) return Failed(kEngineBadArgument);

    fSoundChannel = SndChannel{};
    fSoundChannel.qLength = kOutputQueueLength;
    SndChannelPtr channel = &fSoundChannel;
    // No channel (no audio device) is no error: the sound plays silently by its clock.
    fSoundChannelOpen = SndNewChannel(&channel, sampledSynth, 0, SoundCallBack()) == noErr ? 1 : 0;
    if (fSoundChannelOpen) {
        if (const long result = fFormat->InitSoundChannel(this, &fSoundChannel, &fSoundHeader, fInput);
            result != 0) {
            // The channel is given back: nothing else would close an output never opened.
            SndDisposeChannel(&fSoundChannel, true);
            fSoundChannelOpen = 0;
            return Failed(result);
        }
    }
    OS_Timer_SetDuration(fPlayClock, fFormat->fDurationTime);
    OS_Timer_SetAsTimeValue(fPlayClock, 1000, fFormat->OffsetToTime(fStartOffset, 1000));
    fOpened = 1;
    fState = kOutputOpened;
    return 0;
}

long CSoundOutputHandler::Open(CSoundInputHandler* input) {
    fDisabled = 0;
    fInput = input; // also when already open: a gentle close may have let go of it
    // Starting moves the clock: at interrupt time the whole opening waits for idle time.
    if (AtInterruptTime()) {
        fState = kOutputOpenDeferred;
        return AddTo_IdleQueue();
    }
    if (fState < 4) {
        if (const long result = TryToOpenOSAudioOutput(input); result != 0) return result;
        if (!fOpened) {
            fState = kOutputOpenDeferred;
            return 0;
        }
    }
    return Start();
}

// ---- Transport ----

void CSoundOutputHandler::RestartChannel() {
    Command(flushCmd, 0);
    Command(quietCmd, 0);
    Command(rateMultiplierCmd, fChannel->GetRateFixed());
    Command(flushCmd, 0);
    Command(volumeCmd, EncodedVolume());
}

void CSoundOutputHandler::ForgetClockActions() {
    fPendingClockAction = kClockNoAction;
    fPendingRewind = 0;
    fLastClockAction = kClockNoAction;
}

long CSoundOutputHandler::Start() {
    fState = kOutputStarted;
    fFirstBuffer = 1;
    fPaused = 0;
    RestartChannel();
    ForgetClockActions();
    if (!fStartOffsetSet) OS_Timer_GoTo(fPlayClock, 0);
    fLastClockAction = kClockHold; // the clock starts with the first sound
    return StartPlaying(true);
}

long CSoundOutputHandler::StartPlaying(bool raiseUnderflow) {
    if (fInput == nullptr) return 0;
    CAudioBuffer* buffer = fInput->GetPlayBuffer();
    if (buffer != nullptr) return PlayBuffer(buffer);
    fInput->SendOutputWaitingForBuffer();
    if (!fFirstBuffer && raiseUnderflow) fChannel->SendStreamUnderflowEvent();
    RequestClockAction(kClockHold);
    return 0;
}

long CSoundOutputHandler::PlayBuffer(CAudioBuffer* buffer) {
    // The clock starts with the first sound (not while paused: the resume runs it).
    if (fLastClockAction == kClockHold && !fPaused) RequestClockAction(kClockRun);
    if (fFirstBuffer) {
        fFirstBuffer = 0;
        fLastSourceOffset = 0;
        fBuffersPlayed = 0;
        fChannel->SendBegunEvent();
    }
    if (fBuffersPlayed > 0 && buffer->fSourceOffset <= fLastSourceOffset) {
        // The stream went back to its start.
        fChannel->SendLoopedEvent();
        RequestClockAction(kClockRewind);
    }
    fLastSourceOffset = buffer->fSourceOffset;
    const bool limitHere = fEndLimitSet && InPlayedPart(buffer, fEndLimitOffset);
    fLimitInBuffer = limitHere ? 1 : 0;
    fLimitOffsetInBuffer = limitHere ? fEndLimitOffset : 0;
    unsigned long start = 0;
    if (fStartOffsetSet) {
        start = fStartOffset > buffer->fSourceOffset ? fStartOffset : 0;
        fStartOffsetSet = 0;
    }
    long result = 0;
    if (fSoundChannelOpen)
        result = fFormat->SetupPlayBuffer(buffer, &fSoundChannel, &fSoundHeader, fInput, start,
                                          fLimitOffsetInBuffer);
    // A short whole loop plays as many repetitions as fill the loop block; it went back to
    // its start within them.
    if (fSoundChannelOpen && result == 0 && start == 0 && !fLimitInBuffer && fInput->HandedOutWholeLoop() &&
        fFormat->RepeatPlayBytes(&fSoundHeader, fLoopBlock, kLoopBlockBytes) > 1)
        fChannel->SendLoopedEvent();
    fBufferPlaying = buffer;
    buffer->fState = kBufferHandedToOutput;
    fState = kOutputPlaying;
    if (result == 0) return Command(scheduledSoundCmd, reinterpret_cast<std::intptr_t>(&fSoundHeader));
    return Failed(result);
}

long CSoundOutputHandler::EndPlay() {
    fState = kOutputFinished;
    fInput->FinishPlay();
    fChannel->SendFinishedEvent();
    RequestClockAction(kClockStop);
    return 0;
}

long CSoundOutputHandler::DoInterruptTask() {
    fBuffersPlayed = fBuffersPlayed >= 65535 ? kBuffersPlayedWrap : fBuffersPlayed + 1;
    if (fInput == nullptr) return 0;
    CAudioBuffer* done = fBufferPlaying;
    if (!fLimitInBuffer) {
        fInput->DonePlayingBuffer();
        fBufferPlaying = nullptr;
        if (!fInput->IsFinished()) {
            fState = kOutputWaitingForBuffer;
            return StartPlaying(true);
        }
        return EndPlay();
    }
    const bool limitIsLastByte =
        done != nullptr &&
        fLimitOffsetInBuffer == done->fSourceOffset + done->fPlayOffset + done->fPlayLength - 1;
    if (fInput->IsFinished() && limitIsLastByte) {
        fInput->DonePlayingBuffer();
        fBufferPlaying = nullptr;
        return EndPlay();
    }
    if (done != nullptr) {
        fLimitReached = 1;
        fPaused = 1;
        RequestClockAction(kClockStopAtLimit);
        if (limitIsLastByte) {
            fInput->DonePlayingBuffer();
            fBufferPlaying = nullptr;
        }
    }
    return 0;
}

long CSoundOutputHandler::Stop() {
    if (!IsPlaying()) return 0;
    fDisabled = 1;
    Command(flushCmd, 0);
    Command(quietCmd, 0);
    if (fBufferPlaying != nullptr && fInput != nullptr) {
        fInput->DonePlayingBuffer();
        fBufferPlaying = nullptr;
    }
    OS_Timer_SetRate(fPlayClock, 0);
    fPaused = 0;
    fState = kOutputStarted;
    fLimitReached = 0;
    return 0;
}

bool CSoundOutputHandler::CanResumeSoftly() const {
    // Softly only when no limit stopped the scheduled buffer and a new end limit does not
    // fall inside it (else the sound is scheduled again so that the limit takes effect).
    if (fLimitInBuffer) return false;
    return !(fEndLimitSet && InPlayedPart(fBufferPlaying, fEndLimitOffset));
}

long CSoundOutputHandler::Pause(short pause) {
    pause = pause != 0 ? 1 : 0;
    if (!IsPlaying() || pause == fPaused) return 0;
    const float rate = fChannel->GetRate();
    if (pause) {
        if (!fLimitInBuffer) { // soft: the scheduled buffer stays where it is
            Command(getVolumeCmd, reinterpret_cast<std::intptr_t>(&fSavedVolume));
            Command(rateMultiplierCmd, 0);
            Command(volumeCmd, 0);
        } else { // hard
            Command(flushCmd, 0);
            Command(quietCmd, 0);
            Command(flushCmd, 0);
        }
        OS_Timer_SetRate(fPlayClock, 0);
        ForgetClockActions();
        fPaused = 1;
        return 0;
    }

    if (CanResumeSoftly()) {
        // The channel's present volume and rate: changes made during the pause apply now.
        Command(volumeCmd, EncodedVolume());
        Command(rateMultiplierCmd, fChannel->GetRateFixed());
        OS_Timer_SetRate(fPlayClock, rate);
        fPaused = 0;
        return 0;
    }

    // Hard: schedule again from the byte after the limit, or from the clock's time.
    if (fBufferPlaying != nullptr) {
        fStartOffsetSet = 1;
        fStartOffset = fLimitReached
                           ? fLimitOffsetInBuffer + 1
                           : fFormat->GetFileOffset_Begin(OS_Timer_GetAsTimeValue(fPlayClock, 1000), 1000);
        if (!(fLimitReached && !fEndLimitSet)) {
            OS_Timer_SetAsTimeValue(fPlayClock, 1000, fFormat->OffsetToTime(fStartOffset, 1000));
            if (!InPlayedPart(fBufferPlaying, fStartOffset)) {
                fStartOffsetSet = 0;
                if (fInput != nullptr) fInput->DonePlayingBuffer();
                fBufferPlaying = nullptr;
            }
        }
    }
    ForgetClockActions();
    fPaused = 0;
    fLimitReached = 0;
    RestartChannel();
    // The clock stands since the pause: it runs again with the next buffer played.
    fLastClockAction = kClockHold;
    if (fBufferPlaying != nullptr) {
        fBuffersPlayed = 0;
        return PlayBuffer(fBufferPlaying);
    }
    if (fInput != nullptr && fInput->IsFinished()) return EndPlay();
    return StartPlaying(true);
}

long CSoundOutputHandler::UpdateRate() {
    // Paused, the sound and the clock stand: the resume applies the rate.
    if (!IsPlaying() || fPaused) return 0;
    const long result = Command(rateMultiplierCmd, fChannel->GetRateFixed());
    OS_Timer_SetRate(fPlayClock, fChannel->GetRate());
    return result;
}

long CSoundOutputHandler::UpdateVolume() {
    if (!IsPlaying() || fPaused) return 0;
    return Command(volumeCmd, EncodedVolume());
}

// ---- Clock ----

double CSoundOutputHandler::GetTime(unsigned long scale) {
    return fPlayClock != nullptr ? OS_Timer_GetAsTimeValue(fPlayClock, static_cast<std::uint32_t>(scale))
                                 : 0.0;
}

long CSoundOutputHandler::SetStartOffset(double time, unsigned long scale) {
    if (fFormat == nullptr || scale == 0) return Failed(kEngineBadArgument);
    fStartOffsetSet = 1;
    fStartOffset = fFormat->GetFileOffset_Begin(time, scale);
    fClockPlaceMilliseconds = time * 1000 / static_cast<double>(scale);
    fClockPlacePending = 1;
    if (AtInterruptTime()) return AddTo_IdleQueue(); // the timer waits for idle time
    PlaceClockIfPending();
    return 0;
}

void CSoundOutputHandler::PlaceClockIfPending() {
    if (!fClockPlacePending) return;
    fClockPlacePending = 0;
    OS_Timer_SetDuration(fPlayClock, fFormat->fDurationTime);
    OS_Timer_SetAsTimeValue(fPlayClock, 1000, fClockPlaceMilliseconds);
}

short CSoundOutputHandler::SetEndLimit(double time, unsigned long scale) {
    if (fFormat == nullptr || scale == 0) return 0;
    // The clock is read on the caller's thread only; at interrupt time the limit is taken.
    if (IsPlaying() && !AtInterruptTime() &&
        time <= OS_Timer_GetAsTimeValue(fPlayClock, static_cast<std::uint32_t>(scale)))
        return 0;
    fEndLimitSet = 1;
    fEndLimitOffset = fFormat->GetFileOffset_End(time, scale);
    return 1;
}

void CSoundOutputHandler::RequestClockAction(long action) {
    if (action == kClockRewind && fPendingClockAction != kClockNoAction)
        fPendingRewind = 1; // a rewind goes with the action already asked for
    else
        fPendingClockAction = action;
    if (!AtInterruptTime() && fLock.load() > 0)
        RunClockAction();
    else
        AddTo_IdleQueue();
}

void CSoundOutputHandler::RunClockAction() {
    if (fPendingRewind) {
        OS_Timer_GoTo(fPlayClock, 0);
        fPendingRewind = 0;
        fLastClockAction = kClockRewind;
    }
    const long action = fPendingClockAction;
    if (action == kClockNoAction) return;
    switch (action) {
    case kClockStop:
    case kClockHold:
        OS_Timer_SetRate(fPlayClock, 0);
        break;
    case kClockStopAtLimit:
        OS_Timer_SetRate(fPlayClock, 0);
        // The input may have closed (and taken its format) while this action waited.
        if (fFormat != nullptr)
            OS_Timer_SetAsTimeValue(fPlayClock, 1000, fFormat->OffsetToTime(fLimitOffsetInBuffer, 1000));
        break;
    case kClockRewind:
        OS_Timer_GoTo(fPlayClock, 0);
        break;
    case kClockRun:
        OS_Timer_SetRate(fPlayClock, fChannel->GetRate());
        break;
    default:
        break;
    }
    fLastClockAction = action;
    fPendingClockAction = kClockNoAction;
}

long CSoundOutputHandler::DoClockCallBackIdleTime() {
    if (fSoundChannelOpen || fInput == nullptr) return 0;
    if (OS_Timer_Running(fPlayClock) && OS_Timer_Finished(fPlayClock)) {
        if (!fChannel->fLooping.load()) {
            OS_Timer_SetRate(fPlayClock, 0);
            fChannel->SendFinishedEvent();
        } else {
            fChannel->SendLoopedEvent();
            OS_Timer_GoTo(fPlayClock, 0);
        }
    }
    return 0;
}

// ---- Closing ----

long CSoundOutputHandler::GentleClose() {
    fInput = nullptr;
    if (fState < 4) return 0;
    fState = kOutputClosingGently;
    if (AtInterruptTime()) return AddTo_IdleQueue();
    if (StillSounding()) return 0; // the channel's idle pass asks again
    fState = kOutputClosing;
    return Close();
}

bool CSoundOutputHandler::StillSounding() {
    if (!fSoundChannelOpen) return false;
    SCStatus status;
    if (const OSErr result = SndChannelStatus(&fSoundChannel, kSoundStatusLength, &status); result != noErr) {
        Failed(result);
        return false;
    }
    return status.scChannelBusy;
}

long CSoundOutputHandler::Close() {
    if (AtInterruptTime()) return AddTo_IdleQueue();
    if (!fOpened) return 0;
    fDisabled = 1;
    Command(flushCmd, 0);
    Command(quietCmd, 0);
    if (fBufferPlaying != nullptr) {
        if (fInput != nullptr)
            fInput->DonePlayingBuffer();
        else if (fBufferPlaying->fState == kBufferHandedToOutput) // not taken back by the input already
            CBufferPool::ReleaseBuffer(fBufferPlaying, 0, 0);
        fBufferPlaying = nullptr;
    }
    if (fSoundChannelOpen) {
        if (const OSErr result = SndDisposeChannel(&fSoundChannel, true); result != noErr)
            return Failed(result);
        fSoundChannelOpen = 0;
    }
    fOpened = 0;
    fState = kOutputClosed;
    return 0;
}

// ---- Deferred work ----

long CSoundOutputHandler::DoIdleTask() {
    CSoundInputHandler* input = fInput;
    if (input != nullptr) input->LockAtIdle();
    PlaceClockIfPending();
    RunClockAction();
    long result = 0;
    if (GetError() == 0) {
        switch (fState) {
        case kOutputOpening:
            result = TryToOpenOSAudioOutput(fInput);
            break;
        case kOutputOpenDeferred:
            result = Open(fInput);
            break;
        case kOutputWaitingForBuffer:
            result = StartPlaying(false); // the dry spell was counted when it began
            break;
        case kOutputClosingGently:
            result = GentleClose();
            break;
        case kOutputFinished:
            fState = kOutputStarted;
            break;
        case kOutputClosing:
            result = Close();
            break;
        default:
            break;
        }
    }
    if (result != 0) Failed(result);
    if (input != nullptr) input->UnlockAtIdle();
    return result;
}
