-- What the stage benchmarks send besides the host's own classes.
object oStageBench is ANY has
    -- Runs every benchmark inside this live main machine.
    RUN() external "oStageBenchRun";
end;

-- A document that draws nothing: the refresh's own work is what is measured.
class cEmptyDocument has
    UPDATE(x, y, width, height) do end;
    UPDATED() do end;
end;
