-- The Windows sound test host's main module. It is named as the player's host module and
-- declares what the compiled RunChime module imports from it (the event and status
-- classes, cElement with the fields and messages the sound natives use, oMedia), so that
-- RunChime.dll's module binds to it. Its program loads RunChime.dll, makes a sound
-- element, pushes each sound file the host was given, starts it and idles it until it
-- finished or failed, printing the element's events in order.
module is RunVessa
import KERNEL;
end;

class CFINISHEDEVENT is ANY; end;
class cEventOption is ANY; end;
class cOptionEvent is ANY; has
    OPTION;
    VALUE;
end;
class cErrorStatus is ANY; has
    ERRORNUMBER;
    INITIALIZE(code) do self.ERRORNUMBER := code; result := self; end;
end;

-- The host's services: printing a line, sleeping, the program's arguments, and the
-- graphics world the stage hands the engine.
object oSoundHost is ANY has
    PRINT(text) external "cSoundHostPrint";
    SLEEP(milliseconds) external "cSoundHostSleep";
    ARGUMENT(n) external "cSoundHostArgument";
    -- BOOLEAN: whether argument n is a local file's path rather than a URL ("scheme://").
    ISLOCALFILE(n) external "cSoundHostIsLocalFile";
    ARGUMENTCOUNT() external "cSoundHostArgumentCount";
    WORLD() external "cSoundHostWorld";
end;

-- The stage: always running; its QuickTime world is the host's.
object oStage is ANY has
    ISRUNNING() do result := true; end;
    GETQTOFFSCREEN() do result := oSoundHost.WORLD(); end;
end;

-- Media lookups of an element that opens itself; the program pushes its files instead.
object oMedia is ANY has
    RESOLVE(stage, url) do result := url; end;
    LOADTOFILE(location) do result := location; end;
    ITEMOF(location) do result := ""; end;
    FORGETCOPY(file) do end;
end;

class cElement is ANY; has
    RUNTIME;
    LOOPING;
    TIMESCALE;
    RATE;
    -- BOOLEAN: set once the element reported a failure.
    FAILED;
    -- Prints the event's class.
    POSTEVENT(event, ...) do oSoundHost.PRINT("event " + event.ToString()); end;
    FAIL(code) do
        self.FAILED := true;
        oSoundHost.PRINT("failed " + code.ToString());
    end;
end;

-- The sound element's messages the program sends (the element's class, cTavimo, comes
-- with the plug-in and is not known when this module compiles).
class cSoundElementMessages is ANY; has
    FINISHED;
    DEFAULTS() do end;
    OpenSoundData() do end;
    PushURL(url, isLocalFile, schedule) do end;
    Start(start) do end;
    IdleData() do end;
    CloseSoundData() do end;
end;

program RunVessa(...) use plugin; type; element; index; answer; turns; do
    plugin := KERNEL.LoadPlugin("RunChime");
    type := KERNEL.Fetch("RunChime!cTavimo");
    from index := 1; while index <= oSoundHost.ARGUMENTCOUNT() loop
        oSoundHost.PRINT("playing file " + index.ToString());
        element := new type;
        element.RUNTIME := oStage;
        element.FINISHED := false;
        element.FAILED := false;
        element.DEFAULTS();
        element.OpenSoundData();
        answer := element.PushURL(oSoundHost.ARGUMENT(index), oSoundHost.ISLOCALFILE(index), 0);
        if answer is? cErrorStatus then oSoundHost.PRINT("push failed " + answer.ERRORNUMBER.ToString()); end;
        element.Start(true);
        from turns := 0; while (not element.FINISHED) and (not element.FAILED) and (turns < 4000) loop
            element.IdleData();
            oSoundHost.SLEEP(5);
        step turns := turns + 1; end;
        element.CloseSoundData();
    step index := index + 1; end;
    oSoundHost.PRINT("sound host ok");
end;
