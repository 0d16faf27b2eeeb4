-- The player's one window: the stage (RUNTIME) shown in a project area centred in the
-- window, a border around it in the project's foreground colour and a 15-pixel strip along
-- the bottom. DISPLAYFLAG is the display mode: -2 a shaped window, -1 (any negative) a
-- normal window, 0 full screen at the screen's size, above 0 full screen at the project's.

class cRunWindow is cRunWindowEvents; has
    -- The stage (a cRuntime) that draws the project.
    RUNTIME;
    -- INTEGER: the display mode; it must hold an INTEGER before the first CHANGEDISPLAY.
    DISPLAYFLAG;

    -- Makes the window's port current, clipped to the project area; the stage's ACTIVATE.
    ACTIVATE(active) external "cRunWindowActivate";
    -- Lays the window out into project area, border and strip (ADJUSTRUNTIME with the
    -- project area's size); the project area's top-left becomes the port's (0, 0).
    ADJUSTWINDOW() external "cRunWindowAdjustWindow";
    -- Switches to the display mode; shape and caption are cRegions (mode -2) or NONE.
    CHANGEDISPLAY(mode, shape, caption) external "cRunWindowChangeDisplay";
    -- Saves the current port and makes the window's current; UNFRAME restores it.
    FRAME() external "cRunWindowFrame";
    -- Makes the window, hidden: a floating utility window when floating is true.
    INITIALIZEDATA(floating) external "cRunWindowInitializeData";
    -- BOOLEAN: the window is visible.
    ISSHOWN() external "cRunWindowIsShown";
    SETTITLE(title) external "cRunWindowSetTitle";
    -- Shows the window when show is true, hides it when false.
    SHOW(show) external "cRunWindowShow";
    -- Disposes of the window.
    TERMINATEDATA() external "cRunWindowTerminateData";
    -- Follows a click at the global point (x, y) until the button is released, sending
    -- the stage MOUSEDOWN, MOUSEMOVED, MOUSEIDLE and MOUSEUP.
    TRACKMOUSE(x, y, clicks) external "cRunWindowTrackMouse";
    UNFRAME() external "cRunWindowUnframe";
    -- Redraws the visible parts of border, project area (DRAW) and strip.
    UPDATE() external "cRunWindowUpdate";

    -- The project the stage shows, or NONE.
    GETPROJECT() use stage; do
        stage := self.RUNTIME;
        if not (stage is? NONE) then result := stage.PROJECT; end;
    end;
    -- INTEGERs: the project's size (only the low 16 bits count); 640 by 480 without one.
    GETMAXWIDTH() use shown; do
        shown := self.GETPROJECT();
        if shown is? NONE then result := 640; else result := shown.WIDTH; end;
    end;
    GETMAXHEIGHT() use shown; do
        shown := self.GETPROJECT();
        if shown is? NONE then result := 480; else result := shown.HEIGHT; end;
    end;
    -- INTEGERs: the smallest project area the user may size the window to.
    GETMINWIDTH() do result := 128; end;
    GETMINHEIGHT() do result := 96; end;
    -- The window's size changed: (width, height), or (old width, old height, width,
    -- height) from a display change. The layout follows, and a shown window is redrawn (a
    -- hidden one is when it shows).
    ADJUST(...) do
        self.ADJUSTWINDOW();
        if self.ISSHOWN() then self.UPDATE(); end;
    end;
    -- The project area is width by height: a stage offscreen of that size (at least 1 by
    -- 1), clipped to all of it.
    ADJUSTRUNTIME(width, height) use stage; world; do
        stage := self.RUNTIME;
        if width < 1 then width := 1; end;
        if height < 1 then height := 1; end;
        world := stage.OFFSCREEN;
        if not (world is? NONE) then
            if stage.GETOFFSCREENWIDTH() <> width or stage.GETOFFSCREENHEIGHT() <> height then
                stage.OFFSCREEN := void;
                stage.DELETEOFFSCREEN(world);
            end;
        end;
        if stage.OFFSCREEN is? NONE then
            stage.OFFSCREEN := stage.CREATEOFFSCREEN(width, height);
            gApplication.INITIALIZERUNTIME(stage);
        end;
        if stage.CLIPREGION is? NONE then
            stage.CLIPREGION := (new cRegion).WITHRECTANGLE(0, 0, width, height);
        else
            stage.CLIPREGION.SETRECTANGLE(0, 0, width, height);
        end;
        if stage.MASKREGION is? NONE then stage.MASKREGION := (new cRegion).WITHRECTANGLE(0, 0, 0, 0); end;
    end;
    -- Shows the part (x, y, width, height) of the project area: added to the stage's mask,
    -- then refreshed.
    DRAW(x, y, width, height) use part; do
        part := (new cRegion).WITHRECTANGLE(x, y, width, height);
        self.RUNTIME.MASKREGION.ADD(part);
        part.TERMINATEDATA();
        self.RUNTIME.REFRESHSCREENS();
    end;
    -- Shows project: the stage's project, document and opening transition, the title, and
    -- the project's display mode (a normal window when it has none). The document shown
    -- before is closed first; the new one opens before anything of it is drawn, on a stage
    -- offscreen of the project's size when the stage has none yet.
    SHOWPROJECT(opened) use stage; chosen; shown; do
        self.CLOSEPROJECT();
        stage := self.RUNTIME;
        stage.PROJECT := opened;
        if stage.OFFSCREEN is? NONE then self.ADJUSTRUNTIME(self.GETMAXWIDTH(), self.GETMAXHEIGHT()); end;
        shown := opened.DOCUMENT;
        if shown has? OPEN then shown.OPEN(stage); end;
        stage.DOCUMENT := shown;
        stage.TRANSITION := opened.TRANSITION;
        if opened.TITLE is? STRING then self.SETTITLE(opened.TITLE); end;
        chosen := opened.DISPLAYMODE;
        if not (chosen is? INTEGER) then chosen := -1; end;
        self.CHANGEDISPLAY(chosen, void, void);
    end;
    -- Closes the document shown (its elements release all they hold); the stage shows none.
    CLOSEPROJECT() use stage; shown; do
        stage := self.RUNTIME;
        shown := stage.DOCUMENT;
        stage.DOCUMENT := void;
        stage.TRANSITION := void;
        if shown has? CLOSE then shown.CLOSE(); end;
    end;
    -- The timer's tick: the document shown idles, then what its elements marked in the
    -- stage's mask (INVALIDATEDATA) is composed and shown.
    IDLEPROJECT() use shown; stage; do
        stage := self.RUNTIME;
        shown := stage.DOCUMENT;
        if shown has? IDLE then shown.IDLE(); end;
        if (not (stage.ONSCREEN is? NONE)) and (not (stage.MASKREGION is? NONE)) then
            if not stage.MASKREGION.ISEMPTY() then stage.REFRESHSCREENS(); end;
        end;
    end;
    -- The close box (zoom false) asks the player to quit; the zoom box does nothing.
    GOAWAY(zoom) do if not zoom then gApplication.SENDQUIT(); end; end;
end;
