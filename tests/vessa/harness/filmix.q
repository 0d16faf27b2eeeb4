-- A stand-in for the QuickTime plug-in's controller elements: the service object's
-- controller list dispatches to it.
class cControllerProbe has
    -- ARRAY: every value NOTE was sent, in order.
    NOTES;
    NOTE(value) do
        if self.NOTES = void then self.NOTES := [value]; else self.NOTES := self.NOTES + [value]; end;
    end;
    -- ARRAY: [self's TAG, first, second].
    TAG;
    ANSWER(first, second) do result := [self.TAG, first, second]; end;
end;

-- The fields the movie element tests' script adds to its recording movies: whether it is
-- shown, whether it clips to its REGION, and the code its CREATETRACKS raises.
class cMovieTestFields has
    SHOWN;
    CLIPS;
    FAILTRACKS;
end;
