-- The sound element: one engine channel per element, pushed inputs, transport and queries.
-- Volumes are percent (100 is unity), times are in the element's TIMESCALE (the media
-- calls in milliseconds), RATE is percent.
class cTavimo is cElement; has
    -- POINTER or NONE: the element's engine channel (a handle-table id).
    SoundData;
    -- INTEGER: 1 reads the whole stream at once, 2 keeps BufferAtLeast seconds buffered,
    -- anything else streams through NumberOfBuffers buffers.
    StreamingOption;
    -- INTEGERs: the first buffer's and the others' sizes in bytes, their count, and the
    -- seconds kept buffered.
    FirstBufferSize;
    NumberOfBuffers;
    BuffersSize;
    BufferAtLeast;
    -- BOOLEANs: open an input when pushed, release played buffers, fill every buffer before
    -- playing.
    OpenAtStart;
    CloseAtStop;
    FillAllBuffers;
    -- Kept for the element's own scheduling.
    CrossfadeDuration;
    CrossfadeTimeScale;
    GoToBeginning_Flag;
    ClosingSoundData;
    PlayableFlag;

    CloseSoundData() external "cSound_CloseSoundData";
    OpenSoundData() external "cSound_OpenSoundData";
    -- BOOLEAN, INTEGER or STRING: the engine's answer to an oSoundInfo_ request.
    Info(request) external "cSound_Info";
    -- NONE, or a cErrorStatus of the failure.
    PushURL(url, isLocalFile, schedule) external "cSound_PushURL";
    PushMediaDB(refNum, offset, length, schedule) external "cSound_PushMediaDB";
    -- Removes the inputs an oRemoveQueueOption_ selects (url for oRemoveQueueOption_URL).
    Purge(option, url) external "cSound_Purge";
    SetOpenOptionData() external "cSound_SetOpenOptionData";
    SetStreamingOptionData() external "cSound_SetStreamingOptionData";
    GetLeftVolume() external "cSound_GetLeftVolume";
    GetRightVolume() external "cSound_GetRightVolume";
    -- The second argument is not used.
    FadeTo(duration, unused, left, right) external "cSound_FadeTo";
    Mixing(first, second, third) external "cSound_Mixing";
    -- Answers right.
    SetVolumeLeftRight(left, right) external "cSound_SetVolume";
    GetDuration() external "cSound_GetDuration";
    GetMediaDuration() external "cSound_GetMediaDuration";
    GetMediaTimeScale() external "cSound_GetMediaTimeScale";
    GetMediaTime() external "cSound_GetMediaTime";
    GetTime() external "cSound_GetTime";
    -- Lets the engine stream and report its events; sent regularly while the element plays.
    IdleData() external "cSound_IdleData";
    Pause(pause) external "cSound_Pause";
    RunTo(time, scale) external "cSound_RunTo";
    SetLooping(looping) external "cSound_SetLooping";
    SetTime(time) external "cSound_SetTime";
    SetRate(rate) external "cSound_SetRate";
    Start(start) external "cSound_Start";
    StepBy(delta) external "cSound_StepBy";

    -- An engine event: a cSoundEventOption class, with the URL for a stream that opened.
    PostSoundEvent(option, ...) do self.POSTEVENT(option, ...); end;
    -- An input failed: the engine's code and the input's URL.
    SoundErrorEvent(code, url) do self.POSTEVENT(cSoundEvent, code, url); end;
    -- The play position was moved to time (in TIMESCALE units).
    TimeChanged(time) do end;
end;
