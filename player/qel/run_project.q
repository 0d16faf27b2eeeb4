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

-- A document of elements, drawn in order (the first at the back).
class cRunDocument is cStageDocument; has
    -- ARRAY of cBoxElement, or NONE.
    ELEMENTS;
    UPDATE(x, y, width, height) use at; total; item; do
        if self.ELEMENTS is? ARRAY then
            total := self.ELEMENTS.Count();
            from at := 1; while at <= total loop
                item := self.ELEMENTS.GetAt(at);
                if item is? cBoxElement then item.DRAWBOX(x, y, width, height); end;
            step at := at + 1;
            end;
        end;
    end;
end;

-- An element that is only its box: a cBoxKind (opaque, gradient, frame...) over X, Y,
-- WIDTH and HEIGHT.
class cBoxElement is cElement; has
    BOX;
    DRAWBOX(x, y, width, height) do
        if self.BOX is? cBoxKind then self.BOX.DRAW(self, x, y, width, height); end;
    end;
end;

-- Opens project files: qel text ("qp"), or the XML form ("xp", in any letter case), which
-- is rewritten into qel text in memory and compiled from there.
object oProjectFiles is ANY has
    -- The cRunProject stored at path. A file that cannot be read or compiled raises its
    -- code; one whose main value is not a project raises kRuntimeFailure.
    LOAD(path) do
        if self.ISXML(path) then result := self.LOADXML(path); else result := KERNEL.LoadFile(path); end;
        if not (result is? cRunProject) then KERNEL.Signal($20000001); end;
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
