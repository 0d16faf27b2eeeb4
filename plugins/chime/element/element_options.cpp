// Copying the element's options into a channel.
#include "element/element_options.h"

#include "element/conversions.h"
#include "engine/sound_engine.h"
#include "native_support.h"
#include "plugin_stub.h"

namespace chime {

// Copies option fields of the element into a channel, both when the channel is opened and when the
// options are set again. The reads go into locals because C++ leaves the evaluation order of call
// arguments unspecified, and the engine takes the values in another order than they are read. The
// engine's result is handed back unraised, so the caller has to raise it.
Mavo_Long SetStreamingFromFields(qel::Machine* machine, Mavo_SoundChannel channel) {
    const Mavo_StreamOption option =
        StreamOptionOf(vessa::integerField(machine, vessa::selfOf(machine), Q_STREAMINGOPTION));
    const int32_t firstBufferSize = vessa::integerField(machine, vessa::selfOf(machine), Q_FIRSTBUFFERSIZE);
    const int32_t numberOfBuffers = vessa::integerField(machine, vessa::selfOf(machine), Q_NUMBEROFBUFFERS);
    const int32_t buffersSize = vessa::integerField(machine, vessa::selfOf(machine), Q_BUFFERSSIZE);
    const int32_t bufferAtLeast = vessa::integerField(machine, vessa::selfOf(machine), Q_BUFFERATLEAST);
    // A negative field value wraps in the casts: -1 reaches the engine as 4294967295.
    return Engine().SetStreamingValues(
        channel, option, static_cast<uint32_t>(buffersSize), static_cast<uint32_t>(numberOfBuffers),
        static_cast<uint32_t>(firstBufferSize), static_cast<uint32_t>(bufferAtLeast));
}

OpenOptions ReadOpenOptions(qel::Machine* machine) {
    auto bits = [&](uint16_t id) {
        return BooleanBits(vessa::booleanPayloadField(machine, vessa::selfOf(machine), id));
    };
    OpenOptions options{};
    options.openAtStart = bits(Q_OPENATSTART);
    options.closeAtStop = bits(Q_CLOSEATSTOP);
    options.fillAllBuffers = bits(Q_FILLALLBUFFERS);
    return options;
}

Mavo_Long SetOpenOptionsFromFields(qel::Machine* machine, Mavo_SoundChannel channel) {
    // Every field is read before the engine is called, so a raise in a read leaves the channel's
    // options as they were.
    const OpenOptions options = ReadOpenOptions(machine);
    return Engine().SetOpenOptions(channel, options.openAtStart, options.closeAtStop, options.fillAllBuffers);
}

} // namespace chime
