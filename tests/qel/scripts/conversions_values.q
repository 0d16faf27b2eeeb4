-- From and To conversions of the value classes, and Conform, which finds them by the
-- names of the classes.
module is conversions_values
import KERNEL;
end;

class cCheck has
    -- Signals code unless actual equals expected: arrays element by element, other
    -- values by =.
    SAME(actual, expected, code) use i; do
        if expected is? ARRAY then
            if not (actual is? ARRAY) then KERNEL.Signal(code); end;
            if actual.Count() <> expected.Count() then KERNEL.Signal(code); end;
            from i := 1; while i <= expected.Count() loop
                self.SAME(actual @ i, expected @ i, code);
            step i := i + 1; end;
        else if actual <> expected then
            KERNEL.Signal(code);
        end;
    end;
    -- The error code raised by sending message with the extra arguments to receiver;
    -- NONE when the send returns.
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
end;

object expect is cCheck end;

program conversions_values() do
    -- Rows of [receiver, message, argument, expected].
    expect.SAME(true.FromInteger(0), false, 1);
    expect.SAME(true.FromString("TRUE"), true, 2);
    expect.SAME(true.FromString("yes"), void, 3);
    expect.SAME(false.ToInteger(), 0, 4);
    expect.SAME(true.ToString(), "true", 5);
    expect.SAME('a'.FromInteger(66), 'B', 10);
    expect.SAME('a'.FromString("z"), 'z', 11);
    expect.SAME('a'.FromString("zz"), void, 12);
    expect.SAME((0).FromReal(-2.75), -2, 20);
    expect.SAME((0).FromRational(-3:2), -2, 21);
    expect.SAME((0).FromString(" 42abc"), 42, 22);
    expect.SAME((0).FromBoolean(true), 1, 23);
    expect.SAME((0).FromCharacter('A'), 65, 24);
    expect.SAME((0).FromSignature("TEXT"), $54455854, 25);
    expect.SAME((0).FromSignature("TEX"), void, 26);
    expect.SAME((0).FromSignature("TE" + '\$20AC'.ToString() + "T"), void, 27);
    expect.SAME((7).ToInteger(), 7, 28);
    expect.SAME((0:1).FromInteger(3), 3:1, 30);
    expect.SAME((0:1).FromReal(1.5), 3:2, 31);
    expect.SAME((0:1).FromString("1:4"), 1:4, 32);
    expect.SAME((0.0).FromInteger(2), 2.0, 40);
    expect.SAME((0.0).FromRational(1:2), 0.5, 41);
    expect.SAME((0.0).FromString("2.5"), 2.5, 42);
    expect.SAME("".FromInteger(-12), "-12", 50);
    expect.SAME("".FromBoolean(false), "false", 51);
    expect.SAME("".FromCharacters({'h', 'i'}), "hi", 52);
    expect.SAME("".FromType(INTEGER), "INTEGER", 53);
    expect.SAME("".FromMessage(binary +), "binary +", 54);
    expect.SAME("".FromRational(3:2), "98304:65536", 55);
    expect.SAME("".FromReal(1.5), "1.5", 56);
    expect.SAME("x".ToString(), "x", 57);
    expect.SAME(STRING.FromString("integer"), INTEGER, 60);
    expect.SAME(STRING.ToType(), STRING, 61);
    expect.SAME(Compare.FromString("compare"), Compare, 62);
    expect.SAME(Compare.ToMessage(), Compare, 63);
    expect.SAME({'a'}.FromString("ok").Compare({'o', 'k'}), 0, 64);
    expect.SAME(void.FromNone(3), void, 65);
    expect.SAME(void.ToNone(), void, 66);

    -- Conform: itself, To<class>, From<class of self>, else NONE.
    expect.SAME((5).Conform(INTEGER), 5, 70);
    expect.SAME((5).Conform(STRING), "5", 71);
    expect.SAME((5).Conform(REAL), 5.0, 72);
    expect.SAME("7".Conform(INTEGER), 7, 73);
    expect.SAME(true.Conform(INTEGER), 1, 74);
    expect.SAME('A'.Conform(STRING), "A", 75);
    expect.SAME(INTEGER.Conform(STRING), "INTEGER", 76);
    expect.SAME((5).Conform(GENERATOR), void, 77);
    expect.SAME((1.5).Conform(RATIONAL), 3:2, 78);
    expect.SAME((1).Become("12"), 12, 79);
end;
