-- Layered images: a variant holds one loaded picture (Photoshop or TARN) and hands its
-- layers to qel as layer objects with their regions and state bits; the element draws
-- the visible layers through the variant. Flip-book and button behaviour build on the
-- layer sets' objects.

-- What the loading natives read before every read.
object OIMAGELAYEROPTIONS is ANY has
    -- BOOLEAN: layers get a hit region unless their names say otherwise.
    DOREGIONCALCULATE;
    -- BOOLEAN: hidden layers are dropped while reading.
    REMOVEINVISIBLE;
    -- INTEGER 0 to 255: the alpha a pixel must exceed to lie inside a region.
    USEALPHA;
with
    DOREGIONCALCULATE: true;
    REMOVEINVISIBLE: false;
    USEALPHA: 1;
end;

-- One loaded layered picture. Layers are numbered from 1 in display order (1 is the
-- top-most), the order CREATE appends them in.
class CIMAGELAYERVARIANT is ANY; has
    -- POINTER: the layer collection (a handle-table id of its own kind), or NONE.
    DATA;
    -- INTEGERs: the whole picture's width and height.
    FILEWIDTH;
    FILEHEIGHT;
    -- ARRAY of the layer objects in display order, and of the BOOLEANs they were appended
    -- with (true: a member of the layer set before it); NONE before the first.
    LAYERS;
    MEMBERSHIP;
    -- The layer set whose members are being appended, or NONE.
    LASTSET;

    -- Makes sure the layer's picture is held in an offscreen.
    ASBITMAP(layer) external "cImageLayerAsBitmap";
    -- Gives every pixel of the layer the colour (0 to 255 each), keeping its alpha.
    FILLWITHCOLOR(layer, red, green, blue) external "cImageLayerFillWithColor";
    -- Draws the layer into the element's stage at the rectangle (x, y, width, height),
    -- unscaled; with INTEGER offsets not both 0, the picture's top-left lies at (offsetX,
    -- offsetY) and only what falls in the rectangle is drawn. Never raises.
    BLIT(element, x, y, width, height, offsetX, offsetY, unused1, unused2, layer, opacity)
        external "cImageLayerBlit";
    -- BOOLEAN: loads the file of length bytes at data (POINTER: a byte buffer), a
    -- Photoshop document or a TARN file (drawn at once when drawNow), and appends its layers.
    CREATE(data, length, drawNow) external "cImageLayerVariantCreate";
    -- Frees the collection; DATA := NONE.
    DELETE() external "cImageLayerVariantDelete";

    -- Keeps the layer object and whether it belongs to the layer set before it; a member
    -- is also added to that set's MEMBERS.
    APPENDLAYER(layer, inSet) do
        if self.LAYERS = void then
            self.LAYERS := [layer];
            self.MEMBERSHIP := [inSet];
        else
            self.LAYERS := self.LAYERS + [layer];
            self.MEMBERSHIP := self.MEMBERSHIP + [inSet];
        end;
        if inSet then
            if not (self.LASTSET is? NONE) then self.LASTSET.ADDMEMBER(layer); end;
        else
            self.LASTSET := void;
            if layer is? CLAYERINFOSET then self.LASTSET := layer; end;
        end;
    end;
    -- INTEGER: the number of layers appended.
    LAYERCOUNT() do
        if self.LAYERS = void then result := 0; else result := self.LAYERS.Count(); end;
    end;
end;

