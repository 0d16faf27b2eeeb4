-- Image elements' pictures: variants drawn through a graphics importer at every draw
-- (cQTImageVariant) or from a bitmap decoded once (cQTBitmappedImageVariant), and the
-- kinds that mirror or rotate a picture inside its box with a matrix.

class cQTImageVariant is ANY; has
    -- HANDLE: the open graphics importer; NONE when deleted.
    DATA;
    -- INTEGERs: the picture's natural size, the byte length of its data, and the graphics
    -- mode for the element's default (-1): 256 for a picture with alpha, else 0.
    WIDTH;
    HEIGHT;
    SIZE;
    DEFAULTMODE;
    -- Opens an importer on a copy of size bytes at data (POINTER: a byte buffer).
    CREATE(data, size) external "cQTImageVariantCreate";
    -- Draws into the stage's QuickTime offscreen: stretched into the box (x, y, width,
    -- height) when offsetX or offsetY is NONE, else unscaled at the offset and cropped.
    BLIT(element, x, y, width, height, offsetX, offsetY) external "cQTImageVariantBlit";
    -- Draws through the 36-byte matrix (POINTER) a kind's CREATEMATRIX made.
    TRANSFORM(element, matrix) external "cQTImageVariantTransform";
    -- Closes the importer.
    DELETE() external "cQTImageVariantDelete";
    -- Writes the picture to the file at path in the format (OPNGTYPE...).
    SAVE(unused, path, format) external "cQTImageVariantSave";
end;

class cQTBitmappedImageVariant is ANY; has
    -- POINTER: the graphics world holding the decoded picture; NONE when deleted.
    DATA;
    -- INTEGERs: the natural size, and the mode for the element's default (set by qel).
    WIDTH;
    HEIGHT;
    DEFAULTMODE;
    -- Decodes the picture of importer (a cQTImageVariant's DATA) for drawing with mode.
    CREATE(importer, mode) external "cQTBitmappedImageVariantCreate";
    BLIT(element, x, y, width, height, offsetX, offsetY) external "cQTBitmappedImageVariantBlit";
    TRANSFORM(element, matrix) external "cQTBitmappedImageVariantTransform";
    -- Disposes of the bitmap.
    DELETE() external "cQTBitmappedImageVariantDelete";
    SAVE(unused, path, format) external "cQTBitmappedImageVariantSave";
    -- Copies the bitmap into the current port's box, through the element's clip region.
    PRINT(element, x, y, width, height) external "cQTBitmappedImageVariantPrint";
    -- The same, without a clip.
    PRINTPLUS(unused, x, y, width, height) external "cQTBitmappedImageVariantPrintPlus";
end;

class cQTMirrorImageKind is ANY; has
    -- POINTER: a matrix flipping a width by height picture inside the box at (x, y).
    CREATEMATRIX(horizontal, vertical, x, y, width, height) external "cQTMirrorImageCreateMatrix";
    -- Frees a matrix (NONE is let be).
    DELETEMATRIX(matrix) external "cQTMirrorImageDeleteMatrix";
end;

class cQTRotateImageKind is ANY; has
    -- INTEGER: the side of the square box of the rotated picture (its diagonal).
    HYPOTHENUSE;
    -- POINTER: a matrix turning the picture by angle degrees about its centre, centred in
    -- the HYPOTHENUSE square at (x, y).
    CREATEMATRIX(angle, x, y, width, height) external "cQTRotateImageCreateMatrix";
    DELETEMATRIX(matrix) external "cQTRotateImageDeleteMatrix";
    -- INTEGER: HYPOTHENUSE := the diagonal of a width by height picture.
    ADJUSTWIDTH(unused, width, height) external "cQTRotateImageKindAdjustWidth";
    ADJUSTHEIGHT(unused, width, height) external "cQTRotateImageKindAdjustHeight";
end;

-- A still image on the stage: the picture at URL (relative to the project's BASEURL; a PNG,
-- JPEG, GIF or BMP file, or an archived item), decoded once when the element opens and
-- stretched to the element's box in its graphics MODE (-1: the picture's default).
class cQTImageElement is cImageElement; has
    -- STRING: where the picture is.
    URL;
    -- The cQTBitmappedImageVariant drawn; NONE while closed.
    VARIANT;
    GETMODE() do result := self.MODE; if not (result is? INTEGER) then result := -1; end; end;
    -- Reads and decodes the picture; raises the loader's or the importer's code.
    OPEN() use loader; picture; bitmap; do
        self.cElement:OPEN();
        loader := oMedia.LOADTOMEMORY(oMedia.RESOLVE(self.RUNTIME, self.URL));
        picture := new cQTImageVariant;
        picture.CREATE(loader.DATA, loader.SIZE);
        oMedia.FREEDATA(loader);
        loader := void;
        bitmap := new cQTBitmappedImageVariant;
        bitmap.DEFAULTMODE := picture.DEFAULTMODE;
        bitmap.CREATE(picture.DATA, self.GETMODE());
        picture.DELETE();
        picture := void;
        self.VARIANT := bitmap;
    undo
        if not (loader is? NONE) then oMedia.FREEDATA(loader); end;
        if not (picture is? NONE) then if not (picture.DATA is? NONE) then picture.DELETE(); end; end;
    end;
    DRAW(areaX, areaY, areaWidth, areaHeight) use bitmap; do
        bitmap := self.VARIANT;
        if not (bitmap is? NONE) then bitmap.BLIT(self, self.X, self.Y, self.WIDTH, self.HEIGHT, void, void); end;
    end;
    CLOSE() use bitmap; do
        bitmap := self.VARIANT;
        self.VARIANT := void;
        if not (bitmap is? NONE) then bitmap.DELETE(); end;
        self.cElement:CLOSE();
    end;
    -- INTEGERs: the picture's natural size (the box's while closed).
    GETDATAWIDTH() do if self.VARIANT is? NONE then result := self.WIDTH; else result := self.VARIANT.WIDTH; end; end;
    GETDATAHEIGHT() do if self.VARIANT is? NONE then result := self.HEIGHT; else result := self.VARIANT.HEIGHT; end; end;
end;
