-- Region transitions: over DURATION units of TIMESCALE a second, the stage's offscreen is
-- revealed on its window through a shape that grows step by step. GETID names the shape.

class cRegionTransitionOp has
    -- INTEGERs: the length in units of TIMESCALE, and the units a second (both above 0).
    DURATION;
    TIMESCALE;
    -- Runs the whole transition over the rectangle (stage coordinates); answers nothing.
    UPDATESAFE(stage, x, y, width, height) external "cRegionTransitionOpUpdateSafe";
    -- As a stage's pending transition: runs, then answers that the pixels are on the screen.
    UPDATE(stage, x, y, width, height) do
        self.UPDATESAFE(stage, x, y, width, height);
        result := true;
    end;
end;

-- Ten strips across, alternately from the left and from the right.
class cHorizontalCombTransitionOp is cRegionTransitionOp; has GETID() do result := 0; end; end;
-- Ten columns, alternately from the top and from the bottom.
class cVerticalCombTransitionOp is cRegionTransitionOp; has GETID() do result := 1; end; end;
-- A frame closing from the edges toward the centre.
class cIrisCloseTransitionOp is cRegionTransitionOp; has GETID() do result := 2; end; end;
-- A rectangle opening from the centre.
class cIrisOpenTransitionOp is cRegionTransitionOp; has GETID() do result := 3; end; end;
-- Wipes from an edge or a corner.
class cWipeBottomTransitionOp is cRegionTransitionOp; has GETID() do result := 4; end; end;
class cWipeBottomLeftTransitionOp is cRegionTransitionOp; has GETID() do result := 5; end; end;
class cWipeBottomRightTransitionOp is cRegionTransitionOp; has GETID() do result := 6; end; end;
class cWipeLeftTransitionOp is cRegionTransitionOp; has GETID() do result := 7; end; end;
class cWipeRightTransitionOp is cRegionTransitionOp; has GETID() do result := 8; end; end;
class cWipeTopTransitionOp is cRegionTransitionOp; has GETID() do result := 9; end; end;
class cWipeTopLeftTransitionOp is cRegionTransitionOp; has GETID() do result := 10; end; end;
class cWipeTopRightTransitionOp is cRegionTransitionOp; has GETID() do result := 11; end; end;
-- Two-sided wipes: closing from both edges, or opening from the centre line.
class cWipeHorizontalCloseTransitionOp is cRegionTransitionOp; has GETID() do result := 12; end; end;
class cWipeHorizontalOpenTransitionOp is cRegionTransitionOp; has GETID() do result := 13; end; end;
class cWipeVerticalCloseTransitionOp is cRegionTransitionOp; has GETID() do result := 14; end; end;
class cWipeVerticalOpenTransitionOp is cRegionTransitionOp; has GETID() do result := 15; end; end;
