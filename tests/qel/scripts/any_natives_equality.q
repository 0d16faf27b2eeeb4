-- ANY and DUMMY natives through message sends: equality by tag and data, shallow
-- clones, and identity.
module is any_natives_equality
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

class cToken is DUMMY; has
    Name;
end;

program any_natives_equality() use s; p; q; t; u; do
    s := "abc";
    expect.ANSWERS1([
        ["abc", Equal, "abc", true],
        [s, Equal, s, true],
        ["abc", NotEqual, "abd", true],
        ["abc", Equal, "abcd", false],
        [1, Equal, 1.0, false],
        [1, NotEqual, 1, false],
        [{1}, Equal, {1.0}, false],
        [{1}, Equal, {1}, true],
        [[1, 2], Equal, [1, 2], true],
        [void, Equal, void, true],
        ['a', Equal, 97, false]], 100);
    -- A clone is a new object whose elements refer to the same objects.
    p := [s, [1]];
    q := p.Clone();
    expect.HOLDS(q = p, 201);
    q.PutAt([1], 2);
    expect.HOLDS(q <> p, 202);
    expect.SAME(q @ 2, p @ 2, 203);
    q.PutAt(5, 1);
    expect.SAME(p @ 1, "abc", 204);
    expect.SAME((9).Clone(), 9, 205);
    expect.SAME('x'.Clone(), 'x', 206);
    -- DUMMY objects are equal only to themselves.
    t := new cToken;
    t.Name := s;
    u := new cToken;
    u.Name := s;
    expect.HOLDS(u.Equal(t), 301);
    expect.HOLDS(not (t = u), 302);
    expect.HOLDS(t <> u, 303);
    expect.HOLDS(t = t, 304);
    expect.HOLDS(not (t <> t), 305);
end;
