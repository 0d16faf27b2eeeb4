-- The stage benchmark's host module: the player's declarations (read into this module by
-- the build) with a main program that runs the benchmarks inside the live main machine.
module is RunVessa
import KERNEL;
use
    gModifiers; -- the modifier keys (vessa/qel/modifiers.q)
    gCache; -- the URL cache, a cURLCache (vessa/qel/urls.q)
    gApplication; -- the application object; none in the benchmark
end;

program RunVessa(...) do
    gModifiers := oModifiers.Dub();
    oStageBench.RUN();
end;
