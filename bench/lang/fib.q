-- Recursive Fibonacci through a method of an object (one dynamic send per call).
module is FIB
import KERNEL;
end;

class cFibber has
    FIBONACCI(n) do
        if n < 2 then result := n; else result := self.FIBONACCI(n - 1) + self.FIBONACCI(n - 2); end;
    end;
end;

object fibber is cFibber end;

program FIB(...) use n; expected; do
    n := 32; expected := 2178309;
    if #argument > 0 then n := 15; expected := 610; end;
    if fibber.FIBONACCI(n) <> expected then KERNEL.Signal(1); end;
end;
