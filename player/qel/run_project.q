-- A project as the player shows it: its size, colours (cProject), display mode, title, a
-- document of elements and the transition that reveals the document when it opens.
-- Projects are stored as qel text ("qp") or in the XML form ("xp") and compiled when
-- opened; every value in them is outside data that the player checks before it relies on it.

class cRunProject is cProject; has
    -- INTEGERs: the project's size (only the low 16 bits count).
    WIDTH;
    HEIGHT;
    -- INTEGER: the display mode the project opens in (cRunWindow's DISPLAYFLAG).
    DISPLAYMODE;
    -- STRING: the window title, or NONE.
    TITLE;
    -- The document shown (a cRunDocument), or NONE.
    DOCUMENT;
    -- A region transition revealing the document when the project opens, or NONE.
    TRANSITION;
end;

-- A document of elements, drawn in order (the first at the back). While it is shown its
-- stage has opened every element (OPEN), draws them in each refresh (DRAW) and idles them
-- on the timer's tick (IDLE); when it goes it closes them (CLOSE). An element that fails
-- to open is reported (gApplication's REPORTERROR, once, with the code it raised) and
-- left closed: it draws nothing and the others show.
class cRunDocument is cStageDocument; has
    -- ARRAY of elements (cElement), or NONE.
    ELEMENTS;
    -- ARRAY of the elements that opened, in ELEMENTS' order; NONE while not shown.
    OPENED;
    -- Opens every element on stage (a cRuntime), first to last.
    OPEN(stage) use at; item; do
        if self.OPENED <> void then self.CLOSE(); end;
        self.OPENED := [];
        if self.ELEMENTS is? ARRAY then
            from at := 1; while at <= self.ELEMENTS.Count() loop
                item := self.ELEMENTS.GetAt(at);
                if item is? cElement then
                    item.RUNTIME := stage;
                    item.FAILURE := void;
                    if self.OPENELEMENT(item) then self.OPENED := self.OPENED + [item]; end;
                end;
            step at := at + 1;
            end;
        end;
    end;
    -- BOOLEAN: item opened. A failure is reported (the element's FAIL) and what the
    -- element made of it is released (its CLOSE).
    OPENELEMENT(item) use failed; code; do
        if failed = void then
            item.OPEN();
            result := true;
        else
            result := false;
            item.FAIL(code);
            self.CLOSEELEMENT(item);
        end;
    undo
        failed := true;
        code := KERNEL.GetError();
        redo;
    end;
    -- Closes item; an error on the way is reported and closing goes on.
    CLOSEELEMENT(item) use failed; do
        if failed = void then item.CLOSE(); end;
    undo
        if failed = void then item.FAIL(KERNEL.GetError()); end;
        failed := true;
        redo;
    end;
    -- Closes the opened elements, last to first.
    CLOSE() use at; do
        if self.OPENED <> void then
            from at := self.OPENED.Count(); while at >= 1 loop
                self.CLOSEELEMENT(self.OPENED.GetAt(at));
            step at := at - 1;
            end;
        end;
        self.OPENED := void;
    end;
    -- Draws the opened elements that meet the rectangle, first to last.
    UPDATE(areaX, areaY, areaWidth, areaHeight) use at; item; do
        if self.OPENED <> void then
            from at := 1; while at <= self.OPENED.Count() loop
                item := self.OPENED.GetAt(at);
                if self.MEETS(item, areaX, areaY, areaWidth, areaHeight) then
                    self.DRAWELEMENT(item, areaX, areaY, areaWidth, areaHeight);
                end;
            step at := at + 1;
            end;
        end;
    end;
    -- BOOLEAN: item's box and the rectangle share area.
    -- Draws item; an error on the way is reported (the element's FAIL) and drawing goes on.
    DRAWELEMENT(item, areaX, areaY, areaWidth, areaHeight) use failed; do
        if failed = void then item.DRAW(areaX, areaY, areaWidth, areaHeight); end;
    undo
        if failed = void then item.FAIL(KERNEL.GetError()); end;
        failed := true;
        redo;
    end;
    -- BOOLEAN: item's box and the rectangle share area (an element without a box meets
    -- none). (Parameters are never named like fields: a name is one symbol.)
    MEETS(item, areaX, areaY, areaWidth, areaHeight) do
        result := false;
        if (item.X is? INTEGER) and (item.Y is? INTEGER) and (item.WIDTH is? INTEGER) and (item.HEIGHT is? INTEGER) then
            result := (item.X < areaX + areaWidth) and (areaX < item.X + item.WIDTH) and
                      (item.Y < areaY + areaHeight) and (areaY < item.Y + item.HEIGHT);
        end;
    end;
    -- The stage showed a refresh: every opened element hears it (UPDATEDDATA); an error
    -- on the way is reported and the others still hear it.
    UPDATED() use at; do
        if self.OPENED <> void then
            from at := 1; while at <= self.OPENED.Count() loop
                self.UPDATEDELEMENT(self.OPENED.GetAt(at));
            step at := at + 1;
            end;
        end;
    end;
    UPDATEDELEMENT(item) use failed; do
        if failed = void then item.UPDATEDDATA(); end;
    undo
        if failed = void then item.FAIL(KERNEL.GetError()); end;
        failed := true;
        redo;
    end;
    -- The timer's tick: every opened element idles.
    IDLE() use at; do
        if self.OPENED <> void then
            from at := 1; while at <= self.OPENED.Count() loop
                self.OPENED.GetAt(at).IDLE();
            step at := at + 1;
            end;
        end;
    end;
end;

-- An element that is only its box: a cBoxKind (opaque, gradient, frame...) over X, Y,
-- WIDTH and HEIGHT.
class cBoxElement is cElement; has
    BOX;
    DRAW(areaX, areaY, areaWidth, areaHeight) do
        if self.BOX is? cBoxKind then self.BOX.DRAW(self, areaX, areaY, areaWidth, areaHeight); end;
    end;
end;

-- Opens project files: qel text ("qp"), or the XML form ("xp", in any letter case), which
-- is rewritten into qel text in memory and compiled from there.
object oProjectFiles is ANY has
    -- The cRunProject stored at path. A file that cannot be read or compiled raises its
    -- code; one whose main value is not a project raises kRuntimeFailure. Its BASEURL,
    -- read against the file's own URL, becomes absolute: relative media URLs start there.
    LOAD(path) use base; do
        if self.ISXML(path) then result := self.LOADXML(path); else result := KERNEL.LoadFile(path); end;
        if not (result is? cRunProject) then KERNEL.Signal($20000001); end;
        base := result.BASEURL;
        if not (base is? STRING) then base := ""; end;
        result.SETBASEURL(oURLTool.MERGEURL(oURLTool.PATHTOURL(path), base));
    end;
    -- BOOLEAN: path ends in ".xp", whatever the letters' case.
    ISXML(path) use length; do
        result := false;
        length := path.Count();
        if length >= 3 then result := oURLTool.COMPARE(path.Take(length - 2, 3), ".xp") = 0; end;
    end;
    -- The main value of the XML form at path.
    LOADXML(path) use loader; buffer; do
        loader := oFileScheme.LOADTOMEMORY(oURLTool.PATHTOURL(path));
        if loader.ERRORNUMBER <> 0 then KERNEL.Signal(loader.ERRORNUMBER); end;
        buffer := new cURLBuffer;
        buffer.MEMORY := loader;
        oXMLQelTool.TRANSFORMQURLBUFFER(buffer);
        result := KERNEL.LoadFileBuffer(path, loader.DATA, loader.SIZE);
        loader.DROPDATA();
    undo
        if not (loader is? NONE) then loader.DROPDATA(); end;
    end;
end;
