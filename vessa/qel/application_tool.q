-- Host services both hosts give their qel code.

class cApplicationTool has
    -- INTEGER: the system tick count, in sixtieths of a second.
    GETTICKTIME() external "cApplicationToolGetTicksTime";
end;
