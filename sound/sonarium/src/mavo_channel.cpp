// The Mavo_ interface: the calls on a channel, and Mavo_Info.
#include "buffer_pool.h"
#include "handler_queue.h"
#include "mavo_call.h"
#include "result_codes.h"
#include "sound_handler.h"

#include <climits>
#include <cmath>
#include <cstring>

using mavo::ChannelCall;
using mavo::Drain;

namespace {

// A time in units of a scale, truncated towards zero into the interface's long
// (saturating; a NaN gives the most negative long).
Mavo_Long TruncatedLong(double value) {
    // NaN is tested first because it fails both comparisons below, and converting it or an
    // out-of-range value to an integer is undefined. Inside the range, -1.9 becomes -1.
    if (std::isnan(value)) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<Mavo_Long>(std::trunc(value));
}

} // namespace

// The inert channel is answered before url is looked at, so it gives 0 even for a null url. On
// other channels a null url gives Mavo_ErrNoURL whether or not the channel exists, as the lookup
// comes later, in ChannelCall.
Mavo_Long Mavo_PushURL(Mavo_SoundChannel channel, char* url, Mavo_Short isLocalFile,
                       Mavo_ScheduleOption schedule, GrafPort* port) {
    CIdleHandlerQueue::Do_CallAllQueues();
    if (channel == kMavo_InertChannel) return 0;
    if (url == nullptr) {
        OS_Debug_ReportError(Mavo_ErrNoURL);
        return Mavo_ErrNoURL;
    }
    return ChannelCall(channel,
                       [&](CSoundHandler& ch) { return ch.AddURL(url, isLocalFile, schedule, port); });
}

Mavo_Long Mavo_PushMediaDB(Mavo_SoundChannel channel, Mavo_Long refNum, Mavo_Long offset, Mavo_Long length,
                           Mavo_ScheduleOption schedule) {
    // The work captures its arguments by reference, which holds because ChannelCall runs it before
    // returning.
    return ChannelCall(channel,
                       [&](CSoundHandler& ch) { return ch.AddMediaDB(refNum, offset, length, schedule); });
}

Mavo_Long Mavo_RemoveURL(Mavo_SoundChannel channel, Mavo_RemoveQueueOption option, char* url) {
    return ChannelCall(channel, [&](CSoundHandler& ch) { return ch.RemoveURL(option, url); });
}

Mavo_Long Mavo_SetStreamingValues(Mavo_SoundChannel channel, Mavo_StreamOption option,
                                  std::uint32_t bufferSize, std::uint32_t bufferCount,
                                  std::uint32_t firstBufferSize, std::uint32_t atLeastSeconds) {
    return ChannelCall(channel, [&](CSoundHandler& ch) {
        return ch.SetStreamingValues(option, bufferSize, static_cast<long>(bufferCount), firstBufferSize,
                                     atLeastSeconds);
    });
}

Mavo_Long Mavo_SetAudioFormatHints(Mavo_SoundChannel channel, Mavo_AudioFormatHints hints) {
    // The hints are stored in the channel and no more; no input is told from here.
    return ChannelCall(channel, [&](CSoundHandler& ch) {
        ch.fAudioFormatHints = hints;
        return 0L;
    });
}

Mavo_Long Mavo_SetOpenOptions(Mavo_SoundChannel channel, Mavo_Short openWhenPushed,
                              Mavo_Short releasePlayedBuffers, Mavo_Short fillAllBuffersBeforeStart) {
    return ChannelCall(channel, [&](CSoundHandler& ch) {
        ch.fOpenWhenPushed = openWhenPushed;
        ch.fReleasePlayedBuffers = releasePlayedBuffers;
        ch.fFillAllBuffersBeforeStart = fillAllBuffersBeforeStart;
        return 0L;
    });
}

// Replaces the whole set: a null argument overwrites the function that was there, so a caller
// changing one must pass the others again. Work drained before the lambda runs still meets the old
// functions, work drained after it the new ones.
Mavo_Long Mavo_SetCallBackFunctions(Mavo_SoundChannel channel, Mavo_BegunProc begun,
                                    Mavo_UnderflowProc underflow, Mavo_LoopedProc looped,
                                    Mavo_FinishedProc finished, Mavo_ErrorProc error,
                                    Mavo_StreamOpenProc streamOpen, Mavo_StreamReadyProc streamReady,
                                    Mavo_StreamDoneProc streamDone, Mavo_TimeClockProc timeClock,
                                    Mavo_FadeBegunProc fadeBegun, Mavo_FadeFinishedProc fadeFinished) {
    return ChannelCall(channel, [&](CSoundHandler& ch) {
        ch.fBegunProc = begun;
        ch.fUnderflowProc = underflow;
        ch.fLoopedProc = looped;
        ch.fFinishedProc = finished;
        ch.fErrorProc = error;
        ch.fStreamOpenProc = streamOpen;
        ch.fStreamReadyProc = streamReady;
        ch.fStreamDoneProc = streamDone;
        ch.fTimeClockProc = timeClock;
        ch.fFadeBegunProc = fadeBegun;
        ch.fFadeFinishedProc = fadeFinished;
        return 0L;
    });
}

