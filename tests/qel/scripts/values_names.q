-- NONE, BOOLEAN, TYPE and MESSAGE natives through message sends: equality of NONE,
-- boolean operators, names of classes and messages, and From/To messages of a class.
module is values_names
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

-- A class with the conversion methods of the message Widget, and a class that declares
-- Widget itself.
class cNamed has
    FromWidget(value) do result := value; end;
    ToWidget() do result := self; end;
end;

class cWidget has
    Widget() do result := 1; end;
end;

program values_names() do
    expect.ANSWERS1([
        [void, binary =, "x", false],
        [void, binary <>, "x", true],
        [void, binary =, void, true],
        [void, binary <>, void, false],
        [void, binary =, 0, false],
        [void, binary =, false, false],
        [true, binary and, false, false],
        [true, binary and, true, true],
        [false, binary or, true, true],
        [false, binary or, false, false],
        [true, binary xor, true, false],
        [true, binary xor, false, true],
        [false, Compare, true, -1],
        [true, Compare, true, 0],
        [true, Compare, false, 1]], 100);
    expect.ANSWERS([
        [true, unary not, false],
        [false, unary not, true],
        [binary +, ToString, "binary +"],
        [unary #, ToString, "unary #"],
        [Widget, ToString, "Widget"]], 200);
    expect.SAME(INTEGER.ToString(), "INTEGER", 251);
    expect.SAME(CHARACTERS.ToString(), "CHARACTERS", 252);
    expect.SAME(cNamed.ToString(), "cNamed", 253);
    expect.SAME(KERNEL.TypeOf(1:2).ToString(), "RATIONAL", 254);
    expect.SAME(cNamed.MakeFromMessage(Widget), FromWidget, 301);
    expect.SAME(cNamed.MakeToMessage(Widget), ToWidget, 302);
    expect.SAME(cWidget.MakeFromMessage(Widget), void, 303);
    expect.SAME(cNamed.MakeFromMessage(1), void, 304);
    expect.SAME(KERNEL.TypeOf(1).MakeFromMessage(Widget), void, 305);
    expect.SAME(cNamed.MakeToMessage(FromWidget), void, 306);
    expect.REFUSES1([
        [true, binary and, 1],
        [true, binary or, void],
        [false, binary xor, "true"]], 400);
end;
