-- Declares one native; its source defines one more.
module is RunExtra
import KERNEL;
end;

object RunExtra is ANY has
    PRESENT() external "cExtraPresent";
end;
