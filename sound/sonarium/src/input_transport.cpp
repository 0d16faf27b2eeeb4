// The streaming input's transport: what the channel asks of the current input (start,
// stop, pause, run to, go to, go by, looping and streaming values) and its Info answers.
#include "sound_input_handler.h"

#include "audio_format.h"
#include "sound_handler.h"
#include "sound_output_handler.h"

#include <algorithm>
#include <cstring>

namespace {

// The names Info request 18 answers, by state (spelt as callers have always seen them).
const char* const kStateNames[] = {"Doing Nothing",
                                   "Start Opening Audio Stream.",
                                   "Waiting to get stream Size",
                                   "Figured out stream Size",
                                   "Finished Opening",
                                   "Preparing reading Header data",
                                   "Reading Header AudioBuffer",
                                   "Finished Reading Header AudioBuffer",
                                   "Analyzing Audion Format",
                                   "Ready extra Header data",
                                   "Finished reading extra Header data",
                                   "Ready To Start",
                                   "Waiting for free AudioBuffer to Start Reading",
                                   "Busy Reading",
                                   "Reading Finished",
                                   "Waitng to Close"};

} // namespace

// An input that is not ready, is playing, or is reading without a preload is stopped first, which
// also clears fStartRequested so that the start below goes ahead. A ready, silent input skips the
// stop, so a start already pending there is not made twice.
long CSoundInputHandler::UserSends_Start() {
    const long state = fState;
    if (state < kInputReady || OutputPlaying() || (state >= kInputWaitingForBuffer && !fPreloading))
        UserSends_Stop();
    fPaused = 0;
    fEndLimitSet = 0;
    if (fOutput != nullptr) fOutput->ClearEndLimit();
    if (!fStartRequested) {
        fStartRequested = 1;
        // fState is read afresh, since the stop may have changed it. Between closed and ready
        // neither call is made and only the flag stays set.
        if (fState < kInputReady) {
            if (fState == kInputClosed) Failed(UserSends_Open());
        } else {
            Failed(StartStreaming());
        }
    }
    return GetError();
}

long CSoundInputHandler::UserSends_Stop() {
    fStartRequested = 0;
    fPaused = 0;
    if (fOutput != nullptr) {
        fOutput->Stop();
        fOutput->ClearEndLimit();
    }
    fEndLimitSet = 0;
    // Comes after the output's Stop, and is skipped up to and including kInputExtraHeaderRead
    // unless fReleasePlayedBuffers is set.
    if (fState > kInputExtraHeaderRead || fReleasePlayedBuffers) Failed(FinishPlay());
    DoClockIdleTime();
    return GetError();
}

// Does nothing before the input is ready. Any non-zero pause counts as 1 and is compared with the
// present state, so a second resume changes nothing and does not drop an end limit set in between.
long CSoundInputHandler::UserSends_Pause(short pause) {
    if (fState < kInputReady) return GetError();
    const short wanted = pause != 0 ? 1 : 0;
    const short current = fPaused || (OutputPlaying() && fOutput->fPaused) ? 1 : 0;
    if (wanted != current) {
        if (!wanted) {
            fEndLimitSet = 0;
            fOutput->ClearEndLimit();
        }
        fPaused = wanted;
        // With no start pending the output itself is paused or resumed; with one pending,
        // StartStreaming runs with fPaused already updated.
        if (!fStartRequested && OutputPlaying()) fOutput->Pause(wanted);
        if (fStartRequested) Failed(StartStreaming());
    }
    return GetError();
}

// The limit is kept in the input first, so it is still there when the stream must be opened before
// it can play. Once ready, a zero answer from SetEndLimit leaves playing, pause and start request
// as they were.
long CSoundInputHandler::UserSends_RunTo(long time, long scale) {
    fEndLimitSet = 1;
    fEndTime = time;
    fEndScale = scale;
    if (fState < kInputReady) {
        fPaused = 0;
        fStartRequested = 1;
        return Failed(UserSends_Open());
    }
    const auto unsignedScale = static_cast<unsigned long>(scale);
    if (fPaused || (OutputPlaying() && fOutput->fPaused)) {
        if (fOutput->SetEndLimit(time, unsignedScale)) {
            fPaused = 0;
            if (OutputPlaying())
                fOutput->Pause(0);
            else if (fStartRequested)
                Failed(StartStreaming()); // paused before it ever played
        }
    } else if (!OutputPlaying()) {
        if (fOutput->SetEndLimit(time, unsignedScale)) {
            fPaused = 0;
            fStartRequested = 1;
            Failed(StartStreaming());
        }
    } else if (fOutput->SetEndLimit(time, unsignedScale)) {
        // A pause and a resume make a limit inside the scheduled buffer take effect.
        fOutput->Pause(1);
        fOutput->Pause(0);
    }
    return GetError();
}

