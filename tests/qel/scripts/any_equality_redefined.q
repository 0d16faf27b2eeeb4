-- `=` and `<>` answer by the receiver class's own methods: a class that redefines Equal,
-- NotEqual or the operators themselves is asked, while kernel values compare by value.
module is any_equality_redefined
import KERNEL;
end;

-- Equal to everything, by its own Equal.
class cAlways is ANY; has
    Equal(other) do result := true; end;
    NotEqual(other) do result := false; end;
end;

-- Redefines the operators themselves.
class cNever is ANY; has
    binary =(other) do result := false; end;
    binary <>(other) do result := true; end;
end;

-- Inherits ANY's comparison by value.
class cPlain is ANY; has
    value;
end;

program any_equality_redefined() use a; n; p; q; i; do
    a := new cAlways;
    n := new cNever;
    p := new cPlain;
    q := new cPlain;
    if not (a = 3) or (a <> "x") then KERNEL.Signal(101); end;
    if (n = n) or not (n <> n) then KERNEL.Signal(102); end;
    if not (p = q) or (p <> q) then KERNEL.Signal(103); end;
    q.value := 1;
    if (p = q) or not (p <> q) then KERNEL.Signal(104); end;
    if not (7 = 7) or (7 = 8) or (7 = 'a') or not (7 <> "7") then KERNEL.Signal(105); end;
    if not (void = void) or (void = 0) or not (void <> false) then KERNEL.Signal(106); end;
    if not (true = true) or (true = false) or not ('a' <> 'b') then KERNEL.Signal(107); end;
    if not ("ab" = "ab") or ("ab" = "abc") then KERNEL.Signal(108); end;
    -- The same call site answers for several classes in turn.
    from i := 0; while i < 4 loop
        if not (a = i) or (n = i) or not (i = i) then KERNEL.Signal(109); end;
    step i := i + 1; end;
end;
