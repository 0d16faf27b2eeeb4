-- Transitions: a QuickTime effect between the old and the new picture of the stage, and
-- the pixel transitions (dissolve and blinds).
class cQTTransition is ANY; has
    DURATION;
    TIMESCALE;
    DESCRIPTION;
    WRONGWAY;
    UPDATESAFE(stage, x, y, width, height) external "cQTTransitionUpdateSafe";
end;

class cPixelTransitionOp is ANY; has
    DURATION;
    TIMESCALE;
    UPDATESAFE(stage, x, y, width, height) external "cPixelTransitionOpUpdateSafe";
end;
