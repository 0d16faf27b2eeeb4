// The sound channel: its event operations, pushes, values and transport.
#include "sound_handler.h"

#include "file_input_handler.h"
#include "handler_queue.h"
#include "result_codes.h"
#include "sound_output_handler.h"
#include "web_input_handler.h"

// ---- Events ----

long CSoundHandler::SendBegunEvent() {
    fBegunFlag = 1;
    return 0;
}

long CSoundHandler::SendStreamUnderflowEvent() {
    fUnderflowCount.fetch_add(1);
    fTotalUnderflowCount.fetch_add(1);
    return 0;
}

long CSoundHandler::SendLoopedEvent() {
    fLoopedFlag = 1;
    return 0;
}

long CSoundHandler::SendFinishedEvent() {
    fFinishedFlag = 1;
    return 0;
}

long CSoundHandler::SendStreamDoneEvent() {
    fStreamDoneFlag = 1;
    return 0;
}

long CSoundHandler::SendStreamOpenEvent() {
    fStreamOpenFlag = 1;
    return 0;
}

long CSoundHandler::SendStreamReadyEvent() {
    fStreamReadyFlag = 1;
    return 0;
}

long CSoundHandler::SendFadeBegunEvent() {
    fFadeCount.fetch_add(1);
    return 0;
}

long CSoundHandler::SendFadeFinishedEvent() {
    fFadeFinishedFlag = 1;
    fFadeCount.fetch_sub(1);
    return 0;
}

void CSoundHandler::ClearEventFlags() {
    fBegunFlag = 0;
    fUnderflowCount = 0;
    fLoopedFlag = 0;
    fFinishedFlag = 0;
    fStreamOpenFlag = 0;
    fStreamReadyFlag = 0;
    fStreamDoneFlag = 0;
    fFadeCount = 0;
    fFadeBegunReported = 0;
    fFadeFinishedFlag = 0;
}

// ---- Holding inputs ----

void CSoundHandler::Hold(CSoundInputHandler* input) {
    input->LockAtIdle();
    if (input->fOutput != nullptr) input->fOutput->LockAtIdle();
}

void CSoundHandler::Release(CSoundInputHandler* input) {
    if (input->fOutput != nullptr) input->fOutput->UnlockAtIdle();
    input->UnlockAtIdle();
}

// ---- Pushes ----

template <class Input, class Attach> long CSoundHandler::AddInput(Attach&& attach) {
    if (const long recovered = DoErrorRecovering(); recovered != 0) {
        OS_Debug_ReportError(recovered);
        return recovered;
    }
    auto* input = new Input(this);
    if (input == nullptr) return kEngineNoMemory;
    if (const long result = attach(*input); result != 0) {
        OS_Debug_ReportError(result);
        delete input;
        // Only memory runs out here: the caller hears of it instead of a silent no-op.
        return result == kEngineNoMemory ? result : DoErrorRecovering();
    }
    if (fQueue == nullptr)
        fQueue = input;
    else
        fQueue->Add(input);
    if (fOpenWhenPushed)
        if (const long result = TryToOpenNextInput(); result != 0) OS_Debug_ReportError(result);
    return DoErrorRecovering();
}

long CSoundHandler::AddURL(const char* url, short isLocalFile, long schedule, GrafPort* port) {
    const auto attach = [&](CSoundInputHandler& input) {
        return input.AttachURL(url, fStreamOption, fBufferSize, fBufferCount, fFirstBufferSize,
                               fAtLeastSeconds, fAudioFormatHints, fOpenWhenPushed, fReleasePlayedBuffers,
                               fFillAllBuffersBeforeStart, schedule, port);
    };
    if (isLocalFile) return AddInput<CSoundFileInputHandler>(attach);
    return AddInput<CSoundWebInputHandler>(attach);
}

long CSoundHandler::AddMediaDB(long refNum, long offset, long length, long schedule) {
    return AddInput<CSoundMediaDBInputHandler>([&](CSoundMediaDBInputHandler& input) {
        return input.AttachMediaDB(refNum, offset, length, fStreamOption, fBufferSize, fBufferCount,
                                   fFirstBufferSize, fAtLeastSeconds, fAudioFormatHints, fOpenWhenPushed,
                                   fReleasePlayedBuffers, fFillAllBuffersBeforeStart, schedule);
    });
}

CSoundInputHandler* CSoundHandler::NextQueued(CSoundInputHandler* input) {
    return static_cast<CSoundInputHandler*>(input->next);
}

// ---- Values ----

