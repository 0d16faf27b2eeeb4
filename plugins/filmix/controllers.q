-- Controller elements: QuickTime movies (cQTMovie) and panoramas (cQTPanorama, in
-- panoramas.q) shown on the stage through a movie controller. CONTROLLERDATA holds the
-- controller record (a POINTER) while the element has a movie.

class cQTController is cElement; has
    -- POINTER or NONE: the controller record.
    CONTROLLERDATA;
    -- BOOLEANs: composed with other elements; carries wired actions; the controller bar
    -- shows; the mouse is inside.
    LAYERED;
    WIRED;
    CONTROLLED;
    MOUSEINSIDE;
    -- (cElement's NAME is the element's name, matched by FINDCONTROLLER.)
    -- The making and drawing of the record.
    CREATEDATAWITHMEDIADB(fileReference, offset) external "cQTControllerCreateDataWithMediaDB";
    CREATEDATAWITHURL(url) external "cQTControllerCreateDataWithURL";
    CREATEDATABUFFERED(data, size) external "cQTControllerCreateDataBuffered";
    DELETEDATA() external "cQTControllerDeleteData";
    TRANSFORMDATA() external "cQTControllerTransformData";
    UPDATEDDATA() external "cQTControllerUpdatedData";
    IDLEDATA() external "cQTControllerIdleData";
    DRAW(a, b, c, d) external "cQTControllerDraw";
    GETDATAWIDTH() external "cQTControllerGetDataWidth";
    GETDATAHEIGHT() external "cQTControllerGetDataHeight";
    ISPLAYABLE() external "cQTControllerIsPlayable";
    -- Mouse, keyboard and events.
    MOUSEDOWN(x, y) external "cQTControllerMouseDown";
    KEYDOWN(character) external "cQTControllerKeyDown";
    HANDLEEVENT(event) external "cQTControllerHandleEvent";
    HITAROUND(x, y) external "cQTControllerHitAround";
    ACTIVATE(flag) external "cQTControllerActivate";
    CONTROL(flag) external "cQTControllerControl";
    FINDCONTROLLER(request) external "cQTControllerFindController";
end;

class cQTMovie is cQTController; has
    -- The movie's time scale and duration, whether it finished. Its rate in percent (RATE)
    -- and the time scale its qel code works in (TIMESCALE) are cElement's.
    MEDIATIMESCALE;
    MEDIADURATION;
    MEDIAISFINISHED;
    -- The time and duration in TIMESCALE.
    TIME;
    DURATION;
    -- The movie controller.
    CREATECONTROLLER() external "cQTMovieCreateController";
    -- Transport, time and sound.
    RUNDATA(run) external "cQTMovieRunData";
    RUNTO(time, timeScale) external "cQTMovieRunTo";
    SETRATE(rate) external "cQTMovieSetRate";
    STEPBY(steps) external "cQTMovieStepBy";
    ISPLAYING() external "cQTMovieIsPlaying";
    SETMEDIATIME(time) external "cQTMovieSetMediaTime";
    GETMEDIATIME() external "cQTMovieGetMediaTime";
    GETDURATION() external "cQTMovieGetDuration";
    SYNCHTOMEDIATIME() external "cQTMovieSynchToMediaTime";
    GETVOLUME() external "cQTMovieGetVolume";
    SETVOLUME(volume) external "cQTMovieSetVolume";
    GETTRACKVOLUME(track) external "cQTMovieGetTrackVolume";
    SETTRACKVOLUME(volume, track) external "cQTMovieSetTrackVolume";
    GETBALANCE(track) external "cQTMovieGetBalance";
    SETBALANCE(track, balance) external "cQTMovieSetBalance";
    -- Tracks, chapters and text search.
    CREATETRACKS() external "cQTMovieCreateTracks";
    GETTRACKID(name) external "cQTMovieGetTrackID";
    ENABLETRACK(track, enable) external "cQTMovieEnableTrack";
    ISTRACKENABLED(track) external "cQTMovieIsTrackEnabled";
    FINDFORWARD(text, caseSensitive, wrapAround) external "cQTMovieFindForward";
    FINDBACKWARD(text, caseSensitive, wrapAround) external "cQTMovieFindBackward";
    FINDNEXT(text, caseSensitive, wrapAround) external "cQTMovieFindNext";
    FINDPREVIOUS(text, caseSensitive, wrapAround) external "cQTMovieFindPrevious";
    -- Wired actions (the playback build's native does nothing).
    CREATEWIRES() external "cQTMovieCreateWires";
end;
