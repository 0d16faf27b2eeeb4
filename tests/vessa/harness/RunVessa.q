-- The native test harness's host module: the player's declarations (read into this module
-- by the build) with a main program that runs the harness's tests. It is named RunVessa so
-- that plug-ins importing the player's module load here too.
module is RunVessa
import KERNEL;
use
    gModifiers; -- the modifier keys (vessa/qel/modifiers.q)
    gCache; -- the URL cache, a cURLCache (vessa/qel/urls.q)
    gApplication; -- the application object (tests/vessa/harness/player/player.q)
end;

program RunVessa(...) do
    gModifiers := oModifiers.Dub();
    gApplication := new cRecordingApplication;
    oTestHarness.RUN();
end;
