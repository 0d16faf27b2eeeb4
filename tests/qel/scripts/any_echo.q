-- Echo through GENERATOR: values, arrays, vectors, records, collections and option
-- blocks are written as a qel document (EchoQ) that KERNEL.LoadFile reads back equal.
module is any_echo
import KERNEL;
end;

class cCheck has
    -- Signals code unless actual equals expected: arrays element by element, other
    -- values by =.
    SAME(actual, expected, code) use i; do
        if expected is? ARRAY then
            if not (actual is? ARRAY) then KERNEL.Signal(code); end;
            if actual.Count() <> expected.Count() then KERNEL.Signal(code); end;
            from i := 1; while i <= expected.Count() loop
                self.SAME(actual @ i, expected @ i, code);
            step i := i + 1; end;
        else if actual <> expected then
            KERNEL.Signal(code);
        end;
    end;
    -- The error code raised by sending message with the extra arguments to receiver;
    -- NONE when the send returns.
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
end;

object expect is cCheck end;

class cPoint is ANY; has
    X;
    Y;
    EchoFields(generator) do
        generator.EchoFieldValue("X", self.X);
        generator.EchoFieldValue("Y", self.Y);
    end;
end;

class cWriter is ANY; has
    -- Writes value as the document path and answers what loading it gives.
    ROUNDTRIP(value, path) use g; do
        g := new GENERATOR;
        g.OpenFile(path);
        g.EchoQ("doc", value);
        g.CloseFile();
        result := KERNEL.LoadFile(path);
    end;
end;

object writer is cWriter end;

program any_echo() use path; p; back; c; g; do
    path := (argument @ 2) + "any_echo_test.q"; -- the run's own work folder
    expect.SAME(writer.ROUNDTRIP(42, path), 42, 1);
    expect.SAME(writer.ROUNDTRIP(-7, path), -7, 2);
    expect.SAME(writer.ROUNDTRIP("a \"q\" \\ é", path), "a \"q\" \\ é", 3);
    expect.SAME(writer.ROUNDTRIP(3:2, path), 3:2, 4);
    expect.SAME(writer.ROUNDTRIP('\'', path), '\'', 5);
    expect.SAME(writer.ROUNDTRIP(true, path), true, 6);
    expect.SAME(writer.ROUNDTRIP(void, path), void, 7);
    expect.SAME(writer.ROUNDTRIP(2.5, path), 2.5, 8);
    expect.SAME(writer.ROUNDTRIP(STRING, path), STRING, 9);
    expect.SAME(writer.ROUNDTRIP(binary +, path), binary +, 10);
    expect.SAME(writer.ROUNDTRIP([1, "two", [3, void]], path), [1, "two", [3, void]], 11);
    expect.SAME(writer.ROUNDTRIP({1, -2, 3}, path).Compare({1, -2, 3}), 0, 12);
    expect.SAME(writer.ROUNDTRIP({'a', 'b'}, path).ToString(), "ab", 13);
    expect.SAME(writer.ROUNDTRIP({1:2}, path) @ 1, 1:2, 14);

    p := new cPoint;
    p.X := 3;
    p.Y := [4, "five"];
    back := writer.ROUNDTRIP(p, path);
    expect.SAME(back is? cPoint, true, 20);
    expect.SAME(back.X, 3, 21);
    expect.SAME(back.Y, [4, "five"], 22);
    c := (new COLLECTION).WithArray([1, p]);
    back := writer.ROUNDTRIP(c, path);
    expect.SAME(back.Count(), 2, 23);
    expect.SAME((back @ 2).X, 3, 24);

    -- A plain VECTOR has no constant form and raises.
    g := new GENERATOR;
    g.OpenFile(path);
    expect.FAILS(31, g, EchoVector, {}.Merge({1}));
    g.CloseFile();

    -- Layout: no line breaks, option blocks, indentation depth.
    g := new GENERATOR;
    expect.SAME(g.Tab(), 1, 40);
    expect.SAME(g.Tab(2), 3, 41);
    expect.SAME(g.Untab(), 2, 42);
    expect.SAME(g.Tab(-5), 0, 43);
    g.OpenFile(path);
    g.UseReturn(false);
    g.EchoText("module doc is ");
    g.EchoIDArray([1, 2]);
    g.EchoText(";");
    g.Return();
    g.StartOption("never");
    g.UseComment("left out");
    g.Return();
    g.EchoText("object unused is 1;");
    g.StopOption();
    g.EchoText(";");
    g.CloseFile();
    expect.SAME(KERNEL.LoadFile(path), [1, 2], 44);
end;
