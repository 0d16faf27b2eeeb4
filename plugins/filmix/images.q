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