// Works in whole milliseconds: time 3 at scale 2 becomes 1500 and turns back into fStartTime 3.
// Finer positions are cut: 44101 at scale 44100 becomes 1000 ms, thus 44100. The scale is a
// divisor and must not be zero.
long CSoundInputHandler::UserSends_GoTo(long time, long scale) {
    const long long duration = fFormat != nullptr ? static_cast<long long>(fFormat->GetDuration(1000)) : 0;
    const long long target = static_cast<long long>(time) * 1000 / scale;
    // Both are noted before the stop, which ends the playing and clears fPaused.
    const bool wasPlaying = fState >= kInputReady && OutputPlaying();
    const bool wasPaused = wasPlaying && fOutput->fPaused;
    const short release = fReleasePlayedBuffers;
    if (wasPlaying) {
        // Held at 0 during this stop, since UserSends_Stop tests it, and put back before any
        // restart.
        fReleasePlayedBuffers = 0;
        UserSends_Stop();
    }
    // With a duration of 5000, targets -200 and 8000 become 0 and 5000. Without a format the
    // duration is 0, and so is the position.
    const long long position = std::clamp(target, 0LL, std::max(duration, 0LL));
    fStartTimeSet = position != 0 ? 1 : 0;
    fStartTime = static_cast<long>(position * scale / 1000);
    fStartScale = scale;
    if (fFormat != nullptr && fOutput != nullptr)
        fOutput->SetStartOffset(static_cast<double>(fStartTime), static_cast<unsigned long>(scale));
    if (wasPlaying) {
        fReleasePlayedBuffers = release;
        // A paused sound stays stopped at its new position. One that was sounding restarts, except
        // when position equals duration and nothing is left to play.
        if (!wasPaused) {
            if (position < duration)
                UserSends_Start();
            else
                UserSends_Stop();
        }
    }
    return GetError();
}

// Counts from the output's time, or from 0 when nothing plays. At 4000 ms a delta of -10 at scale
// 1 gives -6000, raised to 0; the upper cap keeps the value within a 32-bit long.
long CSoundInputHandler::UserSends_GoBy(long delta, long scale) {
    const long long now =
        fState >= kInputReady && OutputPlaying() ? static_cast<long long>(fOutput->GetTime(1000)) : 0;
    const long long target = std::max(0LL, now + static_cast<long long>(delta) * 1000 / scale);
    return UserSends_GoTo(static_cast<long>(std::min<long long>(target, 0x7FFFFFFF)), 1000);
}

long CSoundInputHandler::UserSends_Close() {
    Failed(Close());
    if (fOutput != nullptr) fOutput->Close();
    return GetError();
}

long CSoundInputHandler::UserSends_UpdateStreaminValues(long option, unsigned long bufferSize,
                                                        long bufferCount, unsigned long firstBufferSize,
                                                        unsigned long atLeastSeconds) {
    const auto memory = [](unsigned long first, long count, unsigned long size) {
        return std::uint64_t{first} + static_cast<std::uint64_t>(std::max(count, 0L)) * size;
    };
    // Must be worked out before the fields are overwritten. The sums are 64-bit, and a negative
    // count adds nothing: a first buffer of 4096 and 4 of 8192 make 36864.
    const bool grew = memory(firstBufferSize, bufferCount, bufferSize) >
                      memory(fFirstBufferSize, fBufferCount, fBufferSize);
    const bool sameOption = option == fStreamOption;
    fStreamOption = option;
    fBufferSize = bufferSize;
    fBufferCount = bufferCount;
    fFirstBufferSize = firstBufferSize;
    fAtLeastSeconds = atLeastSeconds;
    // Smaller totals, a changed option or an input still in its header phase only have the new
    // values stored.
    if (fState > kInputExtraHeaderRead && sameOption && grew) Failed(AllocateBuffers());
    return GetError();
}

long CSoundInputHandler::UserSends_UpdateRate() {
    return fOutput != nullptr ? fOutput->UpdateRate() : 0;
}

long CSoundInputHandler::UserSends_UpdateVolume() {
    return fOutput != nullptr ? fOutput->UpdateVolume() : 0;
}

