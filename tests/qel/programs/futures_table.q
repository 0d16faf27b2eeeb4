-- Runs evaluated the ways a qel program evaluates them, each way repeated: the first
-- argument names the way, the second the number of repetitions. A repetition whose total
-- is wrong signals the way's own code. Starting a run, evaluating one and a value leaving
-- the machine each replace every finished run by its result, so which Evaluate meets a
-- FUTURE and which its result already depends on timing; every total must come out right
-- whichever it is.
module is futures_table
import KERNEL;
end;

-- The sum of the squares from first to last: work that takes a while.
program SQUARES(first, last) use i; s; do
    s := 0;
    from i := first; while i <= last loop s := s + i * i; step i := i + 1; end;
    result := s;
end;

class cCheck has
    -- Signals code unless actual is expected.
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
    end;
end;

object expect is cCheck end;

-- The four quarters of 1..400, their sum 21413400.
class cQuarters has
    -- Four runs started in a row.
    Start() do
        result := [SQUARES(1, 100), SQUARES(101, 200), SQUARES(201, 300), SQUARES(301, 400)];
    end;
    -- The 24 orders of four runs.
    Orders() use found; a; b; c; d; do
        found := [];
        from a := 1; while a <= 4 loop
            from b := 1; while b <= 4 loop
                from c := 1; while c <= 4 loop
                    d := 10 - a - b - c;
                    if (a <> b) and (a <> c) and (b <> c) then
                        found := found + [[a, b, c, d]];
                    end;
                step c := c + 1; end;
            step b := b + 1; end;
        step a := a + 1; end;
        result := found;
    end;
end;

object quarters is cQuarters end;

-- The ways, as methods: each runs on the main machine, which starts the runs.
class cWays has
    -- Four runs evaluated in every order within one expression.
    Expression() use every; order; runs; n; do
        every := quarters.Orders();
        from n := 1; while n <= 24 loop
            order := every @ n;
            runs := quarters.Start();
            expect.SAME((runs @ (order @ 1)).Evaluate() + (runs @ (order @ 2)).Evaluate() +
                       (runs @ (order @ 3)).Evaluate() + (runs @ (order @ 4)).Evaluate(), 21413400, 11);
        step n := n + 1; end;
    end;

    -- Four runs evaluated in every order, one statement each.
    Statements() use every; order; runs; n; total; do
        every := quarters.Orders();
        from n := 1; while n <= 24 loop
            order := every @ n;
            runs := quarters.Start();
            total := (runs @ (order @ 1)).Evaluate();
            total := total + (runs @ (order @ 2)).Evaluate();
            total := total + (runs @ (order @ 3)).Evaluate();
            total := total + (runs @ (order @ 4)).Evaluate();
            expect.SAME(total, 21413400, 12);
        step n := n + 1; end;
    end;

    -- Four runs held in locals, as a program writes them, first to last and last to first.
    Locals() use a; b; c; d; do
        a := SQUARES(1, 100); b := SQUARES(101, 200); c := SQUARES(201, 300); d := SQUARES(301, 400);
        expect.SAME(a.Evaluate() + b.Evaluate() + c.Evaluate() + d.Evaluate(), 21413400, 13);
        a := SQUARES(1, 100); b := SQUARES(101, 200); c := SQUARES(201, 300); d := SQUARES(301, 400);
        expect.SAME(d.Evaluate() + c.Evaluate() + b.Evaluate() + a.Evaluate(), 21413400, 14);
    end;

    -- One run evaluated twice: the second Evaluate is sent to the result.
    Twice() use f; first; do
        f := SQUARES(1, 300);
        first := f.Evaluate();
        expect.SAME(first, 9045050, 21);
        expect.SAME(f.Evaluate(), 9045050, 22);
        expect.SAME(first + f, 18090100, 23);
    end;

    -- A run evaluated after another run started, at once and once the other has finished.
    After() use f; g; do
        f := SQUARES(1, 250);
        g := SQUARES(251, 500);
        expect.SAME(f.Evaluate() + g.Evaluate(), 41791750, 31);
        f := SQUARES(1, 250);
        g := SQUARES(251, 500);
        from until g.Ready() loop end;
        expect.SAME(f.Evaluate(), 5239625, 32);
        expect.SAME(g.Evaluate(), 36552125, 33);
    end;

    -- Ready of a result, of a run already replaced by its result, and of a plain value.
    Resolved() use f; do
        f := SQUARES(1, 100);
        f.Evaluate();
        expect.SAME(f.Ready(), true, 41);
        expect.SAME((SQUARES(1, 3)).Evaluate().Ready(), true, 42);
        expect.SAME((7).Ready(), true, 43);
    end;

    -- is? FUTURE tells a run just started from its result.
    Kinds() use f; do
        f := SQUARES(1, 200);
        expect.SAME(f is? FUTURE, true, 51);
        expect.SAME(f.Evaluate(), 2686700, 52);
        expect.SAME(f is? FUTURE, false, 53);
        expect.SAME(f is? INTEGER, true, 54);
    end;
end;

object ways is cWays end;

-- Runs a way (named like its method) the given number of times; the runs go to a pool
-- of four workers.
program futures_table(way, times) use message; n; count; do
    SQUARES.SetPoolSize(4);
    message := way.ToMessage();
    count := times.ToInteger();
    from n := 1; while n <= count loop
        ways.(message)();
    step n := n + 1; end;
end;
