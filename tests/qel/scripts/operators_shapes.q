-- INTEGER operators in each form the code generator gives an operator send (operands in
-- two locals, a constant argument, an expression argument, an expression receiver),
-- each agreeing with the same message sent by value; comparisons deciding an if or a
-- loop; operands of other classes and zero divisors in every form.
module is operators_shapes
import KERNEL;
end;

class cShapes has
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
    end;
    -- The error code of running the division form `which` on a and b, or void.
    DIVISION_RAISES(which, a, b) use failed; code; do
        if failed = void then
            if which = 1 then a / b; end;
            if which = 2 then a / 0; end;
            if which = 3 then a / (b + 0); end;
            if which = 4 then (a + 0) / b; end;
            if which = 5 then a % b; end;
            if which = 6 then a % 0; end;
            if which = 7 then a % (b + 0); end;
            if which = 8 then (a + 0) % b; end;
        else
            result := code;
        end;
    undo
        failed := true; code := KERNEL.GetError(); redo;
    end;
    -- Every binary INTEGER operator on a and b in all four forms; form f of operator k
    -- signals code + 10 * k + f.
    AGREE(a, b, code) use zero; do
        zero := 0;
        self.SAME(a + b, a.(binary +)(b), code + 11);
        self.SAME(a + (b + zero), a.(binary +)(b), code + 12);
        self.SAME((a + zero) + b, a.(binary +)(b), code + 13);
        self.SAME(a + 5, a.(binary +)(5), code + 14);
        self.SAME(a - b, a.(binary -)(b), code + 21);
        self.SAME(a - (b + zero), a.(binary -)(b), code + 22);
        self.SAME((a + zero) - b, a.(binary -)(b), code + 23);
        self.SAME(a - 5, a.(binary -)(5), code + 24);
        self.SAME(a * b, a.(binary *)(b), code + 31);
        self.SAME(a * (b + zero), a.(binary *)(b), code + 32);
        self.SAME((a + zero) * b, a.(binary *)(b), code + 33);
        self.SAME(a * 65536, a.(binary *)(65536), code + 34);
        self.SAME(a & b, a.(binary &)(b), code + 41);
        self.SAME(a & (b + zero), a.(binary &)(b), code + 42);
        self.SAME((a + zero) & b, a.(binary &)(b), code + 43);
        self.SAME(a & 12, a.(binary &)(12), code + 44);
        self.SAME(a | b, a.(binary |)(b), code + 51);
        self.SAME(a | (b + zero), a.(binary |)(b), code + 52);
        self.SAME((a + zero) | b, a.(binary |)(b), code + 53);
        self.SAME(a | 12, a.(binary |)(12), code + 54);
        self.SAME(a ^ b, a.(binary ^)(b), code + 61);
        self.SAME(a ^ (b + zero), a.(binary ^)(b), code + 62);
        self.SAME((a + zero) ^ b, a.(binary ^)(b), code + 63);
        self.SAME(a ^ 12, a.(binary ^)(12), code + 64);
        self.SAME(a < b, a.(binary <)(b), code + 71);
        self.SAME(a < (b + zero), a.(binary <)(b), code + 72);
        self.SAME((a + zero) < b, a.(binary <)(b), code + 73);
        self.SAME(a < 5, a.(binary <)(5), code + 74);
        self.SAME(a <= b, a.(binary <=)(b), code + 81);
        self.SAME(a <= (b + zero), a.(binary <=)(b), code + 82);
        self.SAME((a + zero) <= b, a.(binary <=)(b), code + 83);
        self.SAME(a <= 5, a.(binary <=)(5), code + 84);
        self.SAME(a > b, a.(binary >)(b), code + 91);
        self.SAME(a > (b + zero), a.(binary >)(b), code + 92);
        self.SAME((a + zero) > b, a.(binary >)(b), code + 93);
        self.SAME(a > 5, a.(binary >)(5), code + 94);
        self.SAME(a >= b, a.(binary >=)(b), code + 101);
        self.SAME(a >= (b + zero), a.(binary >=)(b), code + 102);
        self.SAME((a + zero) >= b, a.(binary >=)(b), code + 103);
        self.SAME(a >= 5, a.(binary >=)(5), code + 104);
        if b <> 0 then
            self.SAME(a / b, a.(binary /)(b), code + 111);
            self.SAME(a / (b + zero), a.(binary /)(b), code + 112);
            self.SAME((a + zero) / b, a.(binary /)(b), code + 113);
            self.SAME(a % b, a.(binary %)(b), code + 121);
            self.SAME(a % (b + zero), a.(binary %)(b), code + 122);
            self.SAME((a + zero) % b, a.(binary %)(b), code + 123);
        end;
        self.SAME(a / -3, a.(binary /)(-3), code + 114);
        self.SAME(a % -3, a.(binary %)(-3), code + 124);
    end;
    -- The comparisons deciding an if, each way: 1 when cmp (1 <, 2 <=, 3 >, 4 >=) holds.
    DECIDES(cmp, a, b) do
        result := 0;
        if cmp = 1 then if a < b then result := 1; end; end;
        if cmp = 2 then if a <= b then result := 1; else result := 0; end; end;
        if cmp = 3 then if a > 7 then result := 1; end; end;
        if cmp = 4 then if a >= (b + 0) then result := 1; end; end;
    end;
    -- `=` and `<>` in every form, and deciding an if: pair k signals code + k.
    EQUALS(a, b, alike, code) use held; do
        self.SAME(a = b, alike, code + 1);
        self.SAME(a = (b.Clone()), alike, code + 2);
        self.SAME((a.Clone()) = b, alike, code + 3);
        self.SAME(a <> b, not alike, code + 4);
        self.SAME(a <> (b.Clone()), not alike, code + 5);
        self.SAME((a.Clone()) <> b, not alike, code + 6);
        if a = b then held := alike; else held := not alike; end;
        if not held then KERNEL.Signal(code + 7); end;
        if a <> b then held := not alike; else held := alike; end;
        if not held then KERNEL.Signal(code + 8); end;
        self.SAME(a = 5, a.Equal(5), code + 9);
        self.SAME(a <> 5, a.NotEqual(5), code + 10);
    end;
    -- How many turns loops of each comparison make from 0 to n.
    TURNS(n) use i; count; do
        count := 0;
        from i := 0; while i < n loop count := count + 1; step i := i + 1; end;
        from i := 0; while i <= n loop count := count + 1; step i := i + 1; end;
        from i := n; while i > 0 loop count := count + 1; step i := i - 1; end;
        from i := n; while i >= 0 loop count := count + 1; step i := i - 1; end;
        result := count;
    end;
    -- TURNS after enough code that the loops jump back with the long form, and with steps
    -- other than one.
    TURNS_FAR(n) use i; count; pad; do
        count := 0; pad := 0;
        pad := pad + 1; pad := pad + 1; pad := pad + 1; pad := pad + 1; pad := pad + 1;
        pad := pad + 1; pad := pad + 1; pad := pad + 1; pad := pad + 1; pad := pad + 1;
        pad := pad + 1; pad := pad + 1; pad := pad + 1; pad := pad + 1; pad := pad + 1;
        pad := pad + 1; pad := pad + 1; pad := pad + 1; pad := pad + 1; pad := pad + 1;
        from i := 0; while i < n loop count := count + 1; step i := i + 3; end;
        from i := 0; while i <= n loop count := count + 1; step i := i + 3; end;
        from i := n; while i > 0 loop count := count + 1; step i := i - 3; end;
        from i := n; while i >= 0 loop count := count + 1; step i := i - 3; end;
        result := count + pad;
    end;
    -- The turns a loop makes before its bound stops being an INTEGER, and the error its
    -- test then raises.
    BOUND_TURNS_TO_REAL(n) use i; count; code; do
        if code = void then
            count := 0;
            from i := 0; while i < n loop
                count := count + 1;
                if count = 2 then n := 2.5; end;
            step i := i + 1; end;
            result := 0;
        else
            result := count * 1000000000 + code - 536870912;
        end;
    undo
        code := KERNEL.GetError(); redo;
    end;
    -- A sum and a difference kept in locals, each step adding an expression's answer;
    -- code + 1 when the sum went wrong, code + 2 the difference.
    SUMS(start, count, code) use i; sum; difference; do
        sum := start; difference := start;
        from i := 1; while i <= count loop
            sum := sum + (i * 3);
            difference := difference - (i * 3);
        step i := i + 1; end;
        self.SAME(sum, start + 3 * count * (count + 1) / 2, code + 1);
        self.SAME(difference, start - 3 * count * (count + 1) / 2, code + 2);
    end;
    -- The same sum of operands the fast path does not take: the ordinary send answers.
    SUM_OTHERS(total, increment, zero) use i; do
        from i := 0; while i < 3 loop total := total + (increment + zero); step i := i + 1; end;
        result := total;
    end;
    -- A bound that changes while the loop runs is read at every test.
    SHRINKING_TURNS(n) use i; count; do
        count := 0;
        from i := 0; while i < n loop count := count + 1; n := n - 1; step i := i + 1; end;
        result := count;
    end;
