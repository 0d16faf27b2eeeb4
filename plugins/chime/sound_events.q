-- The event options a sound element posts, and the numbers its natives take.

class cSoundEventOption is cEventOption; end;
class cSoundEventOption_Begun is cSoundEventOption; end;
class cSoundEventOption_StreamUnderflow is cSoundEventOption; end;
class cSoundEventOption_Looped is cSoundEventOption; end;
class cSoundEventOption_StreamOpen is cSoundEventOption; end;
class cSoundEventOption_StreamReady is cSoundEventOption; end;
class cSoundEventOption_StreamDone is cSoundEventOption; end;
class cSoundEventOption_FadeBegun is cSoundEventOption; end;
class cSoundEventOption_FadeFinished is cSoundEventOption; end;

-- An event of a sound element: one of the options above, with its value.
class cSoundEvent is cOptionEvent; end;

-- Requests of Info: the engine's statistics, in its numbering.
object oSoundInfo_BufferPool_TotalMemoryInUse is 0;
object oSoundInfo_BufferPool_TotalFreeMemory is 1;
object oSoundInfo_BufferPool_SmallestAudioBufferSize is 2;
object oSoundInfo_BufferPool_BiggestAudioBufferSize is 3;
object oSoundInfo_DebugInfo_MaxIdleQueue is 4;
object oSoundInfo_DebugInfo_MaxInterruptQueue is 5;
object oSoundInfo_DebugInfo_MaxTimeSliceQueue is 6;
object oSoundInfo_DebugInfo_CurrentIdleQueue is 7;
object oSoundInfo_DebugInfo_CurrentInterruptQueue is 8;
object oSoundInfo_DebugInfo_CurrentTimeSliceQueue is 9;
object oSoundInfo_SoundQueue_Count is 10;
object oSoundInfo_SoundQueue_OpenCount is 11;
object oSoundInfo_SoundQueue_CurrentUnderflowCount is 12;
object oSoundInfo_SoundQueue_TotalUnderflowCount is 13;
object oSoundInfo_CurrentSound_IsPlaying is 14;
object oSoundInfo_CurrentSound_IsPaused is 15;
object oSoundInfo_CurrentSound_Looping is 16;
object oSoundInfo_CurrentSound_URL is 17;
object oSoundInfo_CurrentSound_Status is 18;
object oSoundInfo_CurrentSound_TotalMemoryRead is 19;
object oSoundInfo_CurrentSound_DataRateSinceLastCall is 20;
object oSoundInfo_CurrentSound_AverageDataRate is 21;
object oSoundInfo_CurrentSound_RealHeaderSize is 22;
object oSoundInfo_CurrentSound_CurrentTypicalAudioBufferSize is 23;
object oSoundInfo_CurrentSound_AudioBuffersAllocatedCount is 24;
object oSoundInfo_CurrentSound_AudioBuffersReadingCount is 25;
object oSoundInfo_CurrentSound_AudioBuffersPlayingCount is 26;
object oSoundInfo_CurrentSound_AudioBuffersWaitingforReadCount is 27;
object oSoundInfo_CurrentSound_CurrentAudioBufferMemoryUsed is 28;
object oSoundInfo_CurrentSound_MaximumAudioBufferMemoryUsed is 29;
object oSoundInfo_CurrentSound_SoundChannelOpen is 30;

-- Options of Purge: every input, the current one, the queued ones, those of one URL.
object oRemoveQueueOption_All is 0;
object oRemoveQueueOption_First is 1;
object oRemoveQueueOption_AllButFirst is 2;
object oRemoveQueueOption_URL is 3;
