-- Imports the Echoer plug-in, whose native sends a message back into qel.
module is use_echoer
import KERNEL; Echoer;
end;

program use_echoer() do
    if echoer.TWICE(21) <> 42 then KERNEL.Signal(1); end;
end;
