// The table of engine functions the natives call.
#include "engine/sound_engine.h"

#ifdef OSTREL_SOUND_ENGINE_HOOK
#include <dlfcn.h>
#endif

namespace chime {

// Binds the natives to the sound engine through one table of function pointers. The entries are
// matched by position, so their order has to follow the members of SoundEngine; two entries of the
// same function type could change places without a compile error, and natives would then call the
// wrong function. The table is built on the first call and lives until the program ends, so the
// reference stays valid.
const SoundEngine& SonariumEngine() {
    static const SoundEngine table{&Mavo_InitializeModule,
                                   &Mavo_TerminateModule,
                                   &Mavo_NewSoundChannel,
                                   &Mavo_SetCallBackFunctions,
                                   &Mavo_SetStreamingValues,
                                   &Mavo_SetOpenOptions,
                                   &Mavo_SetLooping,
                                   &Mavo_GetYourContext,
                                   &Mavo_SetYourContext,
                                   &Mavo_DeleteSoundChannel,
                                   &Mavo_RemoveURL,
                                   &Mavo_Info,
                                   &Mavo_GetDuration,
                                   &Mavo_GetTime,
                                   &Mavo_GetVolume,
                                   &Mavo_SetVolume,
                                   &Mavo_SetRate,
                                   &Mavo_Start,
                                   &Mavo_Stop,
                                   &Mavo_Pause,
                                   &Mavo_GoBy,
                                   &Mavo_GoTo,
                                   &Mavo_Mixing,
                                   &Mavo_RunTo,
                                   &Mavo_FadeTo,
                                   &Mavo_PushURL,
                                   &Mavo_PushMediaDB,
                                   &Mavo_DoIdle};
    return table;
}

// Natives fetch the table anew for their engine calls. With the hook compiled in, two calls in a
// row may get different tables, so a reference should not be kept for later use.
const SoundEngine& Engine() {
#ifdef OSTREL_SOUND_ENGINE_HOOK
    // Looked up once; the program's function is asked on every use, so a test may switch
    // between its recorder and the real engine.
    static const auto hook =
        reinterpret_cast<OstrelSoundEngineHook>(dlsym(RTLD_DEFAULT, "ostrelSoundEngine"));
    // dlsym answers null when no loaded module exports the symbol, and the static keeps that
    // answer for good. A hook that is found may still answer null to choose the real engine.
    if (hook != nullptr)
        if (const SoundEngine* replaced = hook(); replaced != nullptr) return *replaced;
#endif
    return SonariumEngine();
}

} // namespace chime
