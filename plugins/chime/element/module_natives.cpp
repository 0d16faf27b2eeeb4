// The module object's natives and the opening and closing of an element's channel.
#include <vessa/host_kinds.h>

#include <cstdint>

#include "element/channel_call.h"
#include "element/conversions.h"
#include "element/element_options.h"
#include "engine/sound_engine.h"
#include "events/event_callbacks.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/native.h"

namespace {

// 1 after this plug-in started the engine, 0 again after it shut it down.
int16_t gSonarium_Initialized = 0;

} // namespace

using namespace chime;

// The engine starts on first use (OpenSoundData), so there is nothing to do here.
QEL_NATIVE(oSoundModule_Initialize) {
    (void)machine;
}

// Shuts the engine down when this plug-in started it; a failure keeps the flag, so that a
// later Terminate tries again.
QEL_NATIVE(oSoundModule_Terminate) {
    if (gSonarium_Initialized == 0) return;
    RaiseEngineResult(machine, Engine().TerminateModule());
    gSonarium_Initialized = 0;
}

// Makes the element's channel and copies its options into it. SoundData is written last;
// a step that fails deletes the channel made so far (nothing else would), and SoundData
// keeps its value. No context is installed: a new channel has nothing to report.
QEL_NATIVE(cSound_OpenSoundData) {
    Mavo_SoundChannel channel = kMavo_NoChannel;
    bool made = false;
    qel::fqProtect(
        machine,
        [&] {
            if (gSonarium_Initialized == 0) {
                RaiseEngineResult(machine, Engine().InitializeModule());
                gSonarium_Initialized = 1;
            }
            RaiseEngineResult(machine, Engine().NewSoundChannel(&channel));
            made = true;
            RaiseEngineResult(machine, SetCallBacks(channel));

            RaiseEngineResult(machine, SetStreamingFromFields(machine, channel));
            // Looping is read after the open options but set first.
            const OpenOptions options = ReadOpenOptions(machine);
            const Mavo_Short looping =
                BooleanBits(vessa::booleanPayloadField(machine, vessa::selfOf(machine), Q_LOOPING));
            RaiseEngineResult(machine, Engine().SetLooping(channel, looping));
            RaiseEngineResult(machine, Engine().SetOpenOptions(channel, options.openAtStart,
                                                               options.closeAtStop, options.fillAllBuffers));

            vessa::storePointerField(machine, Q_SOUNDDATA, vessa::kSoundChannelKind,
                                     reinterpret_cast<void*>(static_cast<intptr_t>(channel)));
        },
        [&](int32_t code) {
            if (made) Engine().DeleteSoundChannel(channel);
            fqJump(machine, code);
        });
}

// Deletes the channel and empties SoundData. The former context is not given back after
// the deletion: there is no channel left to give it to.
QEL_NATIVE(cSound_CloseSoundData) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        RaiseEngineResult(machine, Engine().DeleteSoundChannel(call.channel()));
        call.dropContext();
        fqReleaseHandle(machine, call.id(), vessa::kSoundChannelKind);
        qel::fqPutField(machine, vessa::selfOf(machine), Q_SOUNDDATA, qel::makeValue(qel::kTagNone, 0));
    });
}
