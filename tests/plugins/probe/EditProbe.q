-- The probe's authoring build: its main object adds the authoring-only native.
module is EditProbe
import KERNEL;
end;

object EditProbe is cProbe has
    -- BOOLEAN true; only the authoring build has this native.
    AUTHORINGONLY() external "cProbeAuthoringOnly";
end;
