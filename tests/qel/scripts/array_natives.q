-- ARRAY natives through message sends: cutting, joining and in-place changes, sends to
-- every element with extra arguments, searches, and refused positions.
module is array_natives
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

-- Counts the sends it receives, so the order of the iteration natives shows.
class cCounter has
    Seen;
    Note(value) do self.Seen := self.Seen * 10 + value; end;
end;

-- An element that reports its number to the counter it is sent.
class cItem has
    Number;
    Visit(counter) do counter.Note(self.Number); end;
    MAKE(n) do result := new cItem; result.Number := n; end;
    NoMethodAnywhere() do end;
end;

object item is cItem end;

program array_natives() use a; c; do
    expect.ANSWERS([
        [[1, 2, 3], Count, 3],
        [[], unary #, 0]], 100);
    expect.ANSWERS1([
        [[1, 2, 3], GetAt, 2, 2],
        [[1, 2, 3], binary @, 3, 3],
        [[1, 2], Merge, [3], [1, 2, 3]],
        [[1, 2], binary +, [], [1, 2]],
        [[1, 2], Resize, 3, [1, 2, void]],
        [[1, 2], Resize, 0, []]], 200);
    expect.SAME([1, 2, 3, 4].Take(2, 2), [2, 3], 301);
    expect.SAME([1, 2, 3].Take(4, 0), [], 302);
    a := [1, 2, 3];
    a.PutAt("x", 3);
    expect.SAME(a @ 3, "x", 303);
    a := [1, 2, 3];
    a.Reverse();
    expect.SAME(a, [3, 2, 1], 304);
    a := [1, 2, 3, 4];
    a.Munger(2, 1, 3);
    expect.SAME(a, [2, 3, 4, 4], 305);
    a := [1, 2, 3];
    a.Map(binary *, 10);
    expect.SAME(a, [10, 20, 30], 306);

    expect.SAME([5, 1, 2, 7].FirstThat(binary <, 3), 2, 401);
    expect.SAME([5, 1, 2, 7].LastThat(binary <, 3), 3, 402);
    expect.SAME([1, 5, 2].NextThat(1, binary <, 3), 3, 403);
    expect.SAME([1, 2].NextThat(2, binary <, 3), 0, 404);
    expect.SAME([1, 5, 2].PreviousThat(3, binary <, 3), 1, 405);
    expect.SAME([1, 2].PreviousThat(1, binary <, 3), 0, 406);
    expect.SAME([].FirstThat(NoMethodAnywhere), 0, 407);
    expect.SAME([5, 6].FirstThat(binary >, 9), 0, 408);

    c := new cCounter;
    c.Seen := 0;
    a := [item.MAKE(1), item.MAKE(2), item.MAKE(3)];
    a.EachUp(Visit, c);
    expect.SAME(c.Seen, 123, 501);
    c.Seen := 0;
    a.EachDown(Visit, c);
    expect.SAME(c.Seen, 321, 502);

    expect.FAILS(601, [1], GetAt, 0);
    expect.FAILS(602, [1], GetAt, 2);
    expect.FAILS(603, [1], PutAt, 5, 2);
    expect.FAILS(604, [1], PutAt, 5, 0);
    expect.FAILS(605, [1, 2], Take, 2, 2);
    expect.FAILS(606, [1, 2], Take, 1, -1);
    expect.FAILS(607, [1], Resize, -1);
    expect.FAILS(608, [1, 2], Munger, 1, 2, 2);
    expect.FAILS(609, [1], Merge, "x");
    expect.FAILS(610, [1], Map, 3);
    expect.FAILS(611, [1], FirstThat, binary *, 2);
    expect.FAILS(612, [1], EachDown, NoMethodAnywhere);
    expect.FAILS(613, "abc", binary @, 1);
    expect.FAILS(614, [1, 2], NextThat, void, binary <, 3);
end;

