-- The stage. OFFSCREEN is its offscreen graphics world and ONSCREEN the window showing it
-- (POINTERs: handle-table ids of the graphics world kind); QTOFFSCREEN and QTONSCREEN are
-- the same for QuickTime elements, filled by the QuickTime plug-in's service object (NONE
-- until then).
class cRuntime has
    OFFSCREEN;
    ONSCREEN;
    QTOFFSCREEN;
    QTONSCREEN;
    -- Puts the stage into its print state for element, and back.
    PRINTSETUP(element) do end;
    PRINTCLEANUP(element) do end;
    GETOFFSCREEN() do result := self.OFFSCREEN; end;
    -- POINTER or NONE: the graphics world QuickTime elements draw into.
    GETQTOFFSCREEN() do result := self.QTOFFSCREEN; end;
    -- POINTER or NONE: the window a movie controller may draw into directly.
    GETQTONSCREEN() do result := self.QTONSCREEN; end;
end;
