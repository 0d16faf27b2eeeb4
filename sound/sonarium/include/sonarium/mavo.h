// Sonarium's flat interface: the streaming sound engine as its callers see it.
//
// A caller makes one channel per sound (Mavo_NewSoundChannel), pushes inputs onto it (a
// file path, a URL, or an item of an open file), sets its values and callbacks, and
// drives it with transport calls and a regular Mavo_DoIdle. Every function answers 0 or
// an error code. Widths are fixed on every machine: the interface's long is 32-bit and
// its short 16-bit.
//
// A Mavo_SoundChannel is an id in the engine's channel table (index and generation), not
// an address: an id naming no live channel is taken as channel 0 (-24004, reported).
// 0x7FFFFFFF is the inert channel, handed out before Mavo_InitializeModule: every call
// accepts it, does nothing and answers 0.
//
// Callbacks run only on the caller's thread, inside the Mavo_ call that fires them: the
// event callbacks inside the channel's idle pass (Mavo_DoIdle and the calls that change
// the play state), the error callback inside error recovery. A callback must return: an
// error of the caller's own (an exception of its language) is parked by the callback
// and raised after the Mavo_ call returns. A callback may call the engine again, also
// on its own channel; a channel deleted or an input removed from a callback goes when
// the outermost call on that channel returns (the channel's id dies at once).
//
// The interface is meant for one calling thread; it takes no lock.
#pragma once

#include <cstdint>

#define MAVO_API extern "C" __attribute__((visibility("default")))

using Mavo_Long = std::int32_t;
using Mavo_Short = std::int16_t;
using Mavo_SoundChannel = std::int32_t;
using Mavo_StreamOption = std::int32_t;      // 0 ring of buffers, 1 whole stream, 2 keep seconds
using Mavo_ScheduleOption = std::int32_t;    // stored, never read
using Mavo_AudioFormatHints = std::int32_t;  // stored, never read
using Mavo_RemoveQueueOption = std::int32_t; // 0 all, 1 current, 2 queued, 3 by URL
using Mavo_InfoValueType = std::int32_t;     // which out-parameter Mavo_Info filled
using Mavo_InfoRequestType = std::int32_t;   // 0 to 30
using Mavo_Fixed = std::int32_t;             // 16.16

struct GrafPort;

inline constexpr Mavo_SoundChannel kMavo_NoChannel = 0;
inline constexpr Mavo_SoundChannel kMavo_InertChannel = 0x7FFFFFFF;

// Codes of the interface itself (others are system error numbers passed through).
enum : Mavo_Long {
    Mavo_ErrNoURL = -24002,
    Mavo_ErrNoChannel = -24004,
    Mavo_ErrNoSoundTrack = -24005,
    Mavo_ErrMovieCreate = -24006,
    Mavo_ErrNoDataHandler = -24010,
    Mavo_ErrQueueFull = -74005
};

// Which out-parameter Mavo_Info filled.
enum : Mavo_InfoValueType { Mavo_InfoShort = 0, Mavo_InfoLong = 1, Mavo_InfoText = 3 };

// The eleven callbacks, in the order of Mavo_SetCallBackFunctions; each gets the
// channel's context first.
using Mavo_BegunProc = void (*)(void* context);
using Mavo_UnderflowProc = void (*)(void* context, Mavo_Long count);
using Mavo_LoopedProc = void (*)(void* context);
using Mavo_FinishedProc = void (*)(void* context, Mavo_Long one);
using Mavo_ErrorProc = void (*)(void* context, Mavo_Long error, char* url);
using Mavo_StreamOpenProc = void (*)(void* context, char* url);
using Mavo_StreamReadyProc = void (*)(void* context);
using Mavo_StreamDoneProc = void (*)(void* context);
using Mavo_TimeClockProc = void (*)(void* context); // stored, never called
using Mavo_FadeBegunProc = void (*)(void* context); // never raised
using Mavo_FadeFinishedProc = void (*)(void* context);

MAVO_API Mavo_Short Mavo_IsModuleInitialized();
MAVO_API Mavo_Long Mavo_InitializeModule();
MAVO_API Mavo_Long Mavo_TerminateModule();
MAVO_API Mavo_Long Mavo_SupportURL(char* url, Mavo_Short* supported);
MAVO_API Mavo_Long Mavo_FreeUpUnusedMemory();
MAVO_API Mavo_Long Mavo_NewSoundChannel(Mavo_SoundChannel* channel);
MAVO_API Mavo_Long Mavo_DeleteSoundChannel(Mavo_SoundChannel channel);
MAVO_API Mavo_Long Mavo_PushURL(Mavo_SoundChannel channel, char* url, Mavo_Short isLocalFile,
                                Mavo_ScheduleOption schedule, GrafPort* port);
