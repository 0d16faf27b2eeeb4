-- The authoring program's objects as the tests see them: every message the handlers send
-- the application object and the window list is noted (NOTE, tests/vessa/harness/edit/
-- edit_natives.cpp) before the program's own method runs.
class cRecordingEditApplication is cUIApplication; has
    -- INTEGER: the code OPENFILE raises after noting, or NONE.
    FAILCODE;
    -- Notes message with its arguments.
    NOTE(...) external "cRecordingEditApplicationNote";
    DOQUIT() do
        self.NOTE("DOQUIT");
        self.QUIT();
    end;
    REPORTERROR(code) do self.NOTE("REPORTERROR", code); end;
    RESUME() do self.NOTE("RESUME"); end;
    SUSPEND() do self.NOTE("SUSPEND"); end;
    IDLE() do self.NOTE("IDLE"); end;
    POLL() do self.NOTE("POLL"); end;
    KEYDOWN(character) do self.NOTE("KEYDOWN", character); end;
    SETNUMPAD(keypad) do self.NOTE("SETNUMPAD", keypad); end;
    OPENFILE(path) do
        self.NOTE("OPENFILE", path);
        if self.FAILCODE <> void then KERNEL.Signal(self.FAILCODE); end;
    end;
    PRINTFILE(path) do self.NOTE("PRINTFILE", path); end;
    -- A menu bar row's trigger and update: noted, and possible when value says so.
    TRIGGER(value) do self.NOTE("TRIGGER", value); end;
    POSSIBLE(value) do
        self.NOTE("POSSIBLE", value);
        result := value = "yes";
    end;
    -- Sends alert RUN (with text unless it is NONE); answers "after" only when it returned.
    RUNTHEN(alert, text) do
        if text is? NONE then alert.RUN(); else alert.RUN(text); end;
        result := "after";
    end;
    -- ARRAY of ten STRINGs, "a" to "j": titles and values of a dynamic list.
    LETTERS() do result := ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"]; end;
    -- oUIApplication's type map, set for a lookup (the object lives in the kernel heap).
    SETTYPEMAP(map) do
        KERNEL.Lock();
        oUIApplication.TYPEMAP := map;
        KERNEL.Unlock();
    end;
end;

-- The window list, noting its messages through gApplication.
class cRecordingWindowList is cUIWindowList; has
    BEFOREOPENINGMODALWINDOW() do gApplication.NOTE("BEFOREOPENINGMODALWINDOW"); end;
    AFTERCLOSINGMODALWINDOW() do gApplication.NOTE("AFTERCLOSINGMODALWINDOW"); end;
    BEFOREBLOCKINGCALLBACKS() do gApplication.NOTE("BEFOREBLOCKINGCALLBACKS"); end;
    AFTERBLOCKINGCALLBACKS() do gApplication.NOTE("AFTERBLOCKINGCALLBACKS"); end;
    POLLCURSOR() do gApplication.NOTE("POLLCURSOR"); end;
    DISPATCHWINDOW(reference, message, ...) do
        gApplication.NOTE("DISPATCHWINDOW", reference, message.ToString(), ...);
    end;
end;

-- The program's run with the recording objects.
class cRecordingEditProgram is cEditProgram; has
    NEWAPPLICATION() do result := new cRecordingEditApplication; end;
    NEWWINDOWLIST() do result := new cRecordingWindowList; end;
    -- What RUN does before the event loop, for tests that send the events themselves.
    SETUP() do
        gApplication := self.NEWAPPLICATION();
        gUIWindowList := self.NEWWINDOWLIST();
        gUIMenuBar := self.NEWMENUBAR();
        gUIMenuBar.INITIALIZE();
        gApplication.INITIALIZEDATA();
    end;
    TEARDOWN() do
        gApplication.TERMINATEDATA();
        gUIMenuBar.TERMINATE();
    end;
end;

-- A type map answering "by extension" for the extension in WINTYPE and "by type" for any
-- Finder type, noting each question.
class cRecordingTypeMap is cUITypeMap; has
    WINTYPE;
    LOOKUPWINTYPE(extension) do
        gApplication.NOTE("LOOKUPWINTYPE", extension);
        if extension = self.WINTYPE then result := "by extension"; end;
    end;
    LOOKUPMACTYPE(fileType) do
        gApplication.NOTE("LOOKUPMACTYPE", fileType);
        result := "by type";
    end;
end;
