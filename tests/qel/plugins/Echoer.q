-- A plug-in module for the loader tests: its native TWICE calls back into qel (ADD); the
-- RAISE_ natives raise through frames of the plug-in that have destructors to run.
module is echoer
import KERNEL;
end;

class cEchoer has
    TWICE(x) external "cEchoerTwice";
    ADD(a, b) do result := a + b; end;
    -- Raised from qel code the native RAISE_THROUGH sends to.
    RAISE(code) do KERNEL.Signal(code); end;
    RAISE_THROUGH(code) external "cEchoerRaiseThrough";
    RAISE_HERE(code) external "cEchoerRaiseHere";
    RAISE_CAUGHT(code) external "cEchoerRaiseCaught";
    RELEASED() external "cEchoerReleased";
end;

object echoer is cEchoer end;
