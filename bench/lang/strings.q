-- String building and comparison: texts built by concatenation, then compared.
module is STRINGS
import KERNEL;
end;

program STRINGS(...) use rounds; i; j; text; expected; matches; later; total; do
    rounds := 40000;
    if #argument > 0 then rounds := 200; end;
    expected := "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,";
    matches := 0; later := 0; total := 0;
    from i := 0; while i < rounds loop
        text := "";
        from j := 0; while j < 20 loop
            text := text + j.ToString() + ",";
        step j := j + 1; end;
        total := total + #text;
        if text = expected then matches := matches + 1; end;
        if text.Compare("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19") > 0 then later := later + 1; end;
    step i := i + 1; end;
    if total <> rounds * 50 or matches <> rounds or later <> rounds then KERNEL.Signal(1); end;
end;
