-- Table columns on the stage: a column element (cData) draws the visible cells of one
-- column of a table's data as styled text, one cell at a time, and finds the cell under
-- a point; a column descriptor (cTableColumn) tells it which column, where the cells lie
-- and which rows are selected.

-- What a column element asks of its column.
class cTableColumn is ANY; has
    -- The cTableVariant shown, and the column's index in it (from 1).
    VARIANT;
    COLUMN;
    -- INTEGERs: the step from one cell to the next across and downwards, a cell's box, the
    -- height of one text line, and the spacing between cells.
    ROWWIDTH;
    ROWHEIGHT;
    CELLWIDTH;
    CELLHEIGHT;
    LINEHEIGHT;
    CELLSPACING;
    -- INTEGERs: the first and last selected rows (from 1; 0 for none).
    SELECTIONSTART;
    SELECTIONSTOP;
    -- BOOLEAN: true lays the cells out downwards, false across.
    ORIENTATION;
    GETVARIANT() do result := self.VARIANT; end;
    GETCOLUMN() do result := self.COLUMN; end;
    GETROWWIDTH() do result := self.ROWWIDTH; end;
    GETROWHEIGHT() do result := self.ROWHEIGHT; end;
    GETCELLWIDTH() do result := self.CELLWIDTH; end;
    GETCELLHEIGHT() do result := self.CELLHEIGHT; end;
    GETLINEHEIGHT() do result := self.LINEHEIGHT; end;
    GETCELLSPACING() do result := self.CELLSPACING; if result = void then result := 0; end; end;
    GETSELECTIONSTART() do result := self.SELECTIONSTART; if result = void then result := 0; end; end;
    GETSELECTIONSTOP() do result := self.SELECTIONSTOP; if result = void then result := 0; end; end;
end;

-- A column element: a text field of one style whose TEXT is, while it draws, the text of
-- one cell. X and Y are its position on the stage, moved to each cell as it is drawn.
class cData is cText; cTextAttributes; has
    X;
    Y;
    -- INTEGERs: the first and last rows the last DRAWCOLUMN drew.
    DRAWNFROM;
    DRAWNTO;
    -- BOOLEAN: whether the element is shown.
    SHOWN;
    -- Draws the visible cells of the column descriptor's column into the current port,
    -- clipped to its clip; the area to redraw (x, y, width, height) is not looked at.
    DRAWCOLUMN(x, y, width, height, descriptor) external "cDataDrawColumn";
    -- INTEGER: the row of the drawn cell under the point, 0 for none, -1 when not shown.
    MOUSE2CELLSELECTION(x, y, descriptor) external "cDataMouse2CellSelection";

    GETRUNTIMEX() do result := self.X; if result = void then result := 0; end; end;
    GETRUNTIMEY() do result := self.Y; if result = void then result := 0; end; end;
    ISSHOWN() do result := self.SHOWN = true; end;
    -- Gives the element its buffers (an empty text in its own style), on stage, before
    -- it first draws.
    PREPARE(stage) do
        self.RUNTIME := stage;
        self.TEXT := "";
        self.PARSEDATA(void, 0, self);
    end;
    -- Forgets the layout of the previous cell's text.
    UNFORMATTEXT() do if self.LINEBUFFER <> void then self.LINEBUFFER.SETDATASIZE(0); end; end;
end;

-- A new column element's settings: one left-aligned style, no margins, no background.
object oDataSeed is cData with
    CHARACTERSET: 0; FONTNAME: "Geneva"; BOLD: false; ITALIC: false; UNDERLINE: false;
    FONTRED: 0; FONTGREEN: 0; FONTBLUE: 0; FONTSIZE: 12; KERNING: 0; SPACING: 0;
    ALIGNMENT: $10; TOPMARGIN: 0; BOTTOMMARGIN: 0; LEFTMARGIN: 0; RIGHTMARGIN: 0;
    BACKGROUNDOP: 100; SELECTIONSHOWN: false; SELECTIONOP: 0;
    SELECTIONRED: 0; SELECTIONGREEN: 0; SELECTIONBLUE: 0;
    SELECTIONSTART: 0; SELECTIONSTOP: 0; SHOWN: true; X: 0; Y: 0;
end;

-- The styled text plug-in's messages the drawing native sends, which a module has
-- constants for only when its source mentions them.
object oColumnNames is ANY has
    NAMES() do result := [TEXTTODATA, FORMATTEXT, ERASE, DRAWTEXT, GETRUNTIMEWIDTH, GETRUNTIMEHEIGHT]; end;
end;
