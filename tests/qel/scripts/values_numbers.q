-- INTEGER, RATIONAL, REAL, CHARACTER and BOOLEAN natives through message sends; each
-- failed check signals its own code.
module is values_numbers
import KERNEL;
end;

class cCheck has
    EQUALS(actual, expected, code) do
        if actual < expected then KERNEL.Signal(code); end;
        if expected < actual then KERNEL.Signal(code); end;
    end;
    HOLDS(flag, code) do
        if not flag then KERNEL.Signal(code); end;
    end;
end;

object expect is cCheck end;

program values_numbers() do
    expect.EQUALS(-7 / 2, -3, 1);
    expect.EQUALS(-7 % 2, -1, 2);
    expect.EQUALS(2147483647 + 1, -2147483647 - 1, 3);
    expect.EQUALS((-2147483647 - 1) / -1, -2147483647 - 1, 4);
    expect.EQUALS((-2147483647 - 1) % -1, 0, 5);
    expect.EQUALS(12 & 10, 8, 6);
    expect.EQUALS(12 | 10, 14, 7);
    expect.EQUALS(12 ^ 10, 6, 8);
    expect.EQUALS(-(5), -5, 9);
    expect.EQUALS((3).ToRational().ToInteger(), 3, 10);
    expect.EQUALS((5).ToReal().ToInteger(), 5, 11);
    expect.EQUALS(3 - (5).Compare(9), 4, 12);
    expect.HOLDS(1 < 2, 13);
    expect.HOLDS(not (2 <= 1), 14);
    expect.HOLDS(true xor false, 15);
    expect.HOLDS(not (true and false), 16);
    expect.HOLDS((65).ToCharacter().IsUpper(), 17);
    expect.EQUALS((65).ToCharacter().Lower().ToInteger(), 97, 18);
    expect.HOLDS((48).ToCharacter().IsDigit(), 19);
    expect.HOLDS(not (1632).ToCharacter().IsDigit(), 20);
    expect.EQUALS((3).ToRational().ToReal().ToInteger(), 3, 21);
    expect.EQUALS(((7).ToReal() / (2).ToReal()).ToRational().ToInteger(), 3, 22);
    KERNEL.SetError(44);
    expect.EQUALS(KERNEL.GetError(), 44, 24);
    KERNEL.SetError(0);
    expect.HOLDS(not KERNEL.IsLocked(), 25);
    KERNEL.Lock();
    expect.HOLDS(KERNEL.IsLocked(), 26);
    KERNEL.Unlock();
    expect.HOLDS(not KERNEL.IsLocked(), 27);
    KERNEL.ConfigureQOption("Alpha");
    expect.HOLDS(KERNEL.TestQOption("ALPHA"), 28);
    expect.HOLDS(not KERNEL.TestQOption("Beta"), 29);
    expect.HOLDS(not DEBUGGER.IsBreakEnabled(), 30);
end;
