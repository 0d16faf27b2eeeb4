-- Counting loops with integer arithmetic.
module is LOOPS
import KERNEL;
end;

program LOOPS(...) use n; i; sum; expected; do
    n := 10000000;
    if #argument > 0 then n := 10000; end;
    sum := 0;
    from i := 0; while i < n loop
        sum := (sum + i * 7 - i / 3) % 1000003;
    step i := i + 1; end;
    expected := 0;
    from i := 0; while i < n loop
        expected := (expected + i * 7 - i / 3) % 1000003;
    step i := i + 1; end;
    if sum <> expected then KERNEL.Signal(1); end;
end;
