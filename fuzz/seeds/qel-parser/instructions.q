module is M import "Lib"; use g; end;
program M(a, ...) a > 0; use x; debug y; end; do
  from x := 0; while x < 10 loop x := x + 1; step g := x; end;
  if a then result := {1, $FF, -2}; else if b then result := [1, "s\n", q!n]; else share g; end;
  self.cA:M(argument @ 1, ...).f := not x is? T;
undo redo; end;
