-- CHARACTER natives through message sends: comparisons with and without case, the
-- character classes of the C locale, case mapping, UTF-8 text and the key characters.
module is values_character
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

class cKeys has
    -- Row [message, code]: the key test answers true for its code only.
    RUN(rows, code) use i; row; key; do
        from i := 1; while i <= #rows loop
            row := rows @ i;
            key := (row @ 2).ToCharacter();
            expect.SAME(key.(row @ 1)(), true, code + i);
            expect.SAME(((row @ 2) + 1000).ToCharacter().(row @ 1)(), false, code + 100 + i);
            expect.SAME(((row @ 2) + 1).ToCharacter().(row @ 1)(), false, code + 200 + i);
        step i := i + 1; end;
    end;
end;

object keys is cKeys end;

program values_character() do
    expect.SAME('A'.Compare('a', false), 0, 1);
    expect.SAME('A'.Compare('a', true), -1, 2);
    expect.SAME('A'.Compare('a'), -1, 3);
    expect.SAME('b'.Compare('a'), 1, 4);
    expect.SAME('b' - 'b', 0, 5);
    expect.ANSWERS([
        [(1632).ToCharacter(), IsDigit, false],
        ['7', IsDigit, true],
        ['f', IsXDigit, true],
        ['F', IsXDigit, true],
        ['g', IsXDigit, false],
        ['q', IsLetter, true],
        ['1', IsLetter, false],
        ['Q', IsUpper, true],
        ['Q', IsLower, false],
        ['q', IsLower, true],
        ['Q', Lower, 'q'],
        ['q', Upper, 'Q'],
        ['1', Upper, '1'],
        [(1114112).ToCharacter(), Lower, (1114112).ToCharacter()],
        ['\$20AC', ToInteger, 8364],
        ['\$1F600', ToInteger, 128512],
        ['\$20AC', ToString, "\$E2\$82\$AC"],
        ['\$1F600', ToString, "\$F0\$9F\$98\$80"],
        ['z', ToString, "z"],
        ['\$00', ToString, "\$00"]], 100);
    expect.ANSWERS1([
        ['a', binary <, 'b', true],
        ['b', binary <, 'a', false],
        ['a', binary >, 'b', false],
        ['b', binary >=, 'a', true],
        ['a', binary <=, 'a', true],
        ['\$1F600', binary >, '\$FFFF', true]], 200);
    expect.REFUSES1([
        ['a', binary <, 66],
        ['a', binary >, "b"],
        ['a', binary <=, void],
        ['a', binary >=, 1.0]], 300);
    expect.SAME(expect.RAISED('\$D800', ToString), 536870913, 400);
    keys.RUN([
        [IsBegin, 1], [IsEnter, 3], [IsEnd, 4], [IsHelp, 5], [IsBackspace, 8], [IsTab, 9],
        [IsPageUp, 11], [IsPageDown, 12], [IsReturn, 13], [IsEscape, 27], [IsLeft, 28],
        [IsRight, 29], [IsUp, 30], [IsDown, 31], [IsSpace, 32], [IsDelete, 127]], 1000);
end;
