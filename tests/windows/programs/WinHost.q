-- The Windows test host's main module: its program sends compiled methods, its own and a
-- plug-in's, and hands their answers to the host's natives, which print them; its last
-- native raises.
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
    -- Answered by the plug-in's object.
    PLUS_ONE(x) do result := 0; end;
end;

object oWinHost is cWinHost end;

program WinHost(...) use plugin; do
    oWinHost.REPORT(oWinHost.SUM(100));
    oWinHost.REPORT(oWinHost.LARGER(-3, 4) * 1000 + #"four");
    plugin := KERNEL.LoadPlugin("WinPlug");
    oWinHost.REPORT(plugin.PLUS_ONE(14));
    oWinHost.RAISE(77);
end;
