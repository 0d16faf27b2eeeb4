-- The native test harness's host module: the player's declarations (read into this module
-- by the build) with a main program that runs the harness's tests. It is named RunVessa so
-- that plug-ins importing the player's module load here too.
module is RunVessa
import KERNEL;
-- The URL cache (cURLCache).
use gCache;
end;

program RunVessa(...) do
    oTestHarness.RUN();
end;
