-- Declares two natives; its source defines only the first.
module is RunLacking
import KERNEL;
end;

object RunLacking is ANY has
    PRESENT() external "cLackingPresent";
    ABSENT() external "cLackingDeclared";
end;
