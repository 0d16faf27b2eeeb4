-- A collection filled and summed by index: a COLLECTION of n places written with PutAt
-- and read back with @.
module is COLLECTION_SUM
import KERNEL;
end;

program COLLECTION_SUM(...) use n; rounds; r; row; i; sum; do
    n := 20000; rounds := 100;
    if #argument > 0 then n := 1000; rounds := 2; end;
    from r := 0; while r < rounds loop
        row := (new COLLECTION).WithSize(n);
        from i := 1; while i <= n loop row.PutAt(i, i); step i := i + 1; end;
        sum := 0;
        from i := 1; while i <= n loop sum := sum + (row @ i); step i := i + 1; end;
        if sum <> n * (n + 1) / 2 then KERNEL.Signal(1); end;
        if row.Count() <> n then KERNEL.Signal(1); end;
    step r := r + 1; end;
end;
