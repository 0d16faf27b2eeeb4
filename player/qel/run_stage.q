-- The player's stage: a cRuntime that also hears of the window's activation and of the
-- mouse in the project area (points in the window port's local coordinates). Elements that
-- follow the mouse come with their plug-ins; until then these do nothing.
class cRunRuntime is cRuntime; has
    ACTIVATE(active) do end;
    MOUSEDOWN(x, y, clicks) do end;
    MOUSEMOVED(x, y) do end;
    MOUSEIDLE(x, y) do end;
    MOUSEUP(x, y) do end;
    -- Gives the offscreen back when the player ends (the window and its regions go with
    -- the window's TERMINATEDATA).
    RELEASEOFFSCREEN() use world; do
        world := self.OFFSCREEN;
        if not (world is? NONE) then
            self.OFFSCREEN := void;
            self.DELETEOFFSCREEN(world);
        end;
    end;
end;
