-- What QuickTime elements see of the host: the stage's drawing ports, the image element
-- whose pictures the QuickTime plug-in draws, and the opener list plug-ins announce the
-- file kinds they open to.

-- The stage. OFFSCREEN is its offscreen graphics world and ONSCREEN the window showing it
-- (POINTERs); QTOFFSCREEN and QTONSCREEN are the same for QuickTime elements, filled by the
-- QuickTime plug-in's service object (NONE until then).
class cRuntime has
    OFFSCREEN;
    ONSCREEN;
    QTOFFSCREEN;
    QTONSCREEN;
    -- POINTER or NONE: the graphics world QuickTime elements draw into.
    GETQTOFFSCREEN() do result := self.QTOFFSCREEN; end;
    -- POINTER or NONE: the window a movie controller may draw into directly.
    GETQTONSCREEN() do result := self.QTONSCREEN; end;
end;

-- An image element: its stage, the cRegion it clips to, its operation colour (RED, GREEN,
-- BLUE: 0 to 255) and its graphics mode.
class cImageElement is cElement; has
    RUNTIME;
    CLIPREGION;
    RED;
    GREEN;
    BLUE;
    -- INTEGER: the graphics mode; -1 asks for the picture's default.
    MODE;
    -- INTEGER: the graphics mode to draw with.
    GETMODE() do result := self.MODE; end;
end;

-- The opener list: each REGISTER adds a row ARRAY [opener, MIME type, file type,
-- extension] to ROWS (absent values NONE), in the order they come.
class cOpenerList has
    ROWS;
    REGISTER(opener, mimeType, fileType, extension) do
        if self.ROWS = void then
            self.ROWS := [[opener, mimeType, fileType, extension]];
        else
            self.ROWS := self.ROWS + [[opener, mimeType, fileType, extension]];
        end;
    end;
end;
