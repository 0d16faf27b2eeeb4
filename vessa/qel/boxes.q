-- Box kinds: what paints the box behind or around an element, into the current port.
-- DRAW takes the element and the area to redraw (x, y, width, height).

-- An element of a stage: its position and size in stage coordinates.
class cElement has
    -- INTEGERs: the element's left, top, width and height.
    X;
    Y;
    WIDTH;
    HEIGHT;
    -- INTEGER: the element's left in stage coordinates.
    GETRUNTIMEX() do result := self.X; end;
    -- INTEGER: the element's top in stage coordinates.
    GETRUNTIMEY() do result := self.Y; end;
    -- The stage (a cRuntime) showing the element.
    RUNTIME;
    -- BOOLEAN: whether a timed element (a sound, a movie) starts over at its end.
    LOOPING;
    -- INTEGER: units per second of the element's own times.
    TIMESCALE;
    -- INTEGER: the play rate in percent (100 is normal speed).
    RATE;
    -- The cElementListener the project attached to hear the element's events, or NONE.
    LISTENER;
    -- Hands an event of the element (an event class such as CFINISHEDEVENT or a
    -- cEventOption class, with the values that come with it) to the LISTENER, if any.
    POSTEVENT(event, ...) do
        if not (self.LISTENER is? NONE) then self.LISTENER.HEAR(self, event, ...); end;
    end;
    -- INTEGERs: the element's size on the stage.
    GETRUNTIMEWIDTH() do result := self.WIDTH; end;
    GETRUNTIMEHEIGHT() do result := self.HEIGHT; end;
    -- The cRegion the element draws through (its DATA NONE or a null HANDLE: no clip).
    CLIPREGION;
    -- INTEGERs 0 to 255: the operation colour of the modes that take one.
    RED;
    GREEN;
    BLUE;
    -- BOOLEAN: draw the element's rectangle in black instead of its picture.
    DEBUGDRAWREGION;
    -- INTEGER: the graphics mode to draw with; -1 asks for the picture's default.
    GETMODE() do result := -1; end;
    -- Copies the element's pixels from the stage's offscreen into the box (left, top,
    -- width, height) of the current page, scaled down to fit and centred.
    PRINT(page, left, top, width, height, context) external "cElementPrint";

    -- The element's life on a shown document (the document sends these; RUNTIME is set
    -- first). OPEN loads the element's media and makes what its plug-in draws from; DRAW
    -- paints the part (x, y, width, height) of the stage into the current port, the
    -- stage's offscreen; IDLE comes with every tick of the 1/60 s timer; CLOSE releases
    -- all OPEN made. A kind refines them; this base only makes and drops CLIPREGION.
    OPEN() do self.MAKECLIP(); end;
    DRAW(x, y, width, height) do end;
    IDLE() do end;
    CLOSE() do self.DROPCLIP(); end;
    -- CLIPREGION := a new cRegion of the element's box, unless it has one.
    MAKECLIP() do
        if self.CLIPREGION is? NONE then
            self.CLIPREGION := (new cRegion).WITHRECTANGLE(self.X, self.Y, self.WIDTH, self.HEIGHT);
        end;
    end;
    -- Disposes of CLIPREGION's region; CLIPREGION := NONE.
    DROPCLIP() do
        if not (self.CLIPREGION is? NONE) then
            self.CLIPREGION.TERMINATEDATA();
            self.CLIPREGION := void;
        end;
    end;
    -- Draws through CLIPREGION: the current port's clip becomes it until UNCLIP.
    CLIP() do if not (self.CLIPREGION is? NONE) then self.CLIPREGION.CLIP(); end; end;
    -- Gives the current port back the stage's clip.
    UNCLIP() use stage; do
        stage := self.RUNTIME;
        if not (stage is? NONE) then
            if not (stage.CLIPREGION is? NONE) then stage.CLIPREGION.CLIP(); end;
        end;
    end;

    -- INTEGER or NONE: the code of the element's first failure.
    FAILURE;
    -- Reports code through the stage (REPORTERROR), for the element's first failure only.
    FAIL(code) do
        if self.FAILURE is? NONE then
            self.FAILURE := code;
            if not (self.RUNTIME is? NONE) then self.RUNTIME.REPORTERROR(code); end;
        end;
    end;

    -- What the QuickTime natives ask of an element.
    -- STRING or NONE: the element's name.
    NAME;
    -- A cRegion or NONE: the element's shape, in element coordinates (see ISCLIPPING).
    REGION;
    -- BOOLEAN: the element is shown.
    ISSHOWNELEMENT() do result := true; end;
    -- BOOLEAN: the element clips to REGION.
    ISCLIPPING() do result := false; end;
    -- The cRegion of the stage the layout leaves to the element: the stage's clip.
    GETLAYOUTCLIPREGION() do result := self.RUNTIME.CLIPREGION; end;
    -- The element's picture must be composed again: its box joins the stage's mask, which
    -- the next refresh shows.
    INVALIDATEDATA() do self.MASKBOX(true); end;
    -- The element's picture is up to date on the screen (it drew there itself): its box
    -- leaves the stage's mask, so the refresh does not cover it with the offscreen's.
    VALIDATEDATA() do self.MASKBOX(false); end;
    -- Adds the element's box to the stage's MASKREGION (adding true) or takes it out.
    MASKBOX(adding) use box; stage; do
        stage := self.RUNTIME;
        if not (stage is? NONE) then
            if not (stage.MASKREGION is? NONE) then
                box := (new cRegion).WITHRECTANGLE(self.X, self.Y, self.WIDTH, self.HEIGHT);
                if adding then stage.MASKREGION.ADD(box); else stage.MASKREGION.SUBTRACT(box); end;
                box.TERMINATEDATA();
            end;
        end;
    end;
    -- The stage has shown what the last refresh composed; a kind that draws straight
    -- into the window may go back to it.
    UPDATEDDATA() do end;
    -- The element's place or size changed; a kind that draws through a matrix follows it.
    TRANSFORMDATA() do end;
    -- INTEGERs: the natural size of what the element shows; its box here.
    GETDATAWIDTH() do result := self.WIDTH; end;
    GETDATAHEIGHT() do result := self.HEIGHT; end;
