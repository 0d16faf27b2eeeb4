-- A module for the slot layout tests: messages, a class and its parent, and the object.
module is laid_out
import KERNEL;
end;

class cFirst has
    Alpha() do result := 1; end;
    Beta() do result := 2; end;
end;

class cSecond is cFirst; has
    Gamma() do result := self.Alpha() * 10 + self.Beta(); end;
end;

object laid_out is cSecond end;
