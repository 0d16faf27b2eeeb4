-- The probe's playback build. It imports its host module, as a plug-in naming host classes
-- does, and loads wherever a module of that name (the player's, or the harness's) is.
module is RunProbe
import KERNEL; RunVessa;
end;

object RunProbe is cProbe has
    -- INTEGER: the host's tick count, through the host's own class.
    HOSTTICKS() do result := (new cApplicationTool).GETTICKTIME(); end;
end;
