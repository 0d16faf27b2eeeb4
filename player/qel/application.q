-- The player's application object: gApplication, the one instance of cRunApplication (or
-- of a class refining it). Its natives install the event handlers, the 1/60 s timer and
-- the menu bar, run the event loop, find the project to show and keep the quit state; the
-- handlers send it the qel messages below.

class cRunApplication has
    -- The player's window object (a cRunWindow), or NONE before it is made.
    WINDOW;
    -- STRING: the path of the project or document last opened, or NONE.
    PROJECTPATH;
    -- The cPluginList that loaded the plug-ins, or NONE.
    PLUGINS;

    -- Counts around callbacks that must not run (mouse tracking stops while above 0).
    AFTERBLOCKINGCALLBACKS() external "cRunApplicationAfterBlockingCallBacks";
    BEFOREBLOCKINGCALLBACKS() external "cRunApplicationBeforeBlockingCallBacks";
    -- Counts around a modal window (keys are passed on untouched while above 0).
    AFTERCLOSINGMODALWINDOW() external "cRunApplicationAfterClosingModalWindow";
    BEFOREOPENINGMODALWINDOW() external "cRunApplicationBeforeOpeningModalWindow";
    -- Forgets an asked quit.
    CANCELQUIT() external "cRunApplicationCancelQuit";
    -- The About box: the splash until Return, Enter or Escape.
    DOABOUT() external "cRunApplicationDoAbout";
    -- The open dialog for projects ("xp", "qp"); OPENFILE of the chosen path, which it also
    -- answers. Cancelling ends the calling code silently.
    DOOPEN() external "cRunApplicationDoOpen";
    -- Asks to quit without asking the user (QUIT), at once or after the mouse is released.
    FORCEQUIT() external "cRunApplicationForceQuit";
    -- STRING: the path of this module's file.
    GETPATH() external "cRunApplicationGetPath";
    -- Installs the Apple Event handlers, the event handler, the timer and the menu bar.
    INITIALIZEDATA() external "cRunApplicationInitializeData";
    -- BOOLEAN: the event loop runs.
    ISRUNNING() external "cRunApplicationIsRunning";
    -- Takes the first Apple Event (the files the player was opened with); without a
    -- project then, opens the first project file in the folder of path.
    LOCATEPROJECT(path) external "cRunApplicationLocateProject";
    -- Leaves the event loop.
    QUITDATA() external "cRunApplicationQuitData";
    -- Shows the text of an error code in a stop alert (nothing for 0); text, which a
    -- plug-in may pass with the code, is not read.
    REPORTERROR(code, text) external "cRunApplicationReportError";
    -- Runs the event loop until QUITDATA.
    RUN() external "cRunApplicationRun";
    -- Asks to quit (DOQUIT), at once or after the mouse is released.
    SENDQUIT() external "cRunApplicationSendQuit";
    -- Do nothing: the player has one name and no menu bar to hide.
    SETAPPLICATIONNAME(name) external "cRunApplicationSetApplicationName";
    SHOWMENUBAR(show) external "cRunApplicationShowMenuBar";
    -- Removes the event handler and the timer.
    TERMINATEDATA() external "cRunApplicationTerminateData";
    -- Tells windows the cursor entered, left, moved over or rests on them.
    TRACKCURSOR() external "cRunApplicationTrackCursor";

    -- Whether each menu command can be carried out now (BOOLEAN).
    CANOPEN() do result := true; end;
    CANCLOSE() do result := false; end;
    CANABOUT() do result := true; end;
    CANCLEAR() do result := false; end;
    CANCOPY() do result := false; end;
    CANCUT() do result := false; end;
    CANPRINT() do result := false; end;
    CANPAGESETUP() do result := false; end;
    CANPASTE() do result := false; end;
    CANSELECTALL() do result := false; end;
    CANQUIT() do result := true; end;
    CANUNDO() do result := false; end;
    -- The commands the player has nothing to do for.
    DOCLOSE() do end;
    DOCLEAR() do end;
    DOCOPY() do end;
    DOCUT() do end;
    DOPRINT() do end;
    DOPAGESETUP() do end;
    DOPASTE() do end;
    DOSELECTALL() do end;
    DOUNDO() do end;
    -- Quitting: asked (DOQUIT) or forced (QUIT); both leave the event loop.
    DOQUIT() do self.QUITDATA(); end;
    QUIT() do self.QUITDATA(); end;
    -- Activation of the player and the timer's tick.
    RESUME() do end;
    SUSPEND() do end;
    IDLE() do if not (self.WINDOW is? NONE) then self.WINDOW.IDLEPROJECT(); end; end;
    -- The stage's OFFSCREEN or ONSCREEN was made or replaced: the plug-ins are told.
    INITIALIZERUNTIME(stage) do
        if not (self.PLUGINS is? NONE) then self.PLUGINS.INITIALIZERUNTIME(stage); end;
    end;
    -- A typed CHARACTER, and whether it came from the numeric keypad.
    KEYDOWN(character) do end;
    SETNUMPAD(keypad) do end;
    -- The window object of a window's reference constant: the player has one window.
    GETWINDOW(reference) do result := self.WINDOW; end;
    -- Opens the project or document at path (a STRING).
    OPENFILE(path) do
        self.PROJECTPATH := path;
        if not (self.WINDOW is? NONE) then self.WINDOW.SHOWPROJECT(oProjectFiles.LOAD(path)); end;
    end;
    -- Prints the document at path: the player prints nothing.
    PRINTFILE(path) do end;
    -- BOOLEAN: a project is open.
    HASPROJECT() do result := self.PROJECTPATH <> void; end;
end;

-- What the application's handlers send a window object besides what its own class
-- declares: the cursor's way over the window (INTEGER x, y in the window's project
-- coordinates) and a move to another display (old width, old height, new width, new
-- height). The player's window class refines it.
class cRunWindowEvents has
    CURSORENTER(x, y) do end;
    CURSORLEAVE(x, y) do end;
    CURSORMOVED(x, y) do end;
    CURSORIDLE(x, y) do end;
    ADJUST(...) do end;
end;
