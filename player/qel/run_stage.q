-- The player's stage: a cRuntime that also hears of the window's activation and of the
-- mouse in the project area (points in the window port's local coordinates). Elements that
-- follow the mouse come with their plug-ins; until then these do nothing.
class cRunRuntime is cRuntime; has
    ACTIVATE(active) do end;
    MOUSEDOWN(x, y, clicks) do end;
    MOUSEMOVED(x, y) do end;
    MOUSEIDLE(x, y) do end;
    MOUSEUP(x, y) do end;
    -- An element's failure is shown by the application.
    REPORTERROR(code) do gApplication.REPORTERROR(code, NONE); end;
    -- Gives back what the window's layout made for the stage when the player ends: the
    -- offscreen and the clip and mask regions.
    RELEASESTAGE() use world; do
        world := self.OFFSCREEN;
        if not (world is? NONE) then
            self.OFFSCREEN := void;
            self.DELETEOFFSCREEN(world);
        end;
        if not (self.CLIPREGION is? NONE) then self.CLIPREGION.TERMINATEDATA(); self.CLIPREGION := void; end;
        if not (self.MASKREGION is? NONE) then self.MASKREGION.TERMINATEDATA(); self.MASKREGION := void; end;
    end;
end;
