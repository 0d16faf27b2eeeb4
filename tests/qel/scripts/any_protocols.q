-- ANY's qel-written protocols: deep copies (Dub), set-up and release, optional sends
-- (Supply), default instances, and TYPE's Conforming and MESSAGE's Supplying.
module is any_protocols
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

class cPair is ANY; has
    Left;
    Right;
    DubFields() do self.Left := self.Left.Dub(); self.Right := self.Right.Dub(); end;
    Initialize() do self.Left := 0; self.Right := 0; result := self; end;
    Sum(extra) do result := self.Left + self.Right + extra; end;
end;

program any_protocols() use p; q; a; b; do
    p := (new cPair).Initialize();
    expect.SAME(p.Left, 0, 1);
    p.Left := "text";
    p.Right := [1, "two"];
    q := p.Dub();
    expect.SAME(q.Left, "text", 2);
    expect.SAME(q.Right, [1, "two"], 3);
    q.Left.Replace("T", 1);
    expect.SAME(p.Left, "text", 4);
    (q.Right @ 2).Replace("T", 1);
    expect.SAME(p.Right @ 2, "two", 5);
    a := [[1], "s"];
    b := a.Dub();
    (b @ 1).PutAt(9, 1);
    expect.SAME(a @ 1, [1], 6);
    expect.SAME(b, [[9], "s"], 7);
    expect.SAME((5).Dub(), 5, 8);
    expect.SAME(void.Dub(), void, 9);

    expect.SAME(p.Terminate(), void, 10);
    expect.SAME((3).Initialize(), 3, 11);
    p.Left := 1;
    p.Right := 2;
    expect.SAME(p.Supply(Sum, 10), 13, 20);
    expect.SAME((3).Supply(Sum, 10), void, 21);
    expect.SAME("abc".Supply(Count), 3, 22);

    q := p.Default();
    expect.SAME(q is? cPair, true, 30);
    expect.SAME(q.Left, void, 31);
    expect.SAME((7).Default(), 0, 32);
    expect.SAME("x".Default(), "", 33);

    expect.SAME(cPair.Conforming(p), true, 40);
    expect.SAME(ANY.Conforming(p), true, 41);
    expect.SAME(STRING.Conforming(p), false, 42);
    expect.SAME(Sum.Supplying(cPair), true, 43);
    expect.SAME(Left.Supplying(cPair), true, 44);
    expect.SAME(Sum.Supplying(STRING), false, 45);
end;
