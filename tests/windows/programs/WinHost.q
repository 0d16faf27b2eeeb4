-- The Windows test host's main module: its program sends compiled methods and hands their
-- answers to the host's natives, which print them; its last native raises.
module is WinHost
import KERNEL;
end;

class cWinHost has
    REPORT(x) external "cWinHostReport";
    RAISE(code) external "cWinHostRaise";
    SUM(n) use i; do
        result := 0;
        from i := 1; while i <= n loop
            result := result + i;
        step i := i + 1; end;
    end;
    LARGER(a, b) do
        if a > b then result := a; else result := b; end;
    end;
end;

object oWinHost is cWinHost end;

program WinHost(...) do
    oWinHost.REPORT(oWinHost.SUM(100));
    oWinHost.REPORT(oWinHost.LARGER(-3, 4) * 1000 + #"four");
    oWinHost.RAISE(77);
end;
