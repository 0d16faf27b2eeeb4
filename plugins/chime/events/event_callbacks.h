// The eleven procedures the plug-in registers with every channel, in the engine's order:
// each turns an engine event into a message to the sound element that is self of the
// context machine's current frame (the native that made the engine call).
#pragma once

#include <sonarium/mavo.h>

namespace chime {

void CallBack_SoundBegun(void* context);
void CallBack_StreamUnderFlow(void* context, Mavo_Long count);
void CallBack_SoundLooped(void* context);
void CallBack_SoundFinished(void* context, Mavo_Long one);
void CallBack_SoundError(void* context, Mavo_Long error, char* url);
void CallBack_StreamOpen(void* context, char* url);
void CallBack_StreamReady(void* context);
void CallBack_StreamDone(void* context);
void CallBack_TimeClock(void* context);
void CallBack_FadeBegun(void* context);
void CallBack_FadeFinished(void* context);

// Registers the eleven with a channel.
Mavo_Long SetCallBacks(Mavo_SoundChannel channel);

} // namespace chime