// Lets a playing stream go round again after its end was reached. Reading ends ahead of playing,
// so each cursor is rewound only if its own finished flag is set.
long CSoundInputHandler::UserSends_UpdateLooping() {
    if (!OutputPlaying() || !fChannel->fLooping.load() || fFormat == nullptr) return GetError();
    // The header buffer joins the filled buffers again unless it is somewhere already.
    const auto queueHeader = [this] {
        if (fHeaderBuffer == nullptr || fFilledBuffers.Contains(fHeaderBuffer) ||
            fHeaderBuffer == fBufferPlaying || fHeaderBuffer == fBufferBeingRead)
            return false;
        fHeaderBuffer->fState = kBufferFilled;
        fFilledBuffers.Append(fHeaderBuffer);
        return true;
    };
    // The header buffer already holds data, so it is queued as it is and reading goes on behind
    // it: source offset 0 with 16384 bytes gives 16384. What MoveToChunkInfo answers there decides
    // whether reading counts as finished at once.
    if (fReadingFinished) {
        fFormat->GoToBeginning(kReadCursor);
        fReadingFinished = 0;
        fReadPosition = fStartOffset;
        Failed(AllocateBuffers());
        if (fHeaderBuffer != nullptr && queueHeader()) {
            const unsigned long headerEnd = fHeaderBuffer->fSourceOffset + fHeaderBuffer->fDataLength;
            fReadingFinished = fFormat->MoveToChunkInfo(kReadCursor, headerEnd);
            fReadPosition = headerEnd;
        }
    }
    // If the block above has queued the header buffer, Contains is true and this second call adds
    // nothing, so it is not listed twice.
    if (fPlayingFinished) {
        fPlayingFinished = 0;
        fPlayPosition = fStartOffset;
        fFormat->GoToBeginning(kPlayCursor);
        queueHeader();
    }
    if (fState == kInputReadingFinished && !fWholeStreamInHeader) fState = kInputReading;
    Failed(SheduleNextReadBuffer());
    return GetError();
}

double CSoundInputHandler::UserSends_GetDuration(unsigned long scale) {
    return fFormat != nullptr ? fFormat->GetDuration(scale) : 0.0;
}

double CSoundInputHandler::UserSends_GetTime(unsigned long scale) {
    return fOutput != nullptr ? fOutput->GetTime(scale) : 0.0;
}

long CSoundInputHandler::DoClockIdleTime() {
    return fOutput != nullptr ? fOutput->DoClockCallBackIdleTime() : 0;
}

// Writes type and the one value that goes with it, so the caller must look at type first. An
// unknown request is answered with -1 as a long, and the result stays 0.
long CSoundInputHandler::Info(long request, long& type, short& shortValue, long& longValue, char* text) {
    const auto answerShort = [&](bool value) {
        type = 0;
        shortValue = value ? 1 : 0;
    };
    const auto answerLong = [&](long value) {
        type = 1;
        longValue = value;
    };
    const auto answerText = [&](const char* value) {
        type = 3;
        if (text == nullptr) return;
        // Longer text is cut. The NUL comes on top of the limit, so text needs room for
        // kInfoTextLimit + 1 bytes.
        const std::size_t length = std::min<std::size_t>(std::strlen(value), kInfoTextLimit);
        std::memcpy(text, value, length);
        text[length] = '\0';
    };
    const long state = fState;
    switch (request) {
    case 14:
        answerShort(OutputPlaying());
        break;
    case 15:
        answerShort(fPaused || (OutputPlaying() && fOutput->fPaused));
        break;
    case 16:
        answerShort(fChannel->fLooping.load() != 0);
        break;
    case 17:
        answerText(fURL);
        break;
    case 18:
        // A preload has no state of its own and is told apart by fPreloading. The range check
        // keeps the table index valid; a state outside it gives an empty text.
        answerText(state == kInputReady && fPreloading           ? "Preloading for Start"
                   : state >= 0 && state <= kInputWaitingToClose ? kStateNames[state]
                                                                 : "");
        break;
    case 19:
        answerLong(static_cast<long>(fReadPosition));
        break;
    case 22:
        answerLong(fHeaderBuffer != nullptr ? static_cast<long>(fHeaderBuffer->fDataLength) : 0);
        break;
    case 23:
        answerLong(fFormat != nullptr
                       ? static_cast<long>(fFormat->GetBestBufferSize(static_cast<long>(fBufferSize)))
                       : 0);
        break;
    case 24:
        // The header buffer is not counted in fBuffersHeld: 4 held plus a header buffer answers 5.
        answerLong(fBuffersHeld + (fHeaderBuffer != nullptr ? 1 : 0));
        break;
    case 26:
        answerLong(fBufferPlaying != nullptr ? 1 : 0);
        break;
    case 27:
        answerLong(fBufferBeingRead != nullptr ? 1 : 0);
        break;
    case 28:
        answerLong(static_cast<long>(fCurrentBufferMemory));
        break;
    case 29:
        answerLong(static_cast<long>(fMaximumBufferMemory));
        break;
    case 30:
        answerShort(fOutput != nullptr && fOutput->State() > kOutputOpenDeferred);
        break;
    default:
        answerLong(-1);
        break; // 20, 21 and 25 are not measured
    }
    return 0;
}
