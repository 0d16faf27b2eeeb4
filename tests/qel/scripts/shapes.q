-- Classes, inheritance, inherited calls and redefined methods: areas of shapes.
module is shapes
import KERNEL;
end;

class cCheck has
    EQUALS(actual, expected, code) do
        if actual < expected then KERNEL.Signal(code); end;
        if expected < actual then KERNEL.Signal(code); end;
    end;
end;

class cShape has
    Area() do result := 0; end;
    Describe() do result := self.Area() * 10 + self.Sides(); end;
    Sides() do result := 0; end;
end;

class cRectangle is cShape; has
    W;
    H;
    Area() do result := self.W * self.H; end;
    Sides() do result := 4; end;
end;

class cSquare is cRectangle; has
    Area() do result := self.cRectangle:Area() + 1000; end;
end;

object expect is cCheck end;

program shapes() use r; s; shape; do
    shape := new cShape;
    expect.EQUALS(shape.Describe(), 0, 1);
    r := new cRectangle;
    r.W := 3;
    r.H := 4;
    expect.EQUALS(r.Area(), 12, 2);
    expect.EQUALS(r.Describe(), 124, 3);
    s := new cSquare;
    s.W := 5;
    s.H := 5;
    expect.EQUALS(s.Area(), 1025, 4);
    expect.EQUALS(s.Describe(), 10254, 5);
end;