// Drain::no keeps deferred work, and callbacks it might make, from running as part of this call.
// Only the pointer is stored.
Mavo_Long Mavo_SetYourContext(Mavo_SoundChannel channel, void* context) {
    return ChannelCall(
        channel,
        [&](CSoundHandler& ch) {
            ch.fContext = context;
            return 0L;
        },
        Drain::no);
}

// On the inert channel the answer is 0 but *context is left alone, because ChannelCall returns
// before the work runs; a caller should set it beforehand. The same holds for the rate, duration,
// time and volume calls below.
Mavo_Long Mavo_GetYourContext(Mavo_SoundChannel channel, void** context) {
    return ChannelCall(
        channel,
        [&](CSoundHandler& ch) {
            if (context != nullptr) *context = ch.fContext;
            return 0L;
        },
        Drain::no);
}

// An answer of 0 leads to a second drain in ChannelCall, so work deferred by the start can run
// before the caller has control back; any other answer is reported and returned without it.
Mavo_Long Mavo_Start(Mavo_SoundChannel channel) {
    return ChannelCall(channel, [](CSoundHandler& ch) { return ch.Start(); });
}

Mavo_Long Mavo_Stop(Mavo_SoundChannel channel) {
    return ChannelCall(channel, [](CSoundHandler& ch) { return ch.Stop(); });
}

Mavo_Long Mavo_RunTo(Mavo_SoundChannel channel, Mavo_Long time, Mavo_Long scale) {
    return ChannelCall(channel, [&](CSoundHandler& ch) { return ch.RunTo(time, scale); });
}

Mavo_Long Mavo_GoTo(Mavo_SoundChannel channel, Mavo_Long time, Mavo_Long scale) {
    return ChannelCall(channel, [&](CSoundHandler& ch) { return ch.GoTo(time, scale); });
}

Mavo_Long Mavo_GoBy(Mavo_SoundChannel channel, Mavo_Long delta, Mavo_Long scale) {
    return ChannelCall(channel, [&](CSoundHandler& ch) { return ch.GoBy(delta, scale); });
}

// Neither this nor Mavo_FadeTo uses the arguments after the channel: both end in the same
// MixingOrFade.
Mavo_Long Mavo_Mixing(Mavo_SoundChannel channel, Mavo_Short, Mavo_Short, Mavo_Short) {
    return ChannelCall(channel, [](CSoundHandler& ch) { return ch.MixingOrFade(); });
}

Mavo_Long Mavo_FadeTo(Mavo_SoundChannel channel, Mavo_Long, Mavo_Long, Mavo_Short, Mavo_Short) {
    return ChannelCall(channel, [](CSoundHandler& ch) { return ch.MixingOrFade(); });
}

Mavo_Long Mavo_Pause(Mavo_SoundChannel channel, Mavo_Short pause) {
    return ChannelCall(channel, [&](CSoundHandler& ch) { return ch.Pause(pause); });
}

// Rates are 16.16 fixed point: 98304 is 1.5. The factor is a power of two, so precision is lost
// only in the conversion to float, when a rate needs more than 24 significant bits: 16777217
// becomes 16777216.
Mavo_Long Mavo_SetRate(Mavo_SoundChannel channel, Mavo_Fixed rate) {
    // Exactly to double, rounded to single precision, times the single-precision 1/65536.
    const float value = static_cast<float>(static_cast<double>(rate)) * (1.0f / 65536.0f);
    return ChannelCall(channel, [&](CSoundHandler& ch) { return ch.SetRate(value); });
}

Mavo_Long Mavo_GetRate(Mavo_SoundChannel channel, Mavo_Fixed* rate) {
    return ChannelCall(channel, [&](CSoundHandler& ch) {
        // The reverse of Mavo_SetRate: 1.5 gives 98304, and a rate of 32768 or more is held at the
        // largest 32-bit value.
        if (rate != nullptr) *rate = TruncatedLong(static_cast<double>(ch.GetRate()) * 65536.0);
        return 0L;
    });
}

Mavo_Long Mavo_GetDuration(Mavo_SoundChannel channel, Mavo_Long* duration, std::uint32_t scale) {
    return ChannelCall(channel, [&](CSoundHandler& ch) {
        // At scale 1000 a duration of 2.5 seconds is 2500. A fraction of a unit is dropped, and a
        // length too great for 32 bits saturates.
        if (duration != nullptr) *duration = TruncatedLong(ch.GetDuration(scale));
        return 0L;
    });
}