MAVO_API Mavo_Long Mavo_PushMediaDB(Mavo_SoundChannel channel, Mavo_Long refNum, Mavo_Long offset,
                                    Mavo_Long length, Mavo_ScheduleOption schedule);
MAVO_API Mavo_Long Mavo_RemoveURL(Mavo_SoundChannel channel, Mavo_RemoveQueueOption option, char* url);
MAVO_API Mavo_Long Mavo_SetStreamingValues(Mavo_SoundChannel channel, Mavo_StreamOption option,
                                           std::uint32_t bufferSize, std::uint32_t bufferCount,
                                           std::uint32_t firstBufferSize, std::uint32_t atLeastSeconds);
MAVO_API Mavo_Long Mavo_SetAudioFormatHints(Mavo_SoundChannel channel, Mavo_AudioFormatHints hints);
MAVO_API Mavo_Long Mavo_SetOpenOptions(Mavo_SoundChannel channel, Mavo_Short openWhenPushed,
                                       Mavo_Short releasePlayedBuffers, Mavo_Short fillAllBuffersBeforeStart);
MAVO_API Mavo_Long Mavo_SetCallBackFunctions(Mavo_SoundChannel channel, Mavo_BegunProc begun,
                                             Mavo_UnderflowProc underflow, Mavo_LoopedProc looped,
                                             Mavo_FinishedProc finished, Mavo_ErrorProc error,
                                             Mavo_StreamOpenProc streamOpen, Mavo_StreamReadyProc streamReady,
                                             Mavo_StreamDoneProc streamDone, Mavo_TimeClockProc timeClock,
                                             Mavo_FadeBegunProc fadeBegun,
                                             Mavo_FadeFinishedProc fadeFinished);
MAVO_API Mavo_Long Mavo_SetYourContext(Mavo_SoundChannel channel, void* context);
MAVO_API Mavo_Long Mavo_GetYourContext(Mavo_SoundChannel channel, void** context);
MAVO_API Mavo_Long Mavo_Start(Mavo_SoundChannel channel);
MAVO_API Mavo_Long Mavo_Stop(Mavo_SoundChannel channel);
MAVO_API Mavo_Long Mavo_RunTo(Mavo_SoundChannel channel, Mavo_Long time, Mavo_Long scale);
MAVO_API Mavo_Long Mavo_GoTo(Mavo_SoundChannel channel, Mavo_Long time, Mavo_Long scale);
MAVO_API Mavo_Long Mavo_GoBy(Mavo_SoundChannel channel, Mavo_Long delta, Mavo_Long scale);
MAVO_API Mavo_Long Mavo_Mixing(Mavo_SoundChannel channel, Mavo_Short, Mavo_Short, Mavo_Short);
MAVO_API Mavo_Long Mavo_FadeTo(Mavo_SoundChannel channel, Mavo_Long, Mavo_Long, Mavo_Short, Mavo_Short);
MAVO_API Mavo_Long Mavo_Pause(Mavo_SoundChannel channel, Mavo_Short pause);
MAVO_API Mavo_Long Mavo_SetRate(Mavo_SoundChannel channel, Mavo_Fixed rate);
MAVO_API Mavo_Long Mavo_GetRate(Mavo_SoundChannel channel, Mavo_Fixed* rate);
MAVO_API Mavo_Long Mavo_GetDuration(Mavo_SoundChannel channel, Mavo_Long* duration, std::uint32_t scale);
MAVO_API Mavo_Long Mavo_GetTime(Mavo_SoundChannel channel, Mavo_Long* time, std::uint32_t scale);
MAVO_API Mavo_Long Mavo_SetVolume(Mavo_SoundChannel channel, Mavo_Short left, Mavo_Short right);
MAVO_API Mavo_Long Mavo_GetVolume(Mavo_SoundChannel channel, Mavo_Short* left, Mavo_Short* right);
MAVO_API Mavo_Long Mavo_SetLooping(Mavo_SoundChannel channel, Mavo_Short looping);
// Texts are cut to 1023 bytes and a NUL: text must have room for 1024.
MAVO_API Mavo_Long Mavo_Info(Mavo_SoundChannel channel, Mavo_InfoRequestType request,
                             Mavo_InfoValueType* type, Mavo_Short* shortValue, Mavo_Long* longValue,
                             long long* wideValue, char* text);
MAVO_API Mavo_Long Mavo_DoIdle(Mavo_SoundChannel channel);
