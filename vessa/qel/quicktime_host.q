-- What QuickTime elements see of the host besides the stage (stage.q): the image element
-- whose pictures the QuickTime plug-in draws, and the opener list plug-ins announce the
-- file kinds they open to.

-- An image element: an element (its stage, clip region and colour, boxes.q) with a
-- graphics mode of its own.
class cImageElement is cElement; has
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
