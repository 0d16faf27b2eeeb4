-- A program that fails in the ways qelrun reports, the first argument picking which;
-- without one it passes. Each failing send stands on a line of its own.
module is failures
import KERNEL;
end;

class cDeep has
    Down(n) do result := self.Down(n + 1) + 1; end;
end;

program BAD(n) do result := n / 0; end;

program failures(...) use how; x; do
    how := "none";
    if #argument > 0 then how := argument @ 1; end;
    x := 7;
    if how = "overflow" then x := (new cDeep).Down(1); end;
    if how = "divide" then x := x / 0; end;
    if how = "understood" then x := x.Count(); end;
    if how = "heap" then x := [].Resize(300000000); end;
    if how = "kernel" then x := (new COLLECTION).GetAt(3); end;
    if how = "future" then x := (BAD(x)).Evaluate(); end;
    if how = "signal" then KERNEL.Signal(100); end;
end;
