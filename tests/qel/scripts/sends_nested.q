-- Deep chains of qel-to-qel sends: answers, raises caught at every depth (by the
-- activation that raised, by one far below it, across many levels), a raise passing an
-- undo that does not redo, stack exhaustion caught and survived, and the stack balanced
-- after each of them (later sends still answer correctly).
module is sends_nested
import KERNEL;
end;

class cDeep has
    -- 1 + 2 + ... + n through n nested sends.
    SUM(n) do
        if n = 0 then result := 0; else result := n + self.SUM(n - 1); end;
    end;
    -- Raises code at depth n (counting down to 0).
    RAISE_AT(n, code) do
        if n = 0 then KERNEL.Signal(code); end;
        result := self.RAISE_AT(n - 1, code);
    end;
    -- Sends down depth levels, then, at the bottom, catches what RAISE_AT raises from
    -- below levels more; answers the error code plus the depth it was caught at.
    CATCH_AT(depth, below, code) use failed; caught; do
        if depth > 0 then
            result := self.CATCH_AT(depth - 1, below, code) + 1;
        else if failed = void then
            self.RAISE_AT(below, code);
            result := -1;
        else
            result := caught;
        end;
    undo
        failed := true;
        caught := KERNEL.GetError();
        redo;
    end;
    -- An undo that does not redo: the raise goes on to the caller's handler.
    PASS_ON(n, code) use seen; do
        result := self.RAISE_AT(n, code);
    undo
        seen := true;
    end;
    -- Catches what PASS_ON lets through from n levels below.
    CATCH_PASSED(n, code) use failed; caught; do
        if failed = void then
            result := self.PASS_ON(n, code);
        else
            result := caught;
        end;
    undo
        failed := true;
        caught := KERNEL.GetError();
        redo;
    end;
    -- Sends to itself until the stack runs out.
    ENDLESS(n) do result := self.ENDLESS(n + 1); end;
    -- The error code the endless recursion raises.
    EXHAUST() use failed; caught; do
        if failed = void then
            self.ENDLESS(0);
        else
            result := caught;
        end;
    undo
        failed := true;
        caught := KERNEL.GetError();
        redo;
    end;
end;

object deep is cDeep end;

class cCheck has
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
    end;
end;

object expect is cCheck end;

program sends_nested() use depth; below; do
    expect.SAME(deep.SUM(0), 0, 1);
    expect.SAME(deep.SUM(10), 55, 2);
    expect.SAME(deep.SUM(1000), 500500, 3);

    -- Raises caught at depths around and far past any fixed nesting step.
    from depth := 0; while depth <= 130 loop
        from below := 0; while below <= 130 loop
            expect.SAME(deep.CATCH_AT(depth, below, 7000 + below), 7000 + below + depth, 100 + depth);
        step below := below + 13; end;
    step depth := depth + 1; end;
    expect.SAME(deep.CATCH_AT(3, 500, 42), 45, 4);
    expect.SAME(deep.SUM(200), 20100, 5);

    -- An undo without redo passes the raise on.
    expect.SAME(deep.CATCH_PASSED(0, 9), 9, 6);
    expect.SAME(deep.CATCH_PASSED(90, 10), 10, 7);

    -- Running out of stack is a runtime failure that leaves the machine usable.
    expect.SAME(deep.EXHAUST(), 536870913, 8);
    expect.SAME(deep.EXHAUST(), 536870913, 9);
    expect.SAME(deep.SUM(300), 45150, 10);
end;
