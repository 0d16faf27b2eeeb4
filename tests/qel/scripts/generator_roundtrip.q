-- GENERATOR natives through message sends: a table of values written as qel literals,
-- loaded back with KERNEL.LoadFile and compared with the table; refused values and
-- paths. Arguments: the fixtures folder and a work folder.
module is generator_roundtrip
import KERNEL;
end;

-- Checks: each failed check signals its own code, so a failing run names the check.
class cCheck has
    -- Signals code unless actual equals expected (same tag and payload, or for two heap
    -- objects the same class and data).
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
    end;
    HOLDS(flag, code) do
        if not flag then KERNEL.Signal(code); end;
    end;
    -- The error code raised by sending message with the extra arguments to receiver;
    -- void when the send returns.
    RAISED(receiver, message, ...) use failed; code; do
        if failed = void then
            receiver.(message)(...);
        else
            result := code;
        end;
    undo
        failed := true;
        code := KERNEL.GetError();
        redo;
    end;
    -- Signals code unless the send raises a runtime failure.
    FAILS(code, receiver, message, ...) do
        self.SAME(self.RAISED(receiver, message, ...), 536870913, code);
    end;
    -- Rows [receiver, message, expected]: the answer of each send without arguments;
    -- row i signals code + i.
    ANSWERS(rows, code) use i; row; do
        from i := 1; while i <= #rows loop
            row := rows @ i;
            self.SAME((row @ 1).(row @ 2)(), row @ 3, code + i);
        step i := i + 1; end;
    end;
    -- Rows [receiver, message, argument, expected]: the answer of each one-argument send.
    ANSWERS1(rows, code) use i; row; do
        from i := 1; while i <= #rows loop
            row := rows @ i;
            self.SAME((row @ 1).(row @ 2)(row @ 3), row @ 4, code + i);
        step i := i + 1; end;
    end;
    -- Rows [receiver, message, argument]: each one-argument send raises a runtime failure.
    REFUSES1(rows, code) use i; row; do
        from i := 1; while i <= #rows loop
            row := rows @ i;
            self.FAILS(code + i, row @ 1, row @ 2, row @ 3);
        step i := i + 1; end;
    end;
end;

object expect is cCheck end;

class cRecord has
    A;
    B;
end;

