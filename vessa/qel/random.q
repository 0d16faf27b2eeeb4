-- Random integers from the process's pseudo-random generator.

class cRandomCommand has
    -- INTEGER from low to high; high when high < low.
    GETVALUE(low, high) external "cRandomCommandGetValue";
    -- Seeds the generator with the INTEGER seed.
    SEED(seed) external "cRandomCommandSeed";
end;

class cSetIntegerRandomOp has
    -- INTEGER from low to high, drawn after reseeding from the tick count; high when
    -- high < low.
    GETSYSTEMRANDOMINTEGER(low, high) external "cSetIntegerRandomOpGetSystemRandomInteger";
end;