Mavo_Long Mavo_GetTime(Mavo_SoundChannel channel, Mavo_Long* time, std::uint32_t scale) {
    return ChannelCall(channel, [&](CSoundHandler& ch) {
        if (time != nullptr) *time = TruncatedLong(ch.GetTime(scale));
        return 0L;
    });
}

Mavo_Long Mavo_SetVolume(Mavo_SoundChannel channel, Mavo_Short left, Mavo_Short right) {
    return ChannelCall(channel, [&](CSoundHandler& ch) { return ch.SetVolume(left, right); });
}

Mavo_Long Mavo_GetVolume(Mavo_SoundChannel channel, Mavo_Short* left, Mavo_Short* right) {
    return ChannelCall(channel, [&](CSoundHandler& ch) {
        // Both start at 0 and are written out whatever the result, so a failing GetVolume still
        // sets the caller's values.
        short l = 0, r = 0;
        const long result = ch.GetVolume(l, r);
        if (left != nullptr) *left = l;
        if (right != nullptr) *right = r;
        return result;
    });
}

Mavo_Long Mavo_SetLooping(Mavo_SoundChannel channel, Mavo_Short looping) {
    return ChannelCall(channel, [&](CSoundHandler& ch) { return ch.SetLooping(looping); });
}

Mavo_Long Mavo_DoIdle(Mavo_SoundChannel channel) {
    const Mavo_Long result = ChannelCall(channel, [](CSoundHandler& ch) { return ch.DoIdle(); });
    // Comes after ChannelCall's last drain, so deferred work has had its turn. The inert channel
    // also answers 0 and has to be excluded by its id.
    if (result == 0 && channel != kMavo_InertChannel) CBufferPool::FreeAllAudioTypes();
    return result;
}

Mavo_Long Mavo_Info(Mavo_SoundChannel channel, Mavo_InfoRequestType request, Mavo_InfoValueType* type,
                    Mavo_Short* shortValue, Mavo_Long* longValue, long long*, char* text) {
    long answerType = Mavo_InfoLong;
    short answerShort = 0;
    long answerLong = 0;
    // Writes the type and only the value that matches it, each if its pointer is given. Text is
    // not copied here: it goes straight into the caller's buffer.
    const auto write = [&] {
        if (type != nullptr) *type = static_cast<Mavo_InfoValueType>(answerType);
        if (answerType == Mavo_InfoShort && shortValue != nullptr) *shortValue = answerShort;
        if (answerType == Mavo_InfoLong && longValue != nullptr)
            *longValue = static_cast<Mavo_Long>(answerLong);
    };
    // Handled here because ChannelCall would answer 0 without running the work and leave the
    // outputs unset. The types follow CSoundInputHandler::Info: short for 14, 15, 16 and 30, text
    // for 17 and 18. An out-of-range request writes nothing here, whereas a live channel answers
    // -1.
    if (channel == kMavo_InertChannel) {
        if (request < 0 || request > 30) return 0;
        if (request == 14 || request == 15 || request == 16 || request == 30) answerType = Mavo_InfoShort;
        if (request == 17 || request == 18) {
            answerType = Mavo_InfoText;
            if (text != nullptr) text[0] = '\0';
        }
        write();
        return 0;
    }
    return ChannelCall(
        channel,
        [&](CSoundHandler& ch) {
            unsigned long first = 0, second = 0;
            switch (request) {
            case 0:
            case 1:
                CBufferPool::GetMemoryStatistics(first, second);
                answerLong = static_cast<long>(request == 0 ? first : second);
                break;
            case 2:
            case 3:
                CBufferPool::GetDebugStatistics(first, second);
                answerLong = static_cast<long>(request == 2 ? first : second);
                break;
            case 4:
                answerLong = CIdleHandlerQueue::HighestCount(CIdleHandlerQueue::gIdleTimeQueue);
                break;
            case 5:
                answerLong = CIdleHandlerQueue::HighestCount(CIdleHandlerQueue::gInterruptTimeQueue);
                break;
            case 6:
                answerLong = CIdleHandlerQueue::HighestCount(CIdleHandlerQueue::gTimeSliceQueue);
                break;
            case 7:
                // Drain::no matters for these counts: draining first could empty the very queues
                // that requests 7 to 9 measure.
                answerLong = CIdleHandlerQueue::CurrentCount(CIdleHandlerQueue::gIdleTimeQueue);
                break;
            case 8:
                answerLong = CIdleHandlerQueue::CurrentCount(CIdleHandlerQueue::gInterruptTimeQueue);
                break;
            case 9:
                answerLong = CIdleHandlerQueue::CurrentCount(CIdleHandlerQueue::gTimeSliceQueue);
                break;
            default:
                // Requests 10 to 30 go to the channel, which fills in the locals and the text. An
                // unknown request is no error: the work returns 0 either way.
                if (request < 0 || request > 30)
                    answerLong = -1;
                else
                    ch.Info(request, answerType, answerShort, answerLong, text);
                break;
            }
            write();
            return 0L;
        },
        Drain::no);
}