end;

-- The base of the box kinds: no box at all.
class cBoxKind has
    DRAW(element, x, y, width, height) do end;
end;

-- No box: the element's background shows through.
class cTransparentBoxKind is cBoxKind; end;

-- A light filter over what lies under the element: a colour mixed in by OPERAND percent,
-- or an inversion. DRAW darkens.
class cFilterLiteBoxKind is cBoxKind; has
    -- INTEGER: the percentage of the colour in the mix.
    OPERAND;
    DRAW(element, x, y, width, height) do self.DRAWDARKEN(element, x, y, width, height); end;
    -- Mixes (blend true) or exclusive-ors (blend false) the colour with the pixels under
    -- the element.
    DRAWAUX(element, x, y, width, height, red, green, blue, blend) external "oFilterLiteBoxKindDraw";
    -- Mixes black in.
    DRAWDARKEN(element, x, y, width, height) do
        self.DRAWAUX(element, x, y, width, height, 0, 0, 0, true);
    end;
    -- Inverts the colours under the element (OPERAND plays no part).
    DRAWINVERT(element, x, y, width, height) do
        self.DRAWAUX(element, x, y, width, height, 255, 255, 255, false);
    end;
    -- Mixes white in.
    DRAWLIGHTEN(element, x, y, width, height) do
        self.DRAWAUX(element, x, y, width, height, 255, 255, 255, true);
    end;
    -- Mixes the colour (red, green, blue: 0 to 255) in.
    DRAWTINT(element, x, y, width, height, red, green, blue) do
        self.DRAWAUX(element, x, y, width, height, red, green, blue, true);
    end;
end;

-- A frame inside the element's rectangle, WIDTH and HEIGHT the pen's size.
class cFrameBoxKind is cBoxKind; has
    RED;
    GREEN;
    BLUE;
    WIDTH;
    HEIGHT;
    DRAW(element, x, y, width, height) external "cFrameBoxKindDraw";
end;

-- A gradient from (RED, GREEN, BLUE) to (TORED, TOGREEN, TOBLUE); DIRECTION bit 0 (1) runs
-- it left to right, bit 3 (8) from the TO colour.
class cGradientBoxKind is cBoxKind; has
    DIRECTION;
    RED;
    GREEN;
    BLUE;
    TORED;
    TOGREEN;
    TOBLUE;
    DRAW(element, x, y, width, height) external "oGradientBoxKindDraw";
end;

-- The element's rectangle painted in one colour.
class cOpaqueBoxKind is cBoxKind; has
    RED;
    GREEN;
    BLUE;
    DRAW(element, x, y, width, height) external "cOpaqueBoxKindDraw";
end;
