-- Vector natives through message sends: cuts, joins and in-place changes of packed
-- vectors, comparisons and searches through Compare, and refused positions.
module is vector_natives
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

program vector_natives() use v; do
    expect.ANSWERS([
        [{1, 2, 3}, Count, 3],
        [{}, unary #, 0],
        [{1, 2, 3}, Reverse, void]], 100);
    expect.ANSWERS1([
        [{'a', 'b'}, GetAt, 2, 'b'],
        [{1:2, 1:4}, binary @, 1, 1:2],
        [{1.5}, GetAt, 1, 1.5],
        [{1, 2}, Hash, 100, 4],
        [{1, 2}, unary ~, 100, 4],
        [{-3.75}, binary +, {2.5}, {-3.75, 2.5}],
        [{1, 2}, Merge, {3}, {1, 2, 3}],
        [{1, 2}, Resize, 4, {1, 2, 0, 0}],
        [{1, 2}, Resize, 1, {1}],
        [{1, 2}, Compare, {1, 2, 3}, -1],
        [{1, 2, 3}, Compare, {1, 2}, 1],
        [{1, 2}, binary -, {1, 2}, 0],
        [{1, 3}, Compare, {1, 2}, 1],
        [{'a', 'c'}, Compare, {'a', 'b'}, 1]], 200);
    expect.SAME({1, 2, 3}.Take(3, 1), {3}, 301);
    expect.SAME({1, 2, 3, 2, 3}.Find({2, 3}, 3), 4, 302);
    expect.SAME({1, 2, 3}.Find({3, 4}, 1), 0, 303);
    expect.SAME({5, 6, 7}.FindAt(7, 1), 3, 304);
    expect.SAME({7, 6, 7}.FindAt(7, 2), 3, 305);
    expect.SAME({5, 6}.FindAt(9, 1), 0, 306);
    expect.SAME({'a', 'B'}.FindAt('b', 1, false), 2, 307);
    expect.SAME({'a', 'B'}.FindAt('b', 1), 0, 308);
    v := {1, 2}.Clone();
    v.PutAt(77, 1);
    expect.SAME(v, {77, 2}, 401);
    v := {1, 2, 3}.Clone();
    v.Reverse();
    expect.SAME(v, {3, 2, 1}, 402);
    v := {1, 2, 3, 4}.Clone();
    v.Munger(1, 2, 3);
    expect.SAME(v, {1, 1, 2, 3}, 403);
    v := {1, 2, 3, 4}.Clone();
    v.Replace({8, 9}, 3);
    expect.SAME(v, {1, 2, 8, 9}, 404);
    v := {1, 2}.Clone();
    v.Map(binary *, 3);
    expect.SAME(v, {3, 6}, 405);
    expect.SAME(KERNEL.TypeOf({1.5}.Merge({1, 2})), REALS, 406);
    -- An answer without the element's tag is refused.
    expect.FAILS(501, {1, 2}.Clone(), Map, binary <, 3);
    expect.FAILS(502, {1}, GetAt, 2);
    expect.FAILS(503, {1}, GetAt, 0);
    expect.FAILS(504, {1}, PutAt, 1, 0);
    expect.FAILS(505, {1}, Take, 1, -1);
    expect.FAILS(506, {1, 2}, Munger, 2, 1, 2);
    expect.FAILS(507, {1, 2}, Replace, {1, 2}, 2);
    expect.FAILS(508, {1}, Hash, 0);
    expect.FAILS(509, {1}, Resize, -5);
    expect.FAILS(510, {1}, Find, {1}, 3);
    expect.FAILS(511, {1}, FindAt, 1, 0);
    expect.FAILS(512, {1}, FindAt, "x", 1);
    expect.FAILS(513, {1}, Take, 2, 1);
end;
