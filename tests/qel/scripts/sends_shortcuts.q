-- Sends the interpreter runs without a full activation or without dispatching every
-- instruction: empty methods and natives (answers, the argument count check, raises
-- inside the native), reads of self's fields (also in a subclass and after a write),
-- and messages fetched and sent at once; each checked against the raise or answer the
-- plain send gives.
module is sends_shortcuts
import KERNEL;
end;

class cCheck has
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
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
    -- The error code raised by receiver.AREA(), the receiver a parameter; NONE when the
    -- send returns.
    AREA_RAISED(receiver) use failed; code; do
        if failed = void then receiver.AREA(); else result := code; end;
    undo
        failed := true;
        code := KERNEL.GetError();
        redo;
    end;
end;

object expect is cCheck end;

class cLeaf has
    Width; Height;
    NOTHING(a, b) do end;
    NONE_AT_ALL() do end;
    AREA() do result := self.Width * self.Height; end;
    GROW(by) do self.Width := self.Width + by; result := self.Width; end;
    -- self.Height read right after a send that answers through a native.
    MIXED(row) do result := row.GetAt(1) + self.Height; end;
    COUNTED(...) do result := #argument; end;
    SELF_COUNTED() do result := self.COUNTED(); end;
end;

class cWide is cLeaf; has
    Depth;
    VOLUME() do result := self.AREA() * self.Depth; end;
end;

-- Sends AREA to itself without having it.
class cAsker has
    ASK() do result := self.AREA(); end;
end;

program sends_shortcuts() use leaf; wide; row; failure; tally; do
    failure := 536870913;
    leaf := new cLeaf;
    leaf.Width := 3;
    leaf.Height := 4;

    -- Empty methods answer NONE and still check their arguments.
    expect.SAME(leaf.NOTHING(1, 2), void, 1);
    expect.SAME(leaf.NONE_AT_ALL(), void, 2);
    expect.SAME(expect.RAISED(leaf, NOTHING, 1), failure, 3);
    expect.SAME(expect.RAISED(leaf, NOTHING), failure, 4);
    expect.SAME(expect.RAISED(leaf, NOTHING, 1, 2), void, 5);

    -- Natives: answers, the argument count check and their own raises.
    row := [10, 20, 30];
    expect.SAME(row.GetAt(2), 20, 10);
    expect.SAME(expect.RAISED(row, GetAt), failure, 11);
    expect.SAME(expect.RAISED(row, GetAt, 4), failure, 12);
    expect.SAME(expect.RAISED(row, PutAt, 1), failure, 13);
    row.PutAt(25, 2);
    expect.SAME(row @ 2, 25, 14);
    expect.SAME(row.Count(), 3, 15);

    -- Fields of self, read and written, in the class and in a subclass.
    expect.SAME(leaf.AREA(), 12, 20);
    expect.SAME(leaf.GROW(2), 5, 21);
    expect.SAME(leaf.AREA(), 20, 22);
    expect.SAME(leaf.MIXED(row), 14, 23);
    wide := new cWide;
    wide.Width := 2;
    wide.Height := 3;
    wide.Depth := 4;
    expect.SAME(wide.VOLUME(), 24, 24);
    expect.SAME(wide.GROW(1), 3, 25);
    expect.SAME(wide.VOLUME(), 36, 26);
    -- A field that holds no INTEGER makes the operator's send fail, not the read.
    wide.Depth := "deep";
    expect.SAME(expect.RAISED(wide, VOLUME), failure, 27);
    leaf.Height := void;
    expect.SAME(expect.RAISED(leaf, AREA), failure, 28);

    -- Sends without arguments to a parameter and to self: the answer, and the raise of a
    -- receiver without the method (NONE among them).
    leaf.Height := 2;
    expect.SAME(expect.AREA_RAISED(leaf), void, 30);
    expect.SAME(leaf.AREA(), 10, 31);
    expect.SAME(expect.AREA_RAISED(void) = void, false, 32);
    expect.SAME(expect.AREA_RAISED(7) = void, false, 33);
    expect.SAME(expect.RAISED(new cAsker, ASK) = void, false, 34);
    expect.SAME(expect.RAISED(new cAsker, ASK), expect.AREA_RAISED(7), 35);
    tally := leaf.COUNTED();
    expect.SAME(tally, 0, 36);
    expect.SAME(leaf.SELF_COUNTED(), 0, 37);
end;