-- Writes values as qel literals: immediates through their echo natives, vectors and
-- arrays element by element.
class cWriter has
    ECHO(g, value) use type; i; do
        type := KERNEL.TypeOf(value);
        if type = NONE then g.EchoNone();
        else if type = BOOLEAN then g.EchoBoolean(value);
        else if type = INTEGER then g.EchoInteger(value);
        else if type = RATIONAL then g.EchoRational(value);
        else if type = REAL then g.EchoReal(value);
        else if type = CHARACTER then g.EchoCharacter(value);
        else if type = STRING then g.EchoString(value);
        else if type = ARRAY then
            g.EchoText("[");
            from i := 1; while i <= #value loop
                if i > 1 then g.EchoText(", "); end;
                self.ECHO(g, value @ i);
            step i := i + 1; end;
            g.EchoText("]");
        else
            g.EchoText("{");
            from i := 1; while i <= value.Count() loop
                if i > 1 then g.EchoText(", "); end;
                self.ECHO(g, value.GetAt(i));
            step i := i + 1; end;
            g.EchoText("}");
        end;
    end;
    -- Equal values; arrays hold other objects than those they were written from, so they
    -- are compared element by element.
    ALIKE(left, right) use i; do
        result := KERNEL.TypeOf(left) = KERNEL.TypeOf(right);
        if result then
            if KERNEL.TypeOf(left) = ARRAY then
                result := #left = #right;
                from i := 1; while result and (i <= #left) loop
                    result := self.ALIKE(left @ i, right @ i);
                step i := i + 1; end;
            else
                result := left = right;
            end;
        end;
    end;
end;

object writer is cWriter end;

program generator_roundtrip(fixtures, work) use values; g; path; loaded; i; record; do
    values := [void, true, false,
        -2147483647 - 1, 2147483647, 0, -1,
        98304:65536, -49152:65536, 1:65536, -2147483647:65536 - 1:65536, 2147483647:65536,
        2.5, -0.125, 1.0e6, 0.0,
        'a', '\'', '\\', '"', '\$00', '\$1F', '~', '\$7F', '\$E9', '\$20AC', '\$FFFF', '\$1F600',
        "", "say \"hi\"", "back\\slash", "nul\$00byte", "caf\$C3\$A9 \$F0\$9F\$98\$80",
        "tab\tline\n", "'quoted'", "\$FF\$01",
        {-1, 7, 2147483647}, {'\$1F600', '\''}, {1:2, -3:4}, {-3.75, 0.5}, {},
        ["in", [1, [void]], {'x'}], []];
    path := work + "saved.qe";
    g := new GENERATOR;
    g.OpenFile(path);
    g.EchoText("module Saved: [");
    writer.ECHO(g, values);
    g.EchoText(", oRecord, ");
    g.EchoIdentifier("my-Name", 3);
    g.EchoText(", ");
    g.EchoIdentifier("x", 12);
    g.EchoText(", ");
    g.EchoIdentifier("", 0);
    g.EchoText("];\nobject oRecord is cRecord with A: ");
    g.EchoString("\"");
    g.EchoText("; B: ");
    g.EchoRational(98304:65536);
    g.EchoText("; end;\nobject ");
    g.EchoIdentifier("my-Name", 3);
    g.EchoText(" is 1;\nobject O_X_12 is 2;\nobject ");
    g.EchoIdentifier("", 0);
    g.EchoText(" is 3;\n");
    g.CloseFile();
    expect.SAME(g.File, void, 1);

    loaded := KERNEL.LoadFile(path);
    MEMORY.CollectGarbage();
    expect.SAME(#loaded, 5, 2);
    expect.SAME(#(loaded @ 1), #values, 3);
    from i := 1; while i <= #values loop
        expect.HOLDS(writer.ALIKE((loaded @ 1) @ i, values @ i), 100 + i);
    step i := i + 1; end;
    record := loaded @ 2;
    expect.SAME(KERNEL.TypeOf(record), cRecord, 4);
    expect.SAME(record.A, "\"", 5);
    expect.SAME(record.B, 3:2, 6);
    expect.SAME(loaded @ 3, 1, 7);
    expect.SAME(loaded @ 4, 2, 8);
    expect.SAME(loaded @ 5, 3, 9);

    -- A real reads back rounded to six decimals.
    g.OpenFile(path);
    g.EchoText("module Rounded: ");
    g.EchoReal(0.1);
    g.EchoText(";");
    g.CloseFile();
    expect.SAME(KERNEL.LoadFile(path), 0.1, 10);

    -- Refusals: a closed generator, values of the wrong class, unwritable reals, paths
    -- that are no STRING, too long or in a missing folder.
    expect.FAILS(20, g, EchoInteger, 1);
    expect.FAILS(21, g, OpenFile, 1);
    expect.FAILS(22, g, OpenFile, "a".Resize(1100));
    expect.HOLDS(expect.RAISED(g, OpenFile, work + "missing/x.q") <> void, 23);
    g.OpenFile(work + "refused.q");
    g.EchoText("module Refused: ");
    expect.FAILS(24, g, EchoReal, 0.0 / 0.0);
    expect.FAILS(25, g, EchoReal, 1.0 / 0.0);
    expect.FAILS(26, g, EchoInteger, 1.5);
    expect.FAILS(27, g, EchoString, 4);
    g.EchoInteger(5);
    g.EchoText(";");
    g.CloseFile();
    expect.SAME(KERNEL.LoadFile(work + "refused.q"), 5, 28);
end;
