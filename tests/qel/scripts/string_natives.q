-- STRING natives through message sends: answers, in-place changes, and positions,
-- counts, sizes and moduli out of range raising runtime failures.
module is string_natives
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

class cRows has
    -- Rows [receiver, message, first, second, expected] of two-argument sends.
    ANSWERS2(rows, code) use i; row; do
        from i := 1; while i <= #rows loop
            row := rows @ i;
            expect.SAME((row @ 1).(row @ 2)(row @ 3, row @ 4), row @ 5, code + i);
        step i := i + 1; end;
    end;
    -- Rows [receiver, message, first, second]: each two-argument send raises.
    REFUSES2(rows, code) use i; row; do
        from i := 1; while i <= #rows loop
            row := rows @ i;
            expect.FAILS(code + i, row @ 1, row @ 2, row @ 3, row @ 4);
        step i := i + 1; end;
    end;
end;

object rows is cRows end;

program string_natives() use s; do
    expect.ANSWERS1([
        ["", Compare, "", 0],
        ["", Compare, "a", -1],
        ["a", Compare, "", 1],
        ["b", binary -, "a", 1],
        ["ab", Compare, "abc", -1],
        ["\$C3", Compare, "a", 1],
        ["", Hash, 7, 0],
        ["ab", Hash, 1000, 292],
        ["\$FF", Hash, 1000, 647],
        ["ab", binary +, "c\$00", "abc\$00"],
        ["abc", Resize, 5, "abc\$00\$00"],
        ["abc", Resize, 1, "a"],
        ["abc", Resize, 0, ""]], 100);
    expect.ANSWERS([
        ["a\$00b", Count, 3],
        ["a\$00b", unary #, 3],
        ["h\$C3\$A9\$F0\$9F\$98\$80", CountCharacters, 3],
        ["TRUE", ToBoolean, true],
        ["faLse", ToBoolean, false],
        ["yes", ToBoolean, void],
        ["\$C3\$A9", ToCharacter, '\$E9'],
        ["ab", ToCharacter, void],
        ["", ToCharacter, void],
        [" 42abc", ToInteger, 42],
        ["-7", ToInteger, -7],
        ["99999999999", ToInteger, 2147483647],
        ["x1", ToInteger, void],
        ["3", ToRational, 3:1],
        ["1:4", ToRational, 1:4],
        ["2:0", ToRational, 2:1],
        ["-3:4", ToRational, -3:4],
        ["abc", ToRational, void],
        [" 2.5x", ToReal, 2.5],
        ["-1e3", ToReal, -1000.0],
        [".", ToReal, void],
        ["abc", ToNone, void],
        ["integer", ToType, INTEGER],
        ["NoSuchClass", ToType, void],
        ["Compare", ToMessage, Compare],
        ["NoSuchMessage", ToMessage, void],
        ["NoSuchProgram", ToMachine, void],
        ["a\$C3\$A9\$F0\$9F\$98\$80", ToCharacters, {'a', '\$E9', '\$1F600'}],
        ["", ToCharacters, "x".ToCharacters().Resize(0)]], 200);
    rows.ANSWERS2([
        ["hello", Find, "lo", 1, 4],
        ["hello", Find, "lo", 5, 0],
        ["a\$00bc", Find, "c", 1, 4],
        ["abc", Find, "x", 4, 0],
        ["abcdef", Take, 2, 3, "bcd"],
        ["abc", Take, 4, 0, ""]], 300);
    expect.SAME({'a', '\$E9', '\$1F600'}.ToString(), "a\$C3\$A9\$F0\$9F\$98\$80", 401);
    s := "abcdef".Clone();
    s.Munger(1, 3, 3);
    expect.SAME(s, "ababcf", 402);
    s := "abcdef".Clone();
    s.Replace("XY", 5);
    expect.SAME(s, "abcdXY", 403);
    expect.REFUSES1([
        ["abc", Hash, 0],
        ["abc", Hash, -3],
        ["abc", Resize, -1],
        ["abc", binary +, [1]],
        ["abc", Take, 1],
        ["abc", Replace, "xy"]], 500);
    rows.REFUSES2([
        ["abc", Find, "a", 0],
        ["abc", Find, "a", 5],
        ["abc", Find, 7, 1],
        ["abc", Replace, "xy", 3],
        ["abc", Replace, "x", 0],
        ["abc", Take, 2, 3],
        ["abc", Take, 1, -1],
        ["abc", Take, 2, 2147483647]], 600);
    expect.FAILS(701, "abc", Munger, 2, 1, 3);
    expect.FAILS(702, "abc", Munger, 1, 2, 3);
    expect.FAILS(703, "abc", Munger, 1, 1, -1);
    expect.FAILS(704, "a\$C3", CountCharacters);
    expect.FAILS(705, "\$C1\$81", CountCharacters);
    expect.FAILS(706, "\$FF", ToCharacter);
    expect.FAILS(707, "ab\$80", ToCharacters);
    expect.FAILS(708, {'\$D800'}, ToString);
end;
