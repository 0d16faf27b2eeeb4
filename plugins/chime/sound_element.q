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
    -- An input failed: the engine's code and the input's URL. The failure is reported
    -- through the stage (once) and posted.
    SoundErrorEvent(code, url) do
        self.FAIL(code);
        self.POSTEVENT(cSoundEvent, code, url);
    end;

    -- A sound on a shown document: the file or archived item at URL (relative to the
    -- project's BASEURL) pushed into a channel of its own and started when the element
    -- opens; it loops with LOOPING and posts its events (FINISHED notes the end).
    URL;
    -- STRING or NONE: the copy of an archived sound in the URL cache, while open.
    COPY;
    -- BOOLEAN or NONE: true once the sound played to its end.
    FINISHED;
    OPEN() use location; file; answer; do
        self.DEFAULTS();
        location := oMedia.RESOLVE(self.RUNTIME, self.URL);
        file := oMedia.LOADTOFILE(location);
        if oMedia.ITEMOF(location) <> "" then self.COPY := file; end;
        self.FINISHED := false;
        self.OpenSoundData();
        answer := self.PushURL(file, true, 0);
        if answer is? cErrorStatus then KERNEL.Signal(answer.ERRORNUMBER); end;
        self.Start(true);
    end;
    -- Lets the engine stream and post the element's events.
    IDLE() do if not (self.SoundData is? NONE) then self.IdleData(); end; end;
    -- Stops and closes the channel; deletes the cache copy.
    CLOSE() use made; do
        if not (self.SoundData is? NONE) then self.CloseSoundData(); end;
        made := self.COPY;
        self.COPY := void;
        if not (made is? NONE) then oMedia.FORGETCOPY(made); end;
    end;
    POSTEVENT(event, ...) do
        if event = CFINISHEDEVENT then self.FINISHED := true; end;
        self.cElement:POSTEVENT(event, ...);
    end;
    -- The options a project leaves out: streamed through four 64 KB buffers, opened when
    -- pushed, closed at its end, played at normal speed, once.
    DEFAULTS() do
        if not (self.StreamingOption is? INTEGER) then self.StreamingOption := 0; end;
        if not (self.FirstBufferSize is? INTEGER) then self.FirstBufferSize := 65536; end;
        if not (self.NumberOfBuffers is? INTEGER) then self.NumberOfBuffers := 4; end;
        if not (self.BuffersSize is? INTEGER) then self.BuffersSize := 65536; end;
        if not (self.BufferAtLeast is? INTEGER) then self.BufferAtLeast := 0; end;
        if not (self.OpenAtStart is? BOOLEAN) then self.OpenAtStart := true; end;
        if not (self.CloseAtStop is? BOOLEAN) then self.CloseAtStop := true; end;
        if not (self.FillAllBuffers is? BOOLEAN) then self.FillAllBuffers := false; end;
        if not (self.LOOPING is? BOOLEAN) then self.LOOPING := false; end;
        if not (self.RATE is? INTEGER) then self.RATE := 100; end;
        if not (self.TIMESCALE is? INTEGER) then self.TIMESCALE := 600; end;
    end;
    -- The play position was moved to time (in TIMESCALE units).
    TimeChanged(time) do end;
end;
