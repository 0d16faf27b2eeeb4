-- The stage: an offscreen graphics world in which the document is composed, and the window
-- the composed pixels are copied to, through the mask or by a pending transition.

-- The stage's colours are the PROJECT's FORE... and BACK... fields (cProject, declared
-- with the project's base URL in vessa/qel/flags_and_hashing.q).

class cRuntime has
    -- POINTER: the offscreen graphics world (a handle-table id of the graphics world kind).
    OFFSCREEN;
    -- POINTER: the window that shows the stage (a handle-table id of the window kind).
    ONSCREEN;
    -- POINTER or NONE: the offscreen and the window as recorded for QuickTime drawing.
    QTOFFSCREEN;
    QTONSCREEN;
    -- cRegion: where the document is drawn, in stage coordinates.
    CLIPREGION;
    -- cRegion: what is still to be copied to the window; each refresh empties it.
    MASKREGION;
    -- The project (its colours), or NONE.
    PROJECT;
    -- The document shown (UPDATE(x, y, width, height), UPDATED), or NONE.
    DOCUMENT;
    -- The transition the next refresh runs once (UPDATE(stage, x, y, width, height)), or NONE.
    TRANSITION;
    -- Anything while a layout tracks the mouse: FLUSHMOUSE then keeps mouse events.
    MOUSELAYOUT;

    -- POINTER: a new offscreen world width by height, painted black (not stored).
    CREATEOFFSCREEN(width, height) external "cRuntimeCreateOffscreen";
    -- Disposes of the offscreen world the POINTER names.
    DELETEOFFSCREEN(offscreen) external "cRuntimeDeleteOffscreen";
    -- INTEGERs: the size of OFFSCREEN.
    GETOFFSCREENWIDTH() external "cRuntimeGetOffscreenWidth";
    GETOFFSCREENHEIGHT() external "cRuntimeGetOffscreenHeight";
    -- Composes the mask's bounding box and shows the mask's area; answers DOCUMENT, or
    -- NONE when the clip or the mask is empty.
    REFRESHSCREENS() external "cRuntimeRefreshScreens";
    -- Does nothing.
    REFRESHEDSCREENS() external "cRuntimeRefreshedScreens";
    -- Discards the queued key events.
    FLUSHKEYBOARD() external "cRuntimeFlushKeyboard";
    -- Discards the queued mouse presses and releases while MOUSELAYOUT is NONE.
    FLUSHMOUSE() external "cRuntimeFlushMouse";
    -- Shows (true) or hides (false) the cursor, counted.
    SHOWCURSOR(show) external "cRuntimeShowCursor";
    -- Records the correction the output volume needs to read back as set.
    INTIALIZESESSIONVOLUME() external "cRuntimeIntializeSessionVolume";
    -- Applies that correction.
    TERMINATESESSIONVOLUME() external "cRuntimeTerminateSessionVolume";
    -- INTEGER: the output volume in percent.
    GETVOLUME() external "cRuntimeGetVolume";
    -- Sets the output volume of both channels in percent (clamped to 0 to 100).
    SETVOLUME(percent) external "cRuntimeSetVolume";

    -- BOOLEAN or NONE: true while the project plays on the stage (false while it is edited).
    RUNNING;
    -- BOOLEAN: whether the project plays on the stage.
    ISRUNNING() do
        result := false;
        if self.RUNNING <> void then result := self.RUNNING; end;
    end;

    GETONSCREEN() do result := self.ONSCREEN; end;
    GETOFFSCREEN() do result := self.OFFSCREEN; end;
    GETQTOFFSCREEN() do result := self.QTOFFSCREEN; end;
    GETQTONSCREEN() do result := self.QTONSCREEN; end;

    -- An element of the document failed (code): the host shows it; nothing here.
    REPORTERROR(code) do end;

    -- Printing an element (vessa/printing/element_print.cpp): puts the stage into its
    -- print state for element, and back.
    PRINTSETUP(element) do end;
    PRINTCLEANUP(element) do end;
end;

-- What a refresh sends to the stage's DOCUMENT (a project's document classes answer it).
class cStageDocument has
    -- Draws the rectangle (stage coordinates) into the current port: the offscreen,
    -- clipped to the stage's clip region.
    UPDATE(x, y, width, height) do end;
    -- The refresh has put the area on the window.
    UPDATED() do end;
end;
