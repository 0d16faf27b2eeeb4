-- Host services both hosts give their qel code.

class cApplicationTool has
    -- INTEGER: the system tick count, in sixtieths of a second.
    GETTICKTIME() external "cApplicationToolGetTicksTime";
    -- No effect: the host's threads keep the system's priority.
    SETTHREADLOWPRIORITY() external "cApplicationToolSetThreadLowPriority";
    SETTHREADLOWESTPRIORITY() external "cApplicationToolSetThreadLowestPriority";
    SETTHREADNORMALPRIORITY() external "cApplicationToolSetThreadNormalPriority";
end;
