-- Cursors of a project: one-bit 16-by-16 images with a mask and a hot spot, and cursors
-- animated from a row of them.

class cCursor has
    -- STRINGs: the image and the mask, 32 bytes each (16 rows of 2 bytes, leftmost pixel
    -- in the most significant bit); shorter strings are padded with zeros.
    DATA1BIT;
    DATAMASK;
    -- INTEGERs: the hot spot's horizontal and vertical position.
    HOTSPOTX;
    HOTSPOTY;
    -- HANDLE: the cursor record CREATECURSORDATA made, or NONE.
    CURSORDATA;
    -- CURSORDATA := a new cursor record from the fields, releasing the one it replaces.
    CREATECURSORDATA() external "cCursorCreateCursorData";
    -- Releases the cursor record; CURSORDATA := NONE.
    DELETECURSORDATA() external "cCursorDeleteCursorData";
    -- Shows the cursor record as the cursor.
    SETCURSORDATA() external "cCursorSetCursorData";
end;

class cAnimatedCursor has
    -- INTEGER: ticks (sixtieths of a second) from one frame to the next.
    TICKCOUNT;
    -- The frames: cCursor objects, answering COUNT and GETAT (from 1).
    CURSORS;
    -- Shows the next frame when one is due.
    IDLE() external "cAnimatedCursorIdle";
end;
