-- A plug-in of the Windows test host: one DLL holding its natives and, as a resource, this
-- module compiled.
module is WinPlug
import KERNEL;
end;

class cWinPlug has
    TRIPLE(x) external "cWinPlugTriple";
    PLUS_ONE(x) do result := self.TRIPLE(x) + 1; end;
end;

object WinPlug is cWinPlug end;
