-- What printing an element asks of the stage. (Kept apart from the stage's own
-- declarations until they meet: on joining them, these three methods and OFFSCREEN move
-- into the stage's class cRuntime and this file goes.)
class cRuntime has
    -- POINTER: the offscreen graphics world (a handle-table id of the graphics world kind).
    OFFSCREEN;
    -- Puts the stage into its print state for element, and back.
    PRINTSETUP(element) do end;
    PRINTCLEANUP(element) do end;
    GETOFFSCREEN() do result := self.OFFSCREEN; end;
end;
