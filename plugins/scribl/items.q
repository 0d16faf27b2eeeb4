-- Items of a styled text field: the hot items (links) and picture items the importers make.
-- The field keeps them in order; a picture run names its item by position.

class cTextItem is ANY; has
    -- Sets the item up for the field once an import has made it; nothing here.
    INITIALIZE(field) do end;
    -- Releases what the item holds; nothing here.
    TERMINATE(field) do end;
    -- Paints a picture item into the box (h, v, width, height) of the current port; a
    -- picture run of the text sends it. Nothing here.
    DRAW(h, v, width, height) do end;
    -- Prints a picture item into the box (h, v, width, height) of the printer's page; a
    -- picture run of a printed field sends it with -1 and NONE as the last two arguments.
    -- Nothing here.
    PRINT(h, v, width, height, mode, context) do end;
end;

-- A link: the text from FROMOFFSET to TOOFFSET acts on HOTTEXT (a STRING or NONE).
class cTextHotItem is cTextItem; has
    FROMOFFSET;
    TOOFFSET;
    HOTTEXT;
end;

-- A picture: its size in points (NONE until given), where it comes from, and its data in a
-- byte buffer made on first use.
class cTextPictureItem is cTextItem; has
    WIDTH;
    HEIGHT;
    URL;
    PICTUREDATA;
    PICTUREBUFFER() do
        if self.PICTUREDATA = void then self.PICTUREDATA := (new cDataVector).CREATE(0, 1024); end;
        result := self.PICTUREDATA;
    end;
    GETDATASIZE() do result := self.PICTUREBUFFER().GETDATASIZE(); end;
    SETDATASIZE(size) do self.PICTUREBUFFER().SETDATASIZE(size); end;
    LOCK() do result := self.PICTUREBUFFER().LOCK(); end;
    UNLOCK() do self.PICTUREBUFFER().UNLOCK(); end;
    TERMINATE(field) do if self.PICTUREDATA <> void then self.PICTUREDATA.TERMINATE(); end; end;
end;
