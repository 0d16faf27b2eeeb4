module is M end;
class cA is cB; has X; Y(a, ...) a > 0; use l; do l := a.b(1, ...); if l then x; else if y then z; else w; end; from i := 0; while i < 3 loop i := i + 1; step redo; end; undo share g; end; end;
