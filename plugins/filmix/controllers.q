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
    -- Wired actions: the authoring build's CREATEWIRES (sent by CREATECONTROLLER) reports
    -- each action of the movie's sprite and Flash samples that sends the application a
    -- number and a text, or a message text, through INSERTNUMBERWIRE and INSERTMESSAGEWIRE;
    -- the playback build's reports nothing. Answers CONTROLLERDATA.
    CREATEWIRES() external "cQTMovieCreateWires";
    -- ARRAYs the editors read, in the order reported: [number, text] pairs, and texts.
    NUMBERWIRES;
    MESSAGEWIRES;
    INSERTNUMBERWIRE(number, text) do
        if self.NUMBERWIRES = void then self.NUMBERWIRES := []; end;
        self.NUMBERWIRES := self.NUMBERWIRES + [[number, text]];
    end;
    INSERTMESSAGEWIRE(text) do
        if self.MESSAGEWIRES = void then self.MESSAGEWIRES := []; end;
        self.MESSAGEWIRES := self.MESSAGEWIRES + [text];
    end;
    -- Empties both lists (before the editors list another movie's wires).
    FORGETWIRES() do
        self.NUMBERWIRES := void;
        self.MESSAGEWIRES := void;
    end;

    -- A movie on a shown document: the file or archived item at URL (relative to the
    -- project's BASEURL), its controller bar shown when CONTROLLED, composed with the
    -- other elements when LAYERED, started when it opens when AUTOPLAY is true.
    URL;
    AUTOPLAY;
    -- BOOLEAN: a LOOPING movie reached its end; the next IDLE starts it over (not from
    -- inside the controller's report of the stop).
    RESTART;
    -- Makes the record and the controller, places them and starts the movie. A file is
    -- read where it lies; an archived item is copied into memory first.
    OPEN() use location; loader; do
        self.cElement:OPEN();
        if not (self.CONTROLLED is? BOOLEAN) then self.CONTROLLED := false; end;
        if not (self.LAYERED is? BOOLEAN) then self.LAYERED := false; end;
        if not (self.WIRED is? BOOLEAN) then self.WIRED := false; end;
        location := oMedia.RESOLVE(self.RUNTIME, self.URL);
        if oMedia.ITEMOF(location) = "" then
            self.CREATEDATAWITHURL(location);
        else
            loader := oMedia.LOADTOMEMORY(location);
            self.CREATEDATABUFFERED(loader.DATA, loader.SIZE);
            oMedia.FREEDATA(loader);
            loader := void;
        end;
        self.RESTART := false;
        self.CREATECONTROLLER();
        self.TRANSFORMDATA();
        if self.AUTOPLAY = true then self.RUNDATA(true); end;
    undo
        if not (loader is? NONE) then oMedia.FREEDATA(loader); end;
    end;
    -- The controller's idle time; a finished LOOPING movie starts over from 0.
    IDLE() do
        self.IDLEDATA();
        if self.RESTART = true then
            self.RESTART := false;
            self.SETMEDIATIME(0);
            self.RUNDATA(true);
        end;
    end;
    -- Ends the record: no movie or controller stays live.
    CLOSE() do
        self.DELETEDATA();
        self.RESTART := false;
        self.cElement:CLOSE();
    end;

    -- What the controller reports (gQTStuff's DISPATCHCONTROLLER brings it here).
    -- The movie stopped at its end (or at 0): it is finished, the listener hears it, and a
    -- LOOPING movie starts over on the next IDLE.
    SETMEDIAISFINISHED() do
        self.MEDIAISFINISHED := true;
        self.POSTEVENT(CFINISHEDEVENT);
        if self.LOOPING = true then self.RESTART := true; end;
    end;
    -- The rate changed (percent). A stop keeps RATE, so the next RUNDATA(true) plays at
    -- the rate it last played at.
    RATECHANGED(percent) do
        if percent <> 0 then
            self.RATE := percent;
            self.MEDIAISFINISHED := false;
        end;
    end;
    -- The movie moved to moment (in units a second): TIME follows, in TIMESCALE.
    TIMECHANGED(moment, units) use own; do
        own := self.GETTIMESCALE();
        if (units is? INTEGER) and (units > 0) and (units <> own) then
            self.TIME := (moment * own) / units;
        else
            self.TIME := moment;
        end;
    end;
    -- The controller's size changed: the stage composes the element again.
    SIZECHANGED() do self.INVALIDATEDATA(); end;
    -- The movie was edited: its new duration (movie's time scale).
    DURATIONCHANGED(length) do self.MEDIADURATION := length; end;
    -- INTEGER: the time scale the element's qel code works in.
    GETTIMESCALE() do
        result := self.TIMESCALE;
        if not (result is? INTEGER) then result := self.MEDIATIMESCALE; end;
        if not (result is? INTEGER) then result := 600; end;
    end;
    -- Links, time limits, wired actions and status codes go to the listener as events.
    EXECUTEHREF(link) do self.POSTEVENT(CQTLINKEVENT, link); end;
    EXECUTELIMIT(lowest, highest) do self.POSTEVENT(CQTLIMITEVENT, lowest, highest); end;
    EXECUTENUMBERWIRE(wireNumber, wireText) do self.POSTEVENT(CQTWIREEVENT, wireNumber, wireText); end;
    EXECUTEMESSAGEWIRE(wireText) do self.POSTEVENT(CQTMESSAGEEVENT, wireText); end;
    EXECUTESTATUS(status) do self.POSTEVENT(CQTSTATUSEVENT, status); end;
end;

-- The events a movie posts besides CFINISHEDEVENT, each with the values the controller
-- reported: a link's URL; the time limits (minimum, maximum in TIMESCALE); a wired
-- action's number and text; a message text; a streaming status code (-1: an error).
class CQTLINKEVENT is cEventOption; end;
class CQTLIMITEVENT is cEventOption; end;
class CQTWIREEVENT is cEventOption; end;
class CQTMESSAGEEVENT is cEventOption; end;
class CQTSTATUSEVENT is cEventOption; end;
