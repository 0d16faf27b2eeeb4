-- INTEGER operators written as operators (answered inline by the interpreter) agree
-- with the same messages sent by value (always a full send to the KERNEL natives),
-- including wrapping, INT_MIN / -1, a zero divisor raising, and the shapes with a
-- constant, a local, self or an expression as the receiver.
module is operators_inline
import KERNEL;
end;

class cCheck has
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
    end;
    -- The error code of dividing a by b with the operator; void when it answers.
    DIVIDE_RAISES(a, b) use failed; code; do
        if failed = void then a / b; else result := code; end;
    undo
        failed := true; code := KERNEL.GetError(); redo;
    end;
    MODULO_RAISES(a, b) use failed; code; do
        if failed = void then a % b; else result := code; end;
    undo
        failed := true; code := KERNEL.GetError(); redo;
    end;
    -- Each binary operator on a and b, inline and by message; pair i signals code + i.
    AGREE(a, b, code) do
        self.SAME(a + b, a.(binary +)(b), code + 1);
        self.SAME(a - b, a.(binary -)(b), code + 2);
        self.SAME(a * b, a.(binary *)(b), code + 3);
        self.SAME(a & b, a.(binary &)(b), code + 4);
        self.SAME(a | b, a.(binary |)(b), code + 5);
        self.SAME(a ^ b, a.(binary ^)(b), code + 6);
        self.SAME(a < b, a.(binary <)(b), code + 7);
        self.SAME(a <= b, a.(binary <=)(b), code + 8);
        self.SAME(a > b, a.(binary >)(b), code + 9);
        self.SAME(a >= b, a.(binary >=)(b), code + 10);
        if b <> 0 then
            self.SAME(a / b, a.(binary /)(b), code + 11);
            self.SAME(a % b, a.(binary %)(b), code + 12);
        end;
        self.SAME(-a, a.(unary -)(), code + 13);
        self.SAME(~a, a.(unary ~)(), code + 14);
        self.SAME(+a, a.(unary +)(), code + 15);
    end;
end;

object expect is cCheck end;

program operators_inline() use low; high; n; do
    low := -2147483647 - 1;
    high := 2147483647;
    expect.AGREE(2, 3, 100);
    expect.AGREE(high, 1, 200);
    expect.AGREE(low, -1, 300);
    expect.AGREE(-7, 2, 400);
    expect.AGREE(7, -2, 500);
    expect.AGREE(65536, 65536, 600);
    expect.AGREE(5, 0, 700);
    -- Constant and local receivers, and an expression as the receiver.
    n := 10;
    expect.SAME(high + 1, low, 801);
    expect.SAME(low - 1, high, 802);
    expect.SAME(low / -1, low, 803);
    expect.SAME(low % -1, 0, 804);
    expect.SAME(-low, low, 805);
    expect.SAME(3 - n, -7, 806);
    expect.SAME((n * 7 - n / 3) % 4, 3, 807);
    expect.SAME(-7 / 2, -3, 808);
    expect.SAME(-7 % 2, -1, 809);
    expect.SAME(expect.DIVIDE_RAISES(n, 0), 536870913, 810);
    expect.SAME(expect.MODULO_RAISES(n, 0), 536870913, 811);
    expect.SAME(expect.DIVIDE_RAISES(n, 2), void, 812);
    -- Mixed classes still take the full send: a REAL receiver, a REAL argument refused.
    expect.SAME(1.5 + 1.5, 3.0, 813);
    expect.SAME(expect.DIVIDE_RAISES(n, 2.0), 536870913, 814);
end;
