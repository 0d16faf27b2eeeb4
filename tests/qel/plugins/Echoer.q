-- A plug-in module for the loader tests: its native TWICE calls back into qel (ADD).
module is echoer
import KERNEL;
end;

class cEchoer has
    TWICE(x) external "cEchoerTwice";
    ADD(a, b) do result := a + b; end;
end;

object echoer is cEchoer end;
