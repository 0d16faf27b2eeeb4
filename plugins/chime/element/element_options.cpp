// Copying the element's options into a channel.
#include "element/element_options.h"

#include "element/conversions.h"
#include "engine/sound_engine.h"
#include "native_support.h"
#include "plugin_stub.h"

namespace chime {

Mavo_Long SetStreamingFromFields(qel::Machine* machine, Mavo_SoundChannel channel) {
    const Mavo_StreamOption option =
        StreamOptionOf(vessa::integerField(machine, vessa::selfOf(machine), Q_STREAMINGOPTION));
    const int32_t firstBufferSize = vessa::integerField(machine, vessa::selfOf(machine), Q_FIRSTBUFFERSIZE);
    const int32_t numberOfBuffers = vessa::integerField(machine, vessa::selfOf(machine), Q_NUMBEROFBUFFERS);
    const int32_t buffersSize = vessa::integerField(machine, vessa::selfOf(machine), Q_BUFFERSSIZE);
    const int32_t bufferAtLeast = vessa::integerField(machine, vessa::selfOf(machine), Q_BUFFERATLEAST);
    return Engine().SetStreamingValues(
        channel, option, static_cast<uint32_t>(buffersSize), static_cast<uint32_t>(numberOfBuffers),
        static_cast<uint32_t>(firstBufferSize), static_cast<uint32_t>(bufferAtLeast));
}

Mavo_Long SetOpenOptionsFromFields(qel::Machine* machine, Mavo_SoundChannel channel) {
    const Mavo_Short openAtStart =
        BooleanBits(vessa::booleanPayloadField(machine, vessa::selfOf(machine), Q_OPENATSTART));
    const Mavo_Short closeAtStop =
        BooleanBits(vessa::booleanPayloadField(machine, vessa::selfOf(machine), Q_CLOSEATSTOP));
    const Mavo_Short fillAllBuffers =
        BooleanBits(vessa::booleanPayloadField(machine, vessa::selfOf(machine), Q_FILLALLBUFFERS));
    return Engine().SetOpenOptions(channel, openAtStart, closeAtStop, fillAllBuffers);
}

} // namespace chime
