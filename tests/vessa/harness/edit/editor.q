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

-- The window list, noting its messages through gApplication before its own methods run.
class cRecordingWindowList is cUIWindowList; has
    BEFOREOPENINGMODALWINDOW() do
        gApplication.NOTE("BEFOREOPENINGMODALWINDOW");
        self.cUIHostWindowList:BEFOREOPENINGMODALWINDOW();
    end;
    AFTERCLOSINGMODALWINDOW() do
        gApplication.NOTE("AFTERCLOSINGMODALWINDOW");
        self.cUIHostWindowList:AFTERCLOSINGMODALWINDOW();
    end;
    BEFOREBLOCKINGCALLBACKS() do
        gApplication.NOTE("BEFOREBLOCKINGCALLBACKS");
        self.cUIHostWindowList:BEFOREBLOCKINGCALLBACKS();
    end;
    AFTERBLOCKINGCALLBACKS() do
        gApplication.NOTE("AFTERBLOCKINGCALLBACKS");
        self.cUIHostWindowList:AFTERBLOCKINGCALLBACKS();
    end;
    POLLCURSOR() do
        gApplication.NOTE("POLLCURSOR");
        self.cUIHostWindowList:POLLCURSOR();
    end;
    DISPATCHWINDOW(reference, message, ...) do
        gApplication.NOTE("DISPATCHWINDOW", reference, message.ToString(), ...);
        result := self.cUIHostWindowList:DISPATCHWINDOW(reference, message, ...);
    end;
end;

-- The media palette, noting REFRESHMEDIA.
class cRecordingMediaPalette is cUIMediaPalette; has
    REFRESHMEDIA() do gApplication.NOTE("REFRESHMEDIA"); end;
end;

-- A document window noting what its handler tells it, with fixed size answers: ideal
-- 300 x 200, at least 150 x 120, at most 700 x 500.
class cRecordingWindow is cUIFileWindow; has
    -- STRING: the window's name in the notes.
    NAME;
    ACTIVATE(active) do gApplication.NOTE("ACTIVATE", self.NAME, active); end;
    ADJUST(oldWidth, oldHeight, newWidth, newHeight) do
        gApplication.NOTE("ADJUST", self.NAME, oldWidth, oldHeight, newWidth, newHeight);
    end;
    GOAWAY(all) do gApplication.NOTE("GOAWAY", self.NAME, all); end;
    FITWIDTH(width) do result := 300; end;
    FITHEIGHT(height) do result := 200; end;
    GETMINWIDTH() do result := 150; end;
    GETMINHEIGHT() do result := 120; end;
    GETMAXWIDTH() do result := 700; end;
    GETMAXHEIGHT() do result := 500; end;
    -- A placement vector of the four elements.
    PLACEMENT(left, top, width, height) do
        result := {0, 0, 0, 0}.Resize(4);
        result.PutAt(left, 1);
        result.PutAt(top, 2);
        result.PutAt(width, 3);
        result.PutAt(height, 4);
    end;
    -- ctl becomes the window's only control, as item which, without a dialog item.
    ADOPT(ctl, which) do
        ctl.ITEM := which;
        ctl.WINDOW := self;
        self.CONTROLS := [ctl];
    end;
    -- A vector of three elements, too short for a placement.
    SHORTPLACEMENT() do result := {0, 0, 0}.Resize(3); end;
end;

-- A scroller noting the default placements it is asked to adjust.
class cRecordingScroller is ANY; has
    DEFAULTSTATE(placement) do
        gApplication.NOTE("SCROLLER", placement.GetAt(1), placement.GetAt(2), placement.GetAt(3), placement.GetAt(4));
    end;
end;

-- Drawing for the views' tests.
object oEditTestDrawing is ANY has
    -- Paints x, y, width, height of the current port black.
    PAINTRECT(x, y, width, height) external "oEditTestDrawingPaintRect";
end;