end;

-- A class of its own that answers + and <: every form falls back to the full send.
class cTen has
    binary +(other) do result := other * 10; end;
    binary <(other) do result := other = 3; end;
    Itself() do result := self; end;
end;

object expect is cShapes end;
object ten is cTen end;

program operators_shapes() use low; high; x; y; t; do
    low := -2147483647 - 1;
    high := 2147483647;
    expect.AGREE(2, 3, 1000);
    expect.AGREE(-7, 2, 2000);
    expect.AGREE(7, -2, 3000);
    expect.AGREE(high, 1, 4000);
    expect.AGREE(low, -1, 5000);
    expect.AGREE(5, 5, 6000);
    expect.AGREE(12, 0, 7000);

    expect.SAME(expect.DECIDES(1, 2, 3), 1, 8001);
    expect.SAME(expect.DECIDES(1, 3, 3), 0, 8002);
    expect.SAME(expect.DECIDES(2, 3, 3), 1, 8003);
    expect.SAME(expect.DECIDES(2, 4, 3), 0, 8004);
    expect.SAME(expect.DECIDES(3, 8, 0), 1, 8005);
    expect.SAME(expect.DECIDES(3, 7, 0), 0, 8006);
    expect.SAME(expect.DECIDES(4, 3, 3), 1, 8007);
    expect.SAME(expect.DECIDES(4, 2, 3), 0, 8008);
    expect.SAME(expect.TURNS(10), 10 + 11 + 10 + 11, 8009);
    expect.SAME(expect.TURNS(0), 0 + 1 + 0 + 1, 8010);
    expect.SAME(expect.TURNS_FAR(10), 4 + 4 + 4 + 4 + 20, 8011);
    expect.SAME(expect.TURNS_FAR(9), 3 + 4 + 3 + 4 + 20, 8012);
    expect.SAME(expect.BOUND_TURNS_TO_REAL(10), 2000000001, 8013);
    expect.SAME(expect.SHRINKING_TURNS(10), 5, 8014);
    expect.SUMS(0, 100, 8400);
    expect.SUMS(-50, 7, 8410);
    expect.SAME(expect.SUM_OTHERS(high, 1, 0), low + 2, 8421);
    expect.SAME(expect.SUM_OTHERS(1.5, 1.0, 0.0), 4.5, 8422);
    expect.SAME(expect.SUM_OTHERS(ten, 2, 0), 24, 8423);

    expect.EQUALS(5, 5, true, 8020);
    expect.EQUALS(5, 6, false, 8030);
    expect.EQUALS("ab", "ab", true, 8040);
    expect.EQUALS("ab", "b", false, 8050);
    expect.EQUALS(void, void, true, 8060);
    expect.EQUALS(1.5, 5, false, 8070);
    expect.EQUALS([1, 2], [1, 2], true, 8080);

    -- A zero divisor raises in every form.
    from x := 1; while x <= 8 loop
        expect.SAME(expect.DIVISION_RAISES(x, 10, 0), 536870913, 8100 + x);
        -- forms 2 and 6 divide by a constant 0
        if x <> 2 then if x <> 6 then
            expect.SAME(expect.DIVISION_RAISES(x, 10, 3), void, 8200 + x);
        end; end;
    step x := x + 1; end;

    -- Operands of other classes take the full send in every form.
    x := 1.5; y := 2.5;
    expect.SAME(x + y, 4.0, 8301);
    expect.SAME(x + (y + 0.0), 4.0, 8302);
    expect.SAME((x + 0.0) + y, 4.0, 8303);
    expect.SAME(x < y, true, 8304);
    expect.SAME(x - 1.0, 0.5, 8305);
    expect.SAME(expect.DIVISION_RAISES(1, 10, 2.0), 536870913, 8306);
    expect.SAME(expect.DIVISION_RAISES(3, 10, 2.0), 536870913, 8307);
    expect.SAME(expect.DIVISION_RAISES(4, 10, 2.0), 536870913, 8308);
    t := ten; y := 4;
    expect.SAME(t + 7, 70, 8311);
    expect.SAME(t + y, 40, 8312);
    expect.SAME(t + (y + 1), 50, 8313);
    expect.SAME(t.Itself() + y, 40, 8314);
    expect.SAME(t < 3, true, 8315);
    if t < 2 then KERNEL.Signal(8316); end;
    if t < (y - 1) then x := 1; else KERNEL.Signal(8317); end;
end;
