-- INTEGER natives through message sends: wrapping arithmetic, division toward zero,
-- zero divisors and the one overflowing quotient, comparisons and conversions.
module is values_integer
import KERNEL;
end;

-- Checks: each failed check signals its own code, so a failing run names the check.
class cCheck has
    -- Signals code unless actual equals expected (same tag and payload, or for two heap
    -- objects the same class and data).
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
    end;
    HOLDS(flag, code) do
        if not flag then KERNEL.Signal(code); end;
    end;
    -- The error code raised by sending message with the extra arguments to receiver;
    -- void when the send returns.
    RAISED(receiver, message, ...) use failed; code; do
        if failed = void then
            receiver.(message)(...);
        else
            result := code;
        end;
    undo
        failed := true;
        code := KERNEL.GetError();
        redo;
    end;
    -- Signals code unless the send raises a runtime failure.
    FAILS(code, receiver, message, ...) do
        self.SAME(self.RAISED(receiver, message, ...), 536870913, code);
    end;
    -- Rows [receiver, message, expected]: the answer of each send without arguments;
    -- row i signals code + i.
    ANSWERS(rows, code) use i; row; do
        from i := 1; while i <= #rows loop
            row := rows @ i;
            self.SAME((row @ 1).(row @ 2)(), row @ 3, code + i);
        step i := i + 1; end;
    end;
    -- Rows [receiver, message, argument, expected]: the answer of each one-argument send.
    ANSWERS1(rows, code) use i; row; do
        from i := 1; while i <= #rows loop
            row := rows @ i;
            self.SAME((row @ 1).(row @ 2)(row @ 3), row @ 4, code + i);
        step i := i + 1; end;
    end;
    -- Rows [receiver, message, argument]: each one-argument send raises a runtime failure.
    REFUSES1(rows, code) use i; row; do
        from i := 1; while i <= #rows loop
            row := rows @ i;
            self.FAILS(code + i, row @ 1, row @ 2, row @ 3);
        step i := i + 1; end;
    end;
end;

object expect is cCheck end;

program values_integer() use low; high; do
    low := -2147483647 - 1;
    high := 2147483647;
    expect.ANSWERS1([
        [2, binary +, 3, 5],
        [high, binary +, 1, low],
        [low, binary -, 1, high],
        [65536, binary *, 65536, 0],
        [-7, binary *, 6, -42],
        [-7, binary /, 2, -3],
        [-7, binary %, 2, -1],
        [7, binary %, -2, 1],
        [low, binary /, -1, low],
        [low, binary %, -1, 0],
        [12, binary &, 10, 8],
        [12, binary |, 10, 14],
        [12, binary ^, 10, 6],
        [-1, binary <, 0, true],
        [-1, binary >, 0, false],
        [4, binary <=, 4, true],
        [3, binary >=, 4, false],
        [low, Compare, high, -1],
        [9, Compare, 9, 0],
        [1, Compare, -1, 1]], 100);
    expect.ANSWERS([
        [low, unary -, low],
        [5, unary -, -5],
        [-5, unary +, -5],
        [0, unary ~, -1],
        [-3, ToBoolean, true],
        [0, ToBoolean, false],
        [65, ToCharacter, 'A'],
        [3, ToRational, 196608:65536],
        [-1, ToRational, -1:1],
        [16777217, ToReal, 16777216.0],
        [-42, ToString, "-42"],
        [low, ToString, "-2147483648"]], 200);
    expect.REFUSES1([
        [5, binary /, 0],
        [5, binary %, 0],
        [low, binary /, 0],
        [0, binary %, 0],
        [5, binary +, 1.0],
        [5, binary +, "1"],
        [5, binary -, void],
        [5, binary <, 1:2],
        [5, binary &, true]], 300);
    expect.FAILS(401, 5, binary +);
end;
