// The common shape of a Mavo_ channel call: drain the deferred-task queues, answer 0 for
// the inert channel, -24004 (reported) for channel 0 or an id naming no live channel, do
// the channel's work inside BeginCall/EndCall (so that deletions asked for by callbacks
// wait for the outermost call), then drain again on success or report the failure.
#pragma once

#include "channel_table.h"
#include "handler_queue.h"
#include "sound_handler.h"

#include <platcore/os.h>

namespace mavo {

enum class Drain { yes, no };

template <class Work> Mavo_Long ChannelCall(Mavo_SoundChannel id, Work&& work, Drain drain = Drain::yes) {
    if (drain == Drain::yes) CIdleHandlerQueue::Do_CallAllQueues();
    if (id == kMavo_InertChannel) return 0;
    CSoundHandler* channel = channel_table::Find(id);
    if (channel == nullptr) {
        OS_Debug_ReportError(Mavo_ErrNoChannel);
        return Mavo_ErrNoChannel;
    }
    channel->BeginCall();
    const long result = work(*channel);
    channel->EndCall(); // may delete a channel its callbacks deleted
    if (result != 0) {
        OS_Debug_ReportError(result);
        return static_cast<Mavo_Long>(result);
    }
    if (drain == Drain::yes) CIdleHandlerQueue::Do_CallAllQueues();
    return 0;
}

} // namespace mavo
