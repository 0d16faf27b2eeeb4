-- The stage elements drawn by the styled text plug-in's natives: a text field and a table
-- drawn in columns. They live in this module because it is the one that sees both the
-- host's cElement and the text plug-in's classes (the text plug-in imports no host).
-- Media URLs are relative to the project's BASEURL (oMedia, in the host module).

-- The field a text element lays out and draws.
class cElementField is cText; cTextAttributes; end;

-- The settings text element fields and table cells start from: one left-aligned style
-- (Geneva, 12 points, black), no margins, no background, no selection shown.
object oElementText is ANY has
    -- Gives field (a cText that is its own style) those settings, for stage.
    SETTLE(field, stage) do
        field.CHARACTERSET := 0; field.FONTNAME := "Geneva"; field.BOLD := false; field.ITALIC := false;
        field.UNDERLINE := false; field.FONTRED := 0; field.FONTGREEN := 0; field.FONTBLUE := 0;
        field.FONTSIZE := 12; field.KERNING := 0; field.SPACING := 0; field.ALIGNMENT := $10;
        field.TOPMARGIN := 0; field.BOTTOMMARGIN := 0; field.LEFTMARGIN := 0; field.RIGHTMARGIN := 0;
        field.SCALEWIDTH := 100; field.BACKGROUNDOP := 100; field.SELECTIONSHOWN := false;
        field.SELECTIONSTART := 0; field.SELECTIONSTOP := 0; field.SELECTIONOP := 100;
        field.SELECTIONRED := 0; field.SELECTIONGREEN := 0; field.SELECTIONBLUE := 0;
        field.RUNTIME := stage;
    end;
end;

-- A styled text field on the stage: TEXT in the element's style, or the HTML or RTF
-- document at URL (which then gives the styles), laid out in the element's box when it
-- opens and drawn clipped to the box.
class cTextElement is cElement; has
    -- STRING or NONE: the text shown when URL is NONE.
    TEXT;
    -- STRING or NONE: an HTML or RTF document.
    URL;
    -- The style of TEXT (NONE: Geneva, 12 points, black): STRING, INTEGER points,
    -- INTEGERs 0 to 255.
    FONTNAME;
    FONTSIZE;
    FONTRED;
    FONTGREEN;
    FONTBLUE;
    -- INTEGER or NONE: the alignment code (0 justified, $10 left, $20 right, $30 centred).
    ALIGNMENT;
    -- The cElementField laid out; NONE while closed.
    FIELD;
    OPEN() use laid; do
        self.cElement:OPEN();
        laid := new cElementField;
        oElementText.SETTLE(laid, self.RUNTIME);
        laid.LEFT := self.X;
        laid.TOP := self.Y;
        laid.RUNTIMEWIDTH := self.WIDTH;
        laid.RUNTIMEHEIGHT := self.HEIGHT;
        if self.FONTNAME is? STRING then laid.FONTNAME := self.FONTNAME; end;
        if self.FONTSIZE is? INTEGER then laid.FONTSIZE := self.FONTSIZE; end;
        if self.FONTRED is? INTEGER then laid.FONTRED := self.FONTRED; end;
        if self.FONTGREEN is? INTEGER then laid.FONTGREEN := self.FONTGREEN; end;
        if self.FONTBLUE is? INTEGER then laid.FONTBLUE := self.FONTBLUE; end;
        if self.ALIGNMENT is? INTEGER then laid.ALIGNMENT := self.ALIGNMENT; end;
        if self.URL is? NONE then
            laid.TEXT := self.TEXT;
            if not (laid.TEXT is? STRING) then laid.TEXT := ""; end;
            laid.PARSEDATA(void, 0, laid);
        else
            self.READDOCUMENT(laid, oMedia.RESOLVE(self.RUNTIME, self.URL));
        end;
        laid.FORMATTEXT(self.WIDTH, self.HEIGHT);
        if not (laid.STATUS is? NONE) then KERNEL.Signal(laid.STATUS.ERRORNUMBER); end;
        self.FIELD := laid;
    end;
    -- Fills laid (a field) from the document at location: RTF when its bytes begin like RTF, else HTML.
    READDOCUMENT(laid, location) use loader; do
        loader := oMedia.LOADTOMEMORY(location);
        if oRTFParser.SNIFF(loader.DATA, loader.SIZE) then
            oRTFParser.PARSE(loader.DATA, loader.SIZE, laid);
        else
            oHTMLParser.PARSE(loader.DATA, loader.SIZE, laid);
        end;
        oMedia.FREEDATA(loader);
        loader := void;
    undo
        if not (loader is? NONE) then oMedia.FREEDATA(loader); end;
    end;
    DRAW(areaX, areaY, areaWidth, areaHeight) use laid; do
        laid := self.FIELD;
        if not (laid is? NONE) then
            self.CLIP();
            laid.DRAWTEXT(areaX, areaY, areaWidth, areaHeight);
            self.UNCLIP();
        end;
    undo
        self.UNCLIP();
    end;
    CLOSE() use laid; do
        laid := self.FIELD;
        self.FIELD := void;
        if not (laid is? NONE) then laid.EACHITEM(TERMINATE, laid); end;
        self.cElement:CLOSE();
    end;
    -- INTEGERs: the laid-out text's size (the box's while closed).
    GETDATAWIDTH() do if self.FIELD is? NONE then result := self.WIDTH; else result := self.FIELD.DATAWIDTH; end; end;
    GETDATAHEIGHT() do if self.FIELD is? NONE then result := self.HEIGHT; else result := self.FIELD.DATAHEIGHT; end; end;
