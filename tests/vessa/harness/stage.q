-- What the stage and transition tests send: a document and a pending transition whose
-- natives record what the refresh sends them (tests/vessa/harness/stage_natives.cpp), and
-- a region transition whose shape the test chooses.
--
-- The recording is done by natives: they see what qel code cannot, the current port, its
-- clip and the window's bit lock while the refresh sends.

-- Records each UPDATE (its rectangle, the current port and its clip) and UPDATED; during
-- UPDATE it paints what the test asked for into the current port.
class cTestDocument has
    UPDATE(x, y, width, height) external "cTestDocumentUpdate";
    UPDATED() external "cTestDocumentUpdated";
end;

-- A pending transition: records its arguments and what the stage's TRANSITION held while
-- it ran, then raises CODE when it is an INTEGER, else answers ANSWER.
class cTestTransition has
    ANSWER;
    CODE;
    UPDATE(stage, x, y, width, height) external "cTestTransitionUpdate";
end;

-- A region transition of any shape id, even one outside the table.
class cTestTransitionOp is cRegionTransitionOp; has
    SHAPE;
    GETID() do result := self.SHAPE; end;
end;
