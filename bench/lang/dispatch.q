-- Method calls on a small class hierarchy: every call is a dynamic send.
module is DISPATCH
import KERNEL;
end;

class cShape has
    AREA() do result := 0; end;
    WEIGHT() do result := self.AREA() + 1; end;
end;
class cSquare is cShape; has SIDE;
    AREA() do result := self.SIDE * self.SIDE; end;
end;
class cRect is cShape; has WIDTH; HEIGHT;
    AREA() do result := self.WIDTH * self.HEIGHT; end;
end;
class cTri is cRect; has
    AREA() do result := self.cRect:AREA() / 2; end;
end;

object a is cSquare with SIDE: 3; end;
object b is cRect with WIDTH: 2; HEIGHT: 5; end;
object c is cTri with WIDTH: 4; HEIGHT: 6; end;

program DISPATCH(...) use rounds; i; total; do
    rounds := 1000000;
    if #argument > 0 then rounds := 1000; end;
    total := 0;
    from i := 0; while i < rounds loop
        total := total + a.WEIGHT() + b.WEIGHT() + c.WEIGHT();
    step i := i + 1; end;
    if total <> rounds * 34 then KERNEL.Signal(1); end;
end;
