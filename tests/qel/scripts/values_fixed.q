-- RATIONAL (16.16 fixed point) and REAL natives through message sends: truncation,
-- saturation of conversions and of zero divisors, comparisons with a NaN and the text of
-- reals.
module is values_fixed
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

program values_fixed() use low; high; nan; infinity; do
    low := -2147483647 - 1;
    high := 2147483647;
    nan := 0.0 / 0.0;
    infinity := 1.0 / 0.0;
    expect.ANSWERS([
        [-98304:65536, ToInteger, -2],
        [98304:65536, ToInteger, 1],
        [1:65536, ToInteger, 0],
        [65536:65536, unary -, -65536:65536],
        [-5:65536, unary +, -5:65536],
        [98304:65536, ToReal, 1.5],
        [-98304:65536, ToString, "-98304:65536"],
        [-2.7, ToInteger, -2],
        [3.0e9, ToInteger, high],
        [-3.0e9, ToInteger, low],
        [nan, ToInteger, low],
        [infinity, ToInteger, high],
        [1.5, ToRational, 98304:65536],
        [-0.5, ToRational, -32768:65536],
        [40000.0, ToRational, 2147483647:65536],
        [2.0, unary -, -2.0],
        [-2.0, unary +, -2.0]], 100);
    expect.ANSWERS1([
        [98304:65536, binary *, 131072:65536, 196608:65536],
        [-1:65536, binary *, 32768:65536, 0:1],
        [2147483647:65536, binary *, 2147483647:65536, 2147483647:65536],
        [196608:65536, binary /, 131072:65536, 98304:65536],
        [5:65536, binary /, 0:1, 2147483647:65536],
        [-5:65536, binary /, 0:1, -2147483647:65536 - 1:65536],
        [0:1, binary /, 0:1, -2147483647:65536 - 1:65536],
        [2147483647:65536, binary +, 1:65536, -2147483647:65536 - 1:65536],
        [1:2, binary -, 1:4, 1:4],
        [-1:65536, Compare, 1:65536, -1],
        [1:65536, Compare, 1:65536, 0],
        [1:65536, binary <=, 1:65536, true],
        [1:2, binary <, 1:4, false],
        [1:2, binary >, 1:4, true],
        [1:4, binary >=, 1:2, false],
        [nan, Compare, 1.0, 0],
        [1.0, Compare, 2.0, -1],
        [2.0, Compare, 1.0, 1],
        [nan, binary <, 1.0, false],
        [nan, binary >=, 1.0, false],
        [1.0, binary <=, 1.0, true],
        [2.0, binary >, 1.0, true],
        [1.0, binary /, 4.0, 0.25],
        [1.5, binary *, -2.0, -3.0],
        [1.0, binary -, 0.25, 0.75],
        [1.25, binary +, 0.5, 1.75]], 200);
    expect.ANSWERS([
        [1.5, ToString, "1.5"],
        [2.0, ToString, "2.0"],
        [1234.5678, ToString, "1234.568"],
        [0.1, ToString, "0.1"],
        [-2.5, ToString, "-2.5"],
        [0.0, ToString, "0.0"],
        [1234567.0, ToString, "1234567.0"],
        [1.0e7, ToString, "10000000.0"],
        [3.4028235e38, ToString, "340282346638528859811704183484516925440.0"],
        [-3.4028235e38, ToString, "-340282346638528859811704183484516925440.0"],
        [nan, ToString, "nan"],
        [infinity, ToString, "inf"],
        [-1.0 / 0.0, ToString, "-inf"]], 300);
    expect.REFUSES1([
        [1:2, binary +, 1],
        [1:2, binary *, 0.5],
        [1.0, binary +, 1:2],
        [1.0, binary <, 1],
        [1.0, binary /, "2"]], 400);
end;
