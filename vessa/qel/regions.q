-- Regions: arbitrary areas of the plane, for the stage's clip and mask, transitions,
-- plug-in clipping and the region editors, with an integer form documents keep.

class cRegion has
    -- HANDLE: the region the object owns (a handle-table id of the region kind), or NONE
    -- before INITIALIZEDATA or a WITH... native and after TERMINATEDATA.
    DATA;
    -- INTEGERS: the integer form of the region, or NONE when the region changed since.
    COORDINATES;
    -- self's region becomes the union with other's.
    ADD(other) external "cRegionAdd";
    -- The current port's clip becomes a copy of self's region.
    CLIP() external "cRegionClip";
    -- DATA := a new region from COORDINATES; answers COORDINATES.
    COORDINATESTODATA() external "cRegionCoordinatesToData";
    -- BOOLEAN: the two regions share area.
    CROSS(other) external "cRegionCross";
    -- BOOLEAN: self's region and the rectangle share area.
    CROSSRECTANGLE(x, y, width, height) external "cRegionCrossRectangle";
    -- COORDINATES := the integer form of self's region; answers it.
    DATATOCOORDINATES() external "cRegionDataToCoordinates";
    -- self's region becomes empty.
    EMPTY() external "cRegionEmpty";
    -- BOOLEAN: both regions cover the same points.
    EQUAL(other) external "cRegionEqual";
    -- BOOLEAN: self's region is the rectangle.
    EQUALRECTANGLE(x, y, width, height) external "cRegionEqualRectangle";
    -- BOOLEAN: the pixel at (x, y) lies in self's region.
    HIT(x, y) external "cRegionHit";
    -- DATA := a new empty region.
    INITIALIZEDATA() external "cRegionInitializeData";
    -- self's region becomes the intersection with other's.
    INTERSECT(other) external "cRegionIntersect";
    -- self's region becomes the exclusive-or with other's.
    INVERT(other) external "cRegionInvert";
    -- BOOLEAN: self's region has no area.
    ISEMPTY() external "cRegionIsEmpty";
    -- Moves self's region by (dx, dy).
    MOVE(dx, dy) external "cRegionMove";
    -- Maps self's region from (0, 0, fromWidth, fromHeight) to (0, 0, toWidth, toHeight).
    SCALE(fromWidth, fromHeight, toWidth, toHeight) external "cRegionScale";
    -- self's region becomes a copy of other's.
    SET(other) external "cRegionSet";
    -- self's region becomes the rectangle.
    SETRECTANGLE(x, y, width, height) external "cRegionSetRectangle";
    -- self's region loses other's area.
    SUBTRACT(other) external "cRegionSubtract";
    -- Disposes of self's region; DATA := NONE.
    TERMINATEDATA() external "cRegionTerminateData";
    -- DATA := the region of the set pixels of a 1-bit bitmap (a pointer block); answers self.
    WITHBITMAP(bits, rowBytes, width, height) external "cRegionWithBitMap";
    -- DATA := the region of the oval inscribed in the rectangle; answers self.
    WITHOVAL(x, y, width, height) external "cRegionWithOval";
    -- DATA := the region of the closed polygon of count points; answers self.
    WITHPOLYGON(count, xs, ys) external "cRegionWithPolygon";
    -- DATA := the region of the rectangle; answers self.
    WITHRECTANGLE(x, y, width, height) external "cRegionWithRectangle";
end;
