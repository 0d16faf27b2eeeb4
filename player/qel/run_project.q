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
    UPDATE(x, y, width, height) use index; total; element; do
        if self.ELEMENTS is? ARRAY then
            total := self.ELEMENTS.Count();
            from index := 1; while index <= total loop
                element := self.ELEMENTS.GetAt(index);
                if element is? cBoxElement then element.DRAWBOX(x, y, width, height); end;
            step index := index + 1;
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