-- A view noting what reaches it (as NAME). DRAW erases the view, then paints PAINT (an
-- ARRAY x, y, width, height in view coordinates) black when it is set. CLICK raises
-- CLICKCODE after noting when that is set; with TRACKING true it runs TRACK(x, y, ATONCE,
-- DRAGMODE) and notes the answer; with CONTEXTUAL true it shows the contextual menu there.
class cRecordingView is cUIView; has
    NAME;
    PAINT;
    CLICKCODE;
    TRACKING;
    ATONCE;
    DRAGMODE;
    CONTEXTUAL;
    -- PAINT := [x, y, width, height].
    PAINTS(x, y, width, height) do self.PAINT := [x, y, width, height]; end;
    DRAW(x, y, width, height) do
        gApplication.NOTE("DRAW", self.NAME, x, y, width, height);
        self.cUIView:DRAW(x, y, width, height);
        if self.PAINT <> void then
            oEditTestDrawing.PAINTRECT(self.PAINT.GetAt(1), self.PAINT.GetAt(2), self.PAINT.GetAt(3), self.PAINT.GetAt(4));
        end;
    end;
    SETUP() do
        gApplication.NOTE("SETUP", self.NAME);
        self.cUIView:SETUP();
    end;
    CLEANUP() do
        gApplication.NOTE("CLEANUP", self.NAME);
        self.cUIView:CLEANUP();
    end;
    HILITE(active) do gApplication.NOTE("HILITE", self.NAME, active); end;
    CLICK(x, y, count) do
        gApplication.NOTE("CLICK", self.NAME, x, y, count, gModifiers.CONTROLKEY, gUIWindowList.ISTRACKING());
        if self.CLICKCODE <> void then KERNEL.Signal(self.CLICKCODE); end;
        if self.TRACKING = true then
            gApplication.NOTE("TRACK", self.TRACK(x, y, self.ATONCE, self.DRAGMODE));
        end;
        if self.CONTEXTUAL = true then gUIMenuBar.TRACKCONTEXTUALMENU(self, x, y); end;
    end;
    CURSORENTER(x, y) do gApplication.NOTE("CURSORENTER", self.NAME, x, y); end;
    CURSORMOVED(x, y) do gApplication.NOTE("CURSORMOVED", self.NAME, x, y); end;
    CURSORIDLE(x, y) do gApplication.NOTE("CURSORIDLE", self.NAME, x, y); end;
    CURSORLEAVE(x, y) do gApplication.NOTE("CURSORLEAVE", self.NAME, x, y); end;
    MOUSEDOWN(x, y) do gApplication.NOTE("MOUSEDOWN", x, y); end;
    MOUSEMOVING(x, y) do gApplication.NOTE("MOUSEMOVING", x, y); end;
    SCROLLMOUSE(x, y, still) do gApplication.NOTE("SCROLLMOUSE", x, y, still); end;
    MOUSEDOWNSTEP(x, y) do gApplication.NOTE("MOUSEDOWNSTEP", x, y); end;
    MOUSEUPSTEP(x, y) do gApplication.NOTE("MOUSEUPSTEP", x, y); end;
    MOUSEUP(x, y) do gApplication.NOTE("MOUSEUP", x, y); end;
end;

-- The program's run with the recording objects.
class cRecordingEditProgram is cEditProgram; has
    NEWAPPLICATION() do result := new cRecordingEditApplication; end;
    NEWWINDOWLIST() do result := new cRecordingWindowList; end;
    -- What RUN does before the event loop, for tests that send the events themselves.
    NEWMEDIAPALETTE() do result := new cRecordingMediaPalette; end;
    SETUP() use support; at; do
        gApplication := self.NEWAPPLICATION();
        gUIWindowList := self.NEWWINDOWLIST();
        gUIMenuBar := self.NEWMENUBAR();
        gUIMediaPalette := self.NEWMEDIAPALETTE();
        support := self.SUPPORTOBJECTS();
        from at := 1; while at <= support.Count() loop
            support.GetAt(at).INITIALIZE();
        step at := at + 1;
        end;
        gUIMenuBar.INITIALIZE();
        gApplication.INITIALIZEDATA();
    end;
    TEARDOWN() use support; at; do
        gApplication.TERMINATEDATA();
        gUIMenuBar.TERMINATE();
        support := self.SUPPORTOBJECTS();
        from at := support.Count(); while at >= 1 loop
            support.GetAt(at).TERMINATE();
        step at := at - 1;
        end;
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