-- A picture layer: where it lies in the picture, its name and its state bits. The
-- regions arrive in cRegion's integer form (INTEGERS), in layer coordinates.
class CLAYERINFO is ANY; has
    VARIANT;
    LAYERINDEX;
    X;
    Y;
    WIDTH;
    HEIGHT;
    OPACITY;
    NAME;
    VISIBLE;
    EDITINGLOCKED;
    NOIMAGEDATA;
    NOREGIONDATA;
    DISABLED;
    ADVANCEDBUTTON;
    BUTTON_DISABLED;
    BUTTON_ENABLED;
    BUTTON_ROLLOVER;
    BUTTON_PRESSED;
    BUTTON_TOGGLE;
    BUTTON_TOGGLE_DISABLED;
    BUTTON_TOGGLE_ENABLED;
    BUTTON_TOGGLE_ROLLOVER;
    BUTTON_TOGGLE_PRESSED;
    -- INTEGERS or NONE: the hit region, the union of the button-state members' regions and
    -- of the toggle members' regions (the last two for layer sets).
    REGION;
    BUTTONREGION;
    TOGGLEREGION;
    SETREGION(form) do self.REGION := form; end;
    SETBUTTONREGION(form) do self.BUTTONREGION := form; end;
    SETBUTTONTOGGLEREGION(form) do self.TOGGLEREGION := form; end;
end;

-- A layer set (a flip-book's cells or a button's states): its box bounds its members, and
-- its regions (set coordinates) unite theirs.
class CLAYERINFOSET is CLAYERINFO; has
    -- ARRAY of the member layer objects, in display order, or NONE.
    MEMBERS;
    ADDMEMBER(layer) do
        if self.MEMBERS = void then self.MEMBERS := [layer]; else self.MEMBERS := self.MEMBERS + [layer]; end;
    end;
end;

-- The layered image element: a variant's layers drawn at the element's place. The picture
-- is read from URL (relative to the project's BASEURL: a Photoshop or TARN file, or an
-- archived item) when the element opens.
class CIMAGELAYER is cElement; has
    -- The CIMAGELAYERVARIANT shown, or NONE.
    VARIANT;
    -- STRING: where the picture is.
    URL;
    -- Reads the picture into a new variant; raises the loader's code, or -2018 when
    -- neither reader takes the bytes.
    OPEN() use loader; picture; taken; do
        self.cElement:OPEN();
        loader := oMedia.LOADTOMEMORY(oMedia.RESOLVE(self.RUNTIME, self.URL));
        picture := new CIMAGELAYERVARIANT;
        taken := picture.CREATE(loader.DATA, loader.SIZE, false);
        oMedia.FREEDATA(loader);
        loader := void;
        if not taken then
            if not (picture.DATA is? NONE) then picture.DELETE(); end;
            KERNEL.Signal(-2018);
        end;
        self.VARIANT := picture;
    undo
        if not (loader is? NONE) then oMedia.FREEDATA(loader); end;
    end;
    -- Frees the variant's layers.
    CLOSE() use picture; do
        picture := self.VARIANT;
        self.VARIANT := void;
        if not (picture is? NONE) then if not (picture.DATA is? NONE) then picture.DELETE(); end; end;
        self.cElement:CLOSE();
    end;
    -- Draws the visible picture layers into the stage, the bottom-most first, each at its
    -- place in the picture moved by the element's position, with its own opacity. Layer
    -- sets are drawn through their members. The area to redraw is not looked at: the
    -- element's clip region limits the drawing. (Parameters and locals must not share a field's name.)
    DRAW(areaX, areaY, areaWidth, areaHeight) use stack; layer; index; do
        if not (self.VARIANT is? NONE) then
            stack := self.VARIANT.LAYERS;
            if not (stack is? NONE) then
                from index := stack.Count(); while index >= 1 loop
                    layer := stack.GetAt(index);
                    if (not (layer is? CLAYERINFOSET)) and layer.VISIBLE and (not layer.NOIMAGEDATA) then
                        self.VARIANT.BLIT(self, self.X + layer.X, self.Y + layer.Y, layer.WIDTH, layer.HEIGHT,
                                          void, void, void, void, layer.LAYERINDEX, layer.OPACITY);
                    end;
                    index := index - 1;
                end;
            end;
        end;
    end;
end;

-- The names of the element and stage the natives reach (Q_ constants).
object oImageLayerElementNames is ANY has
    NAMES() do
        result := [RUNTIME, GETQTOFFSCREEN, CLIPREGION, GETMODE, RED, GREEN, BLUE, DEBUGDRAWREGION,
                   INTEGERS, RESIZE, DATA];
    end;
end;
