// The sound engine as the plug-in's natives reach it: one table of the 28 Mavo_ functions
// they call.
//
// The natives never call Mavo_ directly, so a test build can hand them a recording engine
// instead: with OSTREL_SOUND_ENGINE_HOOK defined, the table comes from the program's
// exported function ostrelSoundEngine() whenever that exists and answers a table, and
// from Sonarium otherwise. Without the definition it is always Sonarium's.
#pragma once

#include <sonarium/mavo.h>

namespace chime {

struct SoundEngine {
    decltype(&Mavo_InitializeModule) InitializeModule;
    decltype(&Mavo_TerminateModule) TerminateModule;
    decltype(&Mavo_NewSoundChannel) NewSoundChannel;
    decltype(&Mavo_SetCallBackFunctions) SetCallBackFunctions;
    decltype(&Mavo_SetStreamingValues) SetStreamingValues;
    decltype(&Mavo_SetOpenOptions) SetOpenOptions;
    decltype(&Mavo_SetLooping) SetLooping;
    decltype(&Mavo_GetYourContext) GetYourContext;
    decltype(&Mavo_SetYourContext) SetYourContext;
    decltype(&Mavo_DeleteSoundChannel) DeleteSoundChannel;
    decltype(&Mavo_RemoveURL) RemoveURL;
    decltype(&Mavo_Info) Info;
    decltype(&Mavo_GetDuration) GetDuration;
    decltype(&Mavo_GetTime) GetTime;
    decltype(&Mavo_GetVolume) GetVolume;
    decltype(&Mavo_SetVolume) SetVolume;
    decltype(&Mavo_SetRate) SetRate;
    decltype(&Mavo_Start) Start;
    decltype(&Mavo_Stop) Stop;
    decltype(&Mavo_Pause) Pause;
    decltype(&Mavo_GoBy) GoBy;
    decltype(&Mavo_GoTo) GoTo;
    decltype(&Mavo_Mixing) Mixing;
    decltype(&Mavo_RunTo) RunTo;
    decltype(&Mavo_FadeTo) FadeTo;
    decltype(&Mavo_PushURL) PushURL;
    decltype(&Mavo_PushMediaDB) PushMediaDB;
    decltype(&Mavo_DoIdle) DoIdle;
};

// The table the natives call now.
const SoundEngine& Engine();

// Sonarium's own table.
const SoundEngine& SonariumEngine();

} // namespace chime

// What a test program exports to replace the engine (see above); null keeps Sonarium.
using OstrelSoundEngineHook = const chime::SoundEngine* (*)();
