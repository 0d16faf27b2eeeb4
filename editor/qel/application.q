-- The authoring program's application object: gApplication, an instance of cUIApplication.
-- Its natives install the application event handler, the 1/60 s timer and the Apple
-- Event handlers, and run and quit the event loop; the handlers send it the messages of
-- its qel part below.

class cUIApplication is ANY; has
    -- INTEGER: how close, in pixels, a dragged window's edge must come to its screen's
    -- edge to land on it (0 or less: never).
    POSITIONGRID;
    -- The cPluginList that loaded the "Edit" plug-ins, or NONE.
    PLUGINS;

    -- Installs the event handler, the 1/60 s timer and the six Apple Event handlers.
    INITIALIZEDATA() external "cUIApplicationInitializeData";
    -- Runs the event loop until QUIT.
    RUN() external "cUIApplicationRun";
    -- Leaves the event loop: RUN returns.
    QUIT() external "cUIApplicationQuit";
    -- BOOLEAN: RUN is inside the event loop.
    ISRUNNING() external "cUIApplicationIsRunning";
    -- Removes the event handler and the timer (the Apple Event handlers stay).
    TERMINATEDATA() external "cUIApplicationTerminateData";
    -- STRING: the folder holding the application, ending in "/".
    GETAPPLICATIONPATH() external "cUIApplicationGetApplicationPath";
    -- STRING: item 1 of the string list of that ID (empty when there is none).
    GETSTRING(id) external "cUIApplicationGetString";

    -- Asked to quit (the Quit item, the quit Apple Event): the program quits.
    DOQUIT() do self.QUIT(); end;
    -- Shows the text of an error code in the error alert; nothing for 0.
    REPORTERROR(code) do
        if code <> 0 then oUIErrorAlert.RUN(oErrorRange.GETTEXT(code, void)); end;
    end;
    -- The application came to the front or went behind another one.
    RESUME() do end;
    SUSPEND() do end;
    -- The timer's tick: IDLE, then POLL.
    IDLE() do end;
    POLL() do end;
    -- The object typed characters go to: the application itself until windows take focus.
    GETFOCUS() do result := self; end;
    -- A typed CHARACTER, and whether it came from the numeric keypad.
    KEYDOWN(character) do end;
    SETNUMPAD(keypad) do end;
    -- Opens or prints the document at path (a STRING) for the Finder.
    OPENFILE(path) do end;
    PRINTFILE(path) do end;
end;

-- The application's named services: the About box, the application's path, the key-up
-- message and the opener lookup.
object oUIApplication is ANY has
    -- The type map: answers LOOKUPWINTYPE(extension STRING) and LOOKUPMACTYPE(file type
    -- INTEGER) with an opener, or NONE.
    TYPEMAP;
    -- The splash as a modal About box.
    DOABOUT() external "oUIApplicationDoAbout";
    -- STRING: the application bundle's path.
    GETPATH() external "oUIApplicationGetPath";
    -- No effect.
    KEYUP() external "oUIApplicationKeyUp";
    -- The opener the type map names for the file at path: by extension, then by Finder
    -- file type; NONE when neither names one.
    LOOKUPOPENER(path) external "oUIApplicationLookupOpener";
end;

-- What the application's handlers send a window object through the window list's
-- DISPATCHWINDOW: a move to another display (old width, old height, new width, new height
-- of its structure) and a wheel turn (INTEGER delta, positive away from the user). The
-- window classes refine it.
class cUIWindowEvents is ANY; has
    ADJUST(oldWidth, oldHeight, newWidth, newHeight) do end;
    SCROLLWHEEL(delta) do end;
end;

-- A type map as LOOKUPOPENER asks it: the opener for a file extension (STRING) or a Finder
-- file type (INTEGER), or NONE. The opener list refines it.
class cUITypeMap is ANY; has
    LOOKUPWINTYPE(extension) do end;
    LOOKUPMACTYPE(fileType) do end;
end;
