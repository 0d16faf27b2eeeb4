-- Operator methods on a class of the program: two-dimensional vectors.
module is vectors
import KERNEL;
end;

class cCheck has
    EQUALS(actual, expected, code) do
        if actual < expected then KERNEL.Signal(code); end;
        if expected < actual then KERNEL.Signal(code); end;
    end;
end;

class cVector has
    X;
    Y;
    MAKE(left, right) do result := new cVector; result.X := left; result.Y := right; end;
    binary +(other) do result := self.MAKE(self.X + other.X, self.Y + other.Y); end;
    binary -(other) do result := self.MAKE(self.X - other.X, self.Y - other.Y); end;
    binary *(other) do result := self.X * other.X + self.Y * other.Y; end;
    unary -() do result := self.MAKE(0 - self.X, 0 - self.Y); end;
end;

object expect is cCheck end;
object origin is cVector with X: 0; Y: 0; end;

program vectors() use a; b; c; i; sum; do
    a := origin.MAKE(1, 2);
    b := origin.MAKE(10, 20);
    c := a + b;
    expect.EQUALS(c.X, 11, 1);
    expect.EQUALS(c.Y, 22, 2);
    expect.EQUALS(a * b, 50, 3);
    c := -(b - a);
    expect.EQUALS(c.X, -9, 4);
    expect.EQUALS(c.Y, -18, 5);
    sum := origin;
    from i := 1; while i < 101 loop sum := sum + origin.MAKE(i, 1); step i := i + 1; end;
    expect.EQUALS(sum.X, 5050, 6);
    expect.EQUALS(sum.Y, 100, 7);
end;
