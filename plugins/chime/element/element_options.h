// The element's streaming and open options, read from its fields in a fixed order and
// handed to a channel.
#pragma once

#include <sonarium/mavo.h>

#include "qel/machine.h"

namespace chime {

// StreamingOption (1 or 2, else 0), FirstBufferSize, NumberOfBuffers, BuffersSize and
// BufferAtLeast, read in this order and handed as (option, buffer size, count, first size,
// seconds). Answers the engine's result.
Mavo_Long SetStreamingFromFields(qel::Machine* machine, Mavo_SoundChannel channel);

// OpenAtStart, CloseAtStop and FillAllBuffers as the engine takes them (BooleanBits).
struct OpenOptions {
    Mavo_Short openAtStart, closeAtStop, fillAllBuffers;
};
// The open options, read from the fields in that order.
OpenOptions ReadOpenOptions(qel::Machine* machine);
// Reads the open options and hands them to the channel; answers the engine's result.
Mavo_Long SetOpenOptionsFromFields(qel::Machine* machine, Mavo_SoundChannel channel);

} // namespace chime