end;

-- A table on the stage: the table file at URL drawn as columns side by side from the
-- element's left, each CELLWIDTH wide (NONE: the box's width shared among the columns),
-- one row every ROWHEIGHT (NONE: 20), clipped to the box.
class cTableElement is cElement; has
    URL;
    CELLWIDTH;
    ROWHEIGHT;
    -- The cTableVariant read, its column descriptors (ARRAY of cTableColumn) and the
    -- column element drawing them; NONE while closed.
    VARIANT;
    COLUMNS;
    CELLS;
    OPEN() use loader; table; drawer; at; total; wide; high; do
        self.cElement:OPEN();
        loader := oMedia.LOADTOMEMORY(oMedia.RESOLVE(self.RUNTIME, self.URL));
        table := new cTableVariant;
        table.PARSE(loader.DATA, loader.SIZE);
        oMedia.FREEDATA(loader);
        loader := void;
        total := table.COUNTCOLUMNS();
        wide := self.CELLWIDTH;
        if not (wide is? INTEGER) then
            wide := self.WIDTH;
            if total > 1 then wide := self.WIDTH / total; end;
        end;
        high := self.ROWHEIGHT;
        if not (high is? INTEGER) then high := 20; end;
        self.COLUMNS := [];
        from at := 1; while at <= total loop
            self.COLUMNS := self.COLUMNS + [self.DESCRIBE(table, at, wide, high)];
        step at := at + 1;
        end;
        drawer := new cData;
        oElementText.SETTLE(drawer, self.RUNTIME);
        drawer.SHOWN := true;
        drawer.RUNTIMEWIDTH := wide;
        drawer.RUNTIMEHEIGHT := high;
        drawer.SCALEWIDTH := 100;
        drawer.PREPARE(self.RUNTIME);
        self.VARIANT := table;
        self.CELLS := drawer;
    undo
        if not (loader is? NONE) then oMedia.FREEDATA(loader); end;
    end;
    -- A cTableColumn of the column at index of table: cells wide by high, laid out
    -- downwards.
    DESCRIBE(table, index, wide, high) use descriptor; do
        descriptor := new cTableColumn;
        descriptor.VARIANT := table;
        descriptor.COLUMN := index;
        descriptor.ROWWIDTH := wide;
        descriptor.ROWHEIGHT := high;
        descriptor.CELLWIDTH := wide;
        descriptor.CELLHEIGHT := high;
        descriptor.LINEHEIGHT := high;
        descriptor.CELLSPACING := 0;
        descriptor.SELECTIONSTART := 0;
        descriptor.SELECTIONSTOP := 0;
        descriptor.ORIENTATION := true;
        result := descriptor;
    end;
    DRAW(areaX, areaY, areaWidth, areaHeight) use drawer; at; descriptor; do
        drawer := self.CELLS;
        if not (drawer is? NONE) then
            self.CLIP();
            from at := 1; while at <= self.COLUMNS.Count() loop
                descriptor := self.COLUMNS.GetAt(at);
                drawer.X := self.X + (at - 1) * descriptor.CELLWIDTH;
                drawer.Y := self.Y;
                drawer.DRAWCOLUMN(areaX, areaY, areaWidth, areaHeight, descriptor);
            step at := at + 1;
            end;
            self.UNCLIP();
        end;
    undo
        self.UNCLIP();
    end;
    CLOSE() do
        self.CELLS := void;
        self.COLUMNS := void;
        self.VARIANT := void;
        self.cElement:CLOSE();
    end;
end;

