-- Windows, their controls and views, and the window list's routing.
--
-- Every window is a cUIWindow (document windows a cUIFileWindow) behind which stands one
-- dialog; the dialog's items that the qel side handles are cUIControls, views among them
-- (cUIView). The window list, gUIWindowList, knows the open windows by their reference
-- numbers: the event handlers name a window by its number and a control by its window's
-- number and its item number, and the list forwards their messages.

-- The authoring program's part of the window list (cUIWindowList, vessa/qel/modifiers.q,
-- adds what both hosts share): the modal and callback brackets, cursor polling, the
-- cursors, and the routing of the handlers' messages to windows and controls.
class cUIHostWindowList is ANY; has
    -- ARRAY of [reference, window] rows: the windows GETWINDOW knows.
    WINDOWS;

    -- Around every modal window: floating windows are dimmed while one runs.
    BEFOREOPENINGMODALWINDOW() external "cUIWindowListBeforeOpeningModalWindow";
    AFTERCLOSINGMODALWINDOW() external "cUIWindowListAfterClosingModalWindow";
    -- Around code during which the timer sends nothing.
    BEFOREBLOCKINGCALLBACKS() external "cUIWindowListBeforeBlockingCallBacks";
    AFTERBLOCKINGCALLBACKS() external "cUIWindowListAfterBlockingCallBacks";
    -- BOOLEAN: a modal window runs; a view's click is being handled.
    ISMODAL() external "cUIWindowListIsModal";
    ISTRACKING() external "cUIWindowListIsTracking";
    -- The view under the mouse gets CURSORENTER, CURSORMOVED, CURSORIDLE, CURSORLEAVE;
    -- elsewhere the cursor is the arrow (the I-beam over a text field).
    POLLCURSOR() external "cUIWindowListPollCursor";
    -- The front visible non-floating window, and the next visible one behind window
    -- (GETWINDOW's answer for it), or NONE.
    GETFRONTFILEWINDOW() external "cUIWindowListGetFrontFileWindow";
    GETNEXTFILEWINDOW(window) external "cUIWindowListGetNextFileWindow";
    SETARROWCURSOR() external "cUIWindowListSetArrowCursor";
    SETCONTEXTCURSOR() external "cUIWindowListSetContextCursor";
    SETIBEAMCURSOR() external "cUIWindowListSetIBeamCursor";
    SETCROSSADDCURSOR() external "cUIWindowListSetCrossAddCursor";
    SETCROSSCURSOR() external "cUIWindowListSetCrossCursor";
    SETCROSSINTERSECTCURSOR() external "cUIWindowListSetCrossIntersectCursor";
    SETCROSSSUBTRACTCURSOR() external "cUIWindowListSetCrossSubtractCursor";
    SETHANDCURSOR() external "cUIWindowListSetHandCursor";
    SETLENSMINUSCURSOR() external "cUIWindowListSetLensMinusCursor";
    SETLENSNONECURSOR() external "cUIWindowListSetLensNoneCursor";
    SETLENSPLUSCURSOR() external "cUIWindowListSetLensPlusCursor";

    -- Names are one symbol whatever their case: parameters and locals keep clear of the
    -- field and message names.
    -- win is known as number (replacing what had that number).
    ADDWINDOW(win, number) do
        self.REMOVEWINDOW(number);
        if self.WINDOWS = void then self.WINDOWS := []; end;
        self.WINDOWS := self.WINDOWS + [[number, win]];
    end;
    -- Forgets the window of number, if any.
    REMOVEWINDOW(number) use kept; at; row; do
        if self.WINDOWS <> void then
            kept := [];
            from at := 1; while at <= self.WINDOWS.Count() loop
                row := self.WINDOWS.GetAt(at);
                if row.GetAt(1) <> number then kept := kept + [row]; end;
            step at := at + 1;
            end;
            self.WINDOWS := kept;
        end;
    end;
    -- The window of number, or NONE.
    GETWINDOW(number) use at; row; do
        if self.WINDOWS <> void then
            from at := 1; while at <= self.WINDOWS.Count() and result = void loop
                row := self.WINDOWS.GetAt(at);
                if row.GetAt(1) = number then result := row.GetAt(2); end;
            step at := at + 1;
            end;
        end;
    end;
    -- message with its arguments to the window of number; answers its result. A number no
    -- window has is ignored.
    DISPATCHWINDOW(number, message, ...) use win; do
        win := self.GETWINDOW(number);
        if win <> void then result := win.(message)(...); end;
    end;
    -- message with its arguments to control which of the window of number; answers its
    -- result. A number or an item that is not known is ignored.
    DISPATCHCONTROL(number, which, message, ...) use win; ctl; do
        win := self.GETWINDOW(number);
        if win <> void then
            ctl := win.GETCONTROL(which);
            if ctl <> void then result := ctl.(message)(...); end;
        end;
    end;
end;

-- The window toolkit's support: the window event handler's routine and its region.
object oUIWindowSupport is ANY has
    INITIALIZE() external "oUIWindowSupportInitialize";
    TERMINATE() external "oUIWindowSupportTerminate";
end;

-- File windows' support (nothing to set up).
object oUIFileWindowSupport is ANY has
    INITIALIZE() external "oUIFileWindowSupportInitialize";
    TERMINATE() external "oUIFileWindowSupportTerminate";
end;

-- Views' support: their event handler's routine.
object oUIViewSupport is ANY has
    INITIALIZE() external "oUIViewSupportInitialize";
    TERMINATE() external "oUIViewSupportTerminate";
end;

-- A window: one dialog made from 'DLOG' ID, its controls, its saved placement.
class cUIWindow is ANY; has
    -- POINTER: the dialog; NONE before opening and after termination.
    DATA;
    -- INTEGER: the 'DLOG' (and 'DITL') the dialog is made from.
    ID;
    -- INTEGERS: the saved placement, left, top, width and height of the content.
    STATE;
    -- BOOLEAN: the window's document has unsaved changes.
    ISDIRTY;
    -- INTEGER: the reference number the window is known by.
    REFERENCE;
    -- ARRAY of the window's cUIControls.
    CONTROLS;

    -- Makes the dialog, stores reference in it and sends INITIALIZE with the dialog.
    OPENDATA(reference) external "cUIWindowOpenData";
    -- Keeps the dialog, switches its attributes on and installs the event handler.
    INITIALIZEDATA(dialog) external "cUIWindowInitializeData";
    -- ACTIVATE(false), TERMINATE, then the dialog is disposed of.
    CLOSEDATA() external "cUIWindowCloseData";
    -- DATA becomes NONE.
    TERMINATEDATA() external "cUIWindowTerminateData";
    -- Moves and sizes the window to placement (INTEGERS), then ADJUST.
    STATETODATA(placement) external "cUIWindowStateToData";
    -- Writes the window's placement into placement (INTEGERS).
    DATATOSTATE(placement) external "cUIWindowDataToState";
    GETTITLE() external "cUIWindowGetTitle";
    -- The title, then the modified mark from ISDIRTY.
    SETTITLE(title) external "cUIWindowSetTitle";
    -- BOOLEAN: highlighted; visible.
    ISSELECTED() external "cUIWindowIsSelected";
    ISSHOWN() external "cUIWindowIsShown";
    -- Redraws the controls now.
    REFRESH() external "cUIWindowRefresh";
    -- Brings the window to the front.
    SELECT() external "cUIWindowSelect";
    -- Moves the content's top-left to global x, y and brings the window to the front.
    SETPOSITION(x, y) external "cUIWindowSetPosition";
    -- Sizes the content, then ADJUST.
    SETSIZE(width, height) external "cUIWindowSetSize";
    SHOW(shown) external "cUIWindowShow";
    -- The modified mark.
    SHOWDIRTY(dirty) external "cUIWindowShowDirty";

    -- Opens the window as number: known to gUIWindowList, then the dialog made.
    OPEN(number) do
        self.REFERENCE := number;
        gUIWindowList.ADDWINDOW(self, number);
        self.OPENDATA(number);
    end;
    -- Closes the window and forgets it.
    CLOSE() use number; do
        number := self.REFERENCE;
        self.CLOSEDATA();
        gUIWindowList.REMOVEWINDOW(number);
    end;
    INITIALIZE(dialog) do self.INITIALIZEDATA(dialog); end;
    -- The ends of the controls still bound, then the window's own.
    TERMINATE() use at; ctl; do
        if self.CONTROLS <> void then
            from at := 1; while at <= self.CONTROLS.Count() loop
                ctl := self.CONTROLS.GetAt(at);
                if ctl.DATA <> void then ctl.TERMINATEDATA(); end;
            step at := at + 1;
            end;
            self.CONTROLS := void;
        end;
        self.TERMINATEDATA();
    end;
    -- ctl becomes the window's control of item which.
    ADDCONTROL(ctl, which) do
        ctl.WINDOW := self;
        ctl.ITEM := which;
        ctl.INITIALIZEDATA(which);
        if self.CONTROLS = void then self.CONTROLS := []; end;
        self.CONTROLS := self.CONTROLS + [ctl];
    end;
    -- The control of item which, or NONE.
    GETCONTROL(which) use at; ctl; do
        if self.CONTROLS <> void then
            from at := 1; while at <= self.CONTROLS.Count() and result = void loop
                ctl := self.CONTROLS.GetAt(at);
                if ctl.ITEM = which then result := ctl; end;
            step at := at + 1;
            end;
        end;
    end;
    -- Puts a default placement into placement (INTEGERS): where the content is now.
    DEFAULTSTATE(placement) do self.DATATOSTATE(placement); end;

    -- What the window's handler tells: activation, a size change, a close request.
    ACTIVATE(active) do end;
    ADJUST(oldWidth, oldHeight, newWidth, newHeight) do end;
    GOAWAY(all) do end;
    -- INTEGER answers to the Window Manager's size questions.
    FITWIDTH(width) do result := width; end;
    FITHEIGHT(height) do result := height; end;
    GETMINWIDTH() do result := 64; end;
    GETMINHEIGHT() do result := 64; end;
    GETMAXWIDTH() do result := 32767; end;
    GETMAXHEIGHT() do result := 32767; end;
    -- The wheel over the window.
    SCROLLWHEEL(delta) do end;
end;

-- A document window: its default placement is staggered on the main screen.
class cUIFileWindow is cUIWindow; has
    -- The window's scroller: asked to adjust the default placement.
    SCROLLER;
    DEFAULTSTATE(placement) external "cUIFileWindowDefaultState";
end;

-- The base of every dialog item the qel side handles.
class cUIControl is ANY; has
    -- The cUIWindow owning the item.
    WINDOW;
    -- HANDLE: the item's control while bound, NONE otherwise.
    DATA;
    -- INTEGER: the item number.
    ITEM;
    -- Binds self to the control of item of WINDOW's dialog.
    INITIALIZEDATA(item) external "cUIControlInitializeData";
    -- Unbinds self.
    TERMINATEDATA() external "cUIControlTerminateData";
end;

-- A control whose drawing and mouse handling are qel code.
class cUIView is cUIControl; has
    -- POINTER: the port current when the running drawing scope began, or NONE.
    VIEWCONTEXT;
    -- INTEGER: the nesting depth of FRAME.
    VIEWCONTEXTCOUNTER;

    -- cUIControl's binding, then the view's event handler on the control.
    INITIALIZEDATA(item) external "cUIViewInitializeData";
    TERMINATEDATA() external "cUIViewTerminateData";
    -- The drawing state: saved and set, then restored.
    SETUP() external "cUIViewSetup";
    CLEANUP() external "cUIViewCleanup";
    -- Erases the view; subclasses draw the part x, y, width, height (view coordinates).
    DRAW(x, y, width, height) external "cUIViewDraw";
    -- SETUP, DRAW, CLEANUP for the part x, y, width, height (window coordinates).
    UPDATE(x, y, width, height) external "cUIViewUpdate";
    -- Drawing in the view outside an update: FRAME ... UNFRAME, nested as needed.
    FRAME() external "cUIViewFrame";
    UNFRAME() external "cUIViewUnframe";
    -- Marks the part x, y, width, height (view coordinates) for redrawing, or as drawn.
    INVALIDATE(x, y, width, height) external "cUIViewInvalidate";
    VALIDATE(x, y, width, height) external "cUIViewValidate";
    -- Follows the mouse from x, y until the gesture ends; BOOLEAN: it ran.
    TRACK(x, y, atOnce, dragMode) external "cUIViewTrack";

    -- What the view's handler and the cursor poll tell.
    HILITE(active) do end;
    CLICK(x, y, count) do end;
    CURSORENTER(x, y) do end;
    CURSORMOVED(x, y) do end;
    CURSORIDLE(x, y) do end;
    CURSORLEAVE(x, y) do end;
    -- What TRACK tells.
    MOUSEDOWN(x, y) do end;
    MOUSEMOVING(x, y) do end;
    SCROLLMOUSE(x, y, still) do end;
    MOUSEDOWNSTEP(x, y) do end;
    MOUSEUPSTEP(x, y) do end;
    MOUSEUP(x, y) do end;
end;

-- The media palette's part the window list needs: a modal window closed.
class cUIMediaPalette is ANY; has
    REFRESHMEDIA() do end;
end;