long CSoundHandler::SetStreamingValues(long option, unsigned long bufferSize, long bufferCount,
                                       unsigned long firstBufferSize, unsigned long atLeastSeconds) {
    fStreamOption = option;
    fBufferSize = bufferSize;
    fBufferCount = bufferCount;
    fFirstBufferSize = firstBufferSize;
    fAtLeastSeconds = atLeastSeconds;
    const auto update = [&](CSoundInputHandler* input) {
        Hold(input);
        input->UserSends_UpdateStreaminValues(option, bufferSize, bufferCount, firstBufferSize,
                                              atLeastSeconds);
        Release(input);
    };
    if (fCurrentInput != nullptr) update(fCurrentInput);
    for (CSoundInputHandler* input = fQueue; input != nullptr; input = NextQueued(input))
        update(input);
    return 0;
}

long CSoundHandler::SetRate(float rate) {
    const long recovered = DoErrorRecovering();
    fRate = rate;
    if (CSoundInputHandler* input = fCurrentInput; input != nullptr) {
        Hold(input);
        input->UserSends_UpdateRate();
        Release(input);
    }
    DoIdle();
    return recovered;
}

long CSoundHandler::SetVolume(short left, short right) {
    const long recovered = DoErrorRecovering();
    fLeftVolume = left;
    fRightVolume = right;
    CSoundInputHandler* input = fCurrentInput;
    if (input == nullptr) return recovered;
    Hold(input);
    const long result = input->UserSends_UpdateVolume();
    Release(input);
    return result;
}

long CSoundHandler::GetVolume(short& left, short& right) {
    const long recovered = DoErrorRecovering();
    left = fLeftVolume;
    right = fRightVolume;
    return recovered;
}

long CSoundHandler::SetLooping(short looping) {
    DoErrorRecovering();
    fLooping = looping;
    if (CSoundInputHandler* input = fCurrentInput; input != nullptr) {
        Hold(input);
        input->UserSends_UpdateLooping();
        Release(input);
    }
    DoIdle();
    return DoErrorRecovering();
}

double CSoundHandler::GetDuration(unsigned long scale) {
    CSoundInputHandler* input = fCurrentInput;
    if (input == nullptr) return 0.0;
    Hold(input);
    const double duration = input->UserSends_GetDuration(scale);
    Release(input);
    return duration;
}

double CSoundHandler::GetTime(unsigned long scale) {
    CSoundInputHandler* input = fCurrentInput;
    if (input == nullptr || scale == 0) return 0.0;
    Hold(input);
    const double time = input->UserSends_GetTime(scale);
    Release(input);
    return time;
}

// ---- Transport ----

long CSoundHandler::Start() {
    DoErrorRecovering();
    TryToOpenNextInput(false);
    if (CSoundInputHandler* input = fCurrentInput; input != nullptr) {
        Hold(input);
        fPlayThroughQueue = 0;
        ClearEventFlags();
        if (input->UserSends_Start() == 0) fPlayThroughQueue = 1;
        Release(input);
    }
    return DoErrorRecovering();
}

long CSoundHandler::Stop() {
    DoErrorRecovering();
    if (CSoundInputHandler* input = fCurrentInput; input != nullptr) {
        Hold(input);
        input->UserSends_Stop();
        ClearEventFlags();
        Release(input);
    }
    fPlayThroughQueue = 0;
    DoIdle();
    return DoErrorRecovering();
}

long CSoundHandler::RunTo(long time, long scale) {
    if (scale == 0) return kEngineBadArgument;
    DoErrorRecovering();
    TryToOpenNextInput(false);
    if (CSoundInputHandler* input = fCurrentInput; input != nullptr) {
        Hold(input);
        ClearEventFlags();
        input->UserSends_RunTo(time, scale);
        fPlayThroughQueue = 1;
        Release(input);
    }
    DoIdle();
    return DoErrorRecovering();
}

long CSoundHandler::GoTo(long time, long scale) {
    if (scale == 0) return kEngineBadArgument;
    DoErrorRecovering();
    if (CSoundInputHandler* input = fCurrentInput; input != nullptr) {
        Hold(input);
        fPlayThroughQueue = input->OutputPlaying() ? 1 : 0;
        input->UserSends_GoTo(time, scale);
        Release(input);
    }
    DoIdle();
    return DoErrorRecovering();
}

long CSoundHandler::GoBy(long delta, long scale) {
    if (scale == 0) return kEngineBadArgument;
    DoErrorRecovering();
    if (CSoundInputHandler* input = fCurrentInput; input != nullptr) {
        Hold(input);
        fPlayThroughQueue = input->OutputPlaying() ? 1 : 0;
        input->UserSends_GoBy(delta, scale);
        Release(input);
    }
    DoIdle();
    return DoErrorRecovering();
}

long CSoundHandler::Pause(short pause) {
    DoErrorRecovering();
    if (CSoundInputHandler* input = fCurrentInput; input != nullptr) {
        Hold(input);
        input->UserSends_Pause(pause);
        Release(input);
    }
    DoIdle();
    return DoErrorRecovering();
}

long CSoundHandler::MixingOrFade() {
    DoErrorRecovering();
    DoIdle();
    return DoErrorRecovering();
}
