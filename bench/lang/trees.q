-- Binary trees: allocation and collection of many small objects.
module is TREES
import KERNEL;
end;

class cNode has LEFT; RIGHT; end;

class cTrees has
    MAKE(depth) do
        result := new cNode;
        if depth > 0 then
            result.LEFT := self.MAKE(depth - 1);
            result.RIGHT := self.MAKE(depth - 1);
        end;
    end;
    COUNT(node) do
        if node.LEFT is? cNode then result := 1 + self.COUNT(node.LEFT) + self.COUNT(node.RIGHT);
        else result := 1; end;
    end;
    POWER(n) use i; do
        result := 1;
        from i := 0; while i < n loop result := result * 2; step i := i + 1; end;
    end;
end;

object forest is cTrees end;

program TREES(...) use maxDepth; depth; iterations; i; total; expected; do
    maxDepth := 14;
    if #argument > 0 then maxDepth := 8; end;
    total := 0; expected := 0;
    from depth := 4; while depth < maxDepth + 1 loop
        iterations := forest.POWER(maxDepth - depth + 4);
        from i := 0; while i < iterations loop
            total := total + forest.COUNT(forest.MAKE(depth));
        step i := i + 1; end;
        expected := expected + iterations * (forest.POWER(depth + 1) - 1);
    step depth := depth + 2; end;
    if total <> expected then KERNEL.Signal(1); end;
end;
