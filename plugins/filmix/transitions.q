-- Transitions: a QuickTime effect between the old and the new picture of the stage, and
-- the pixel transitions (dissolve and blinds).
class cQTTransition is ANY; has
    DURATION;
    TIMESCALE;
    DESCRIPTION;
    WRONGWAY;
    UPDATESAFE(stage, x, y, width, height) external "cQTTransitionUpdateSafe";
end;

-- Pixel transitions: the stage's new picture written straight into its window's pixels,
-- a part at a time. GETID names the procedure: 0 dissolve, 1 horizontal blinds, 2 vertical
-- blinds.
class cPixelTransitionOp is ANY; has
    -- INTEGERs: the transition's length in units of TIMESCALE a second, and the units a
    -- second (both above 0); each step waits a sixteenth of the length.
    DURATION;
    TIMESCALE;
    -- Runs the whole transition over the rectangle (window coordinates): true once drawn.
    -- It gives up with the silent code 0 when it cannot draw there; the playback build's
    -- draws nothing and answers NONE.
    UPDATESAFE(stage, x, y, width, height) external "cPixelTransitionOpUpdateSafe";
    -- As a stage's pending transition: true when the pixels are on the screen, NONE when
    -- the native drew nothing (the playback build, or a give-up), so that the stage copies
    -- the area itself. Other errors go on to the stage.
    UPDATE(stage, x, y, width, height) use gaveUp; do
        if gaveUp = void then result := self.UPDATESAFE(stage, x, y, width, height); end;
    undo
        if KERNEL.GetError() = 0 then
            gaveUp := true;
            redo;
        end;
    end;
end;

class cDissolveTransitionOp is cPixelTransitionOp; has GETID() do result := 0; end; end;
class cHorizontalBlindTransitionOp is cPixelTransitionOp; has GETID() do result := 1; end; end;
class cVerticalBlindTransitionOp is cPixelTransitionOp; has GETID() do result := 2; end; end;
