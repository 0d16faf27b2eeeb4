// The Mavo_ interface: module start-up and shut-down, channels made and deleted, and
// the calls that need no channel.
#include "buffer_pool.h"
#include "channel_table.h"
#include "handler_queue.h"
#include "mavo_call.h"
#include "result_codes.h"
#include "sound_handler.h"

#include <platcore/os.h>

namespace {

Mavo_Short gSonariumInitialized = 0;

// Reports a non-zero code and answers it.
Mavo_Long Reported(long code) {
    if (code != 0) OS_Debug_ReportError(code);
    return static_cast<Mavo_Long>(code);
}

} // namespace

Mavo_Short Mavo_IsModuleInitialized() {
    return gSonariumInitialized;
}

Mavo_Long Mavo_InitializeModule() {
    if (gSonariumInitialized) return 0;
    if (const long result = OS_Kernel_Initialize(); result != 0) return Reported(result);
    long result = CBufferPool::Initialize();
    if (result == 0) result = CIdleHandlerQueue::Initialize();
    if (result != 0) {
        OS_Kernel_Terminate(); // Platcore counts its users: give back this one
        return Reported(result);
    }
    gSonariumInitialized = 1;
    return 0;
}

Mavo_Long Mavo_TerminateModule() {
    if (!gSonariumInitialized) return 0;
    // Channels still alive go first: they use the queues and Platcore.
    while (CSoundHandler* channel = channel_table::TakeAny())
        channel->DeleteOrDefer();
    if (const long result = CIdleHandlerQueue::Terminate(); result != 0) return Reported(result);
    if (const long result = CBufferPool::Terminate(); result != 0) return Reported(result);
    if (const long result = OS_Kernel_Terminate(); result != 0) return Reported(result);
    gSonariumInitialized = 0;
    return 0;
}

Mavo_Long Mavo_SupportURL(char*, Mavo_Short* supported) {
    if (supported != nullptr) *supported = 1;
    return 0;
}

Mavo_Long Mavo_FreeUpUnusedMemory() {
    CIdleHandlerQueue::Do_CallAllQueues();
    CBufferPool::FreeAll();
    CIdleHandlerQueue::Do_CallAllQueues();
    return 0;
}

Mavo_Long Mavo_NewSoundChannel(Mavo_SoundChannel* out) {
    CIdleHandlerQueue::Do_CallAllQueues();
    if (out == nullptr) return Reported(kEngineBadArgument);
    if (!gSonariumInitialized) {
        *out = kMavo_InertChannel;
        return 0;
    }
    auto* channel = new CSoundHandler;
    const Mavo_SoundChannel id = channel != nullptr ? channel_table::Enter(channel) : 0;
    if (id == 0) {
        delete channel;
        *out = kMavo_NoChannel;
        return Reported(kEngineNoMemory);
    }
    *out = id;
    CIdleHandlerQueue::Do_CallAllQueues();
    return 0;
}

Mavo_Long Mavo_DeleteSoundChannel(Mavo_SoundChannel id) {
    CIdleHandlerQueue::Do_CallAllQueues();
    if (id == kMavo_InertChannel) return 0;
    CSoundHandler* channel = channel_table::Find(id);
    if (channel == nullptr) return Reported(Mavo_ErrNoChannel);
    channel_table::Remove(id); // the id dies at once, also inside a callback
    channel->DeleteOrDefer();
    CBufferPool::FreeAll();
    CIdleHandlerQueue::Do_CallAllQueues();
    return 0;
}
