-- COLLECTION's @, GetAt and PutAt (and ARRAY's @) are answered in place while a class
-- takes them from the KERNEL unchanged: every redefinition along the way (ItemsChanged, @),
-- Items that is no ARRAY, a wrong number of arguments and a bad position must still behave
-- as the sends.
module is collection_in_place
import KERNEL;
end;

class cCheck has
    -- Signals code unless actual = expected.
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
    -- The error code raised by receiver @ index; NONE when it answers.
    AT_RAISES(receiver, index) use failed; code; do
        if failed = void then receiver @ index; else result := code; end;
    undo
        failed := true; code := KERNEL.GetError(); redo;
    end;
    -- The error code raised by receiver.PutAt(value, index) and receiver.GetAt(index),
    -- every operand a parameter; NONE when the send returns.
    PUT_RAISES(receiver, value, index) use failed; code; do
        if failed = void then receiver.PutAt(value, index); else result := code; end;
    undo
        failed := true; code := KERNEL.GetError(); redo;
    end;
    GET_RAISES(receiver, index) use failed; code; do
        if failed = void then receiver.GetAt(index); else result := code; end;
    undo
        failed := true; code := KERNEL.GetError(); redo;
    end;
    -- The error code raised by summing the first count elements of receiver into a local;
    -- NONE when the sum is made.
    SUM_RAISES(receiver, count) use failed; code; sum; i; do
        if failed = void then
            sum := 0;
            from i := 1; while i <= count loop sum := sum + (receiver @ i); step i := i + 1; end;
        else
            result := code;
        end;
    undo
        failed := true; code := KERNEL.GetError(); redo;
    end;
    -- Signals code unless the send raises a runtime failure.
    FAILS(code, receiver, message, ...) do
        self.SAME(self.RAISED(receiver, message, ...), 536870913, code);
    end;
end;

object expect is cCheck end;

-- Counts the changes it is told about; PutAt stays the KERNEL's.
class cTold is COLLECTION; has
    Told;
    ItemsChanged() do
        if self.Told = void then self.Told := 0; end;
        self.Told := self.Told + 1;
    end;
end;

-- @ reads one position further on; GetAt stays the KERNEL's.
class cShifted is COLLECTION; has
    binary @(index) do result := self.GetAt(index + 1); end;
end;

-- GetAt reads one position further on; @ stays the KERNEL's and must ask it.
class cOffset is COLLECTION; has
    GetAt(index) do result := self.Items @ (index + 1); end;
end;

-- PutAt keeps every value twice over: the KERNEL's PutAt must not be run in its place.
class cDoubled is COLLECTION; has
    PutAt(value, index) do self.Items.PutAt(value + value, index); end;
end;

program collection_in_place() use c; t; s; i; big; v; do
    -- A redefined ItemsChanged hears every write of the KERNEL's PutAt.
    t := (new cTold).WithSize(3);
    from i := 1; while i <= 3 loop t.PutAt(i, i); step i := i + 1; end;
    expect.SAME(t.Told, 4, 1);
    expect.SAME(t @ 3, 3, 2);

    -- A redefined @ is obeyed; GetAt still reads in place.
    s := (new cShifted).WithArray([10, 20, 30]);
    expect.SAME(s @ 1, 20, 10);
    expect.SAME(s.GetAt(1), 10, 11);
    expect.FAILS(12, s, GetAt, 4);

    -- A redefined GetAt is asked by the KERNEL's @.
    s := (new cOffset).WithArray([10, 20, 30]);
    i := 1;
    expect.SAME(s @ 1, 20, 13);
    expect.SAME(s @ i, 20, 14);

    -- Items that is no ARRAY: the sends reach it (here another collection).
    c := new COLLECTION;
    c.Items := (new cShifted).WithArray([7, 8, 9]);
    expect.SAME(c @ 1, 8, 20);
    expect.SAME(c.GetAt(2), 9, 21);

    -- Too few arguments and bad positions raise as before; an extra one is ignored.
    c := (new COLLECTION).WithSize(2);
    expect.FAILS(30, c, PutAt, 1);
    expect.FAILS(31, c, GetAt);
    c.PutAt(5, 1, 2);
    expect.SAME(c.GetAt(1, 2), 5, 32);
    expect.FAILS(33, c, PutAt, 1, "1");
    expect.FAILS(34, c, PutAt, 1, -1);
    expect.FAILS(35, c, GetAt, 3);

    -- Each form of @: a constant, a local or an expression as position or receiver; bad
    -- positions raise.
    c := (new COLLECTION).WithArray([4, 5, 6]);
    i := 2;
    expect.SAME(c @ 2, 5, 36);
    expect.SAME(c @ i, 5, 37);
    expect.SAME(c @ (i + 1), 6, 38);
    expect.SAME((c.Clone()) @ i, 5, 39);
    expect.SAME(expect.AT_RAISES(c, 4), 536870913, 60);
    expect.SAME(expect.AT_RAISES(c, 0), 536870913, 61);
    expect.SAME(expect.AT_RAISES(c, "1"), 536870913, 62);
    expect.SAME(expect.AT_RAISES(c, 3), void, 63);
    -- and ARRAY's own @, answered in place the same way
    big := [4, 5, 6];
    expect.SAME(big @ 2, 5, 64);
    expect.SAME(big @ i, 5, 65);
    expect.SAME(big @ (i + 1), 6, 66);
    expect.SAME((big.Clone()) @ i, 5, 67);
    expect.SAME(expect.AT_RAISES(big, 4), 536870913, 68);
    expect.SAME(expect.AT_RAISES(big, 0), 536870913, 69);
    expect.SAME(expect.AT_RAISES(big, "1"), 536870913, 70);

    -- Sends whose receiver and arguments are all locals or parameters.
    c := (new COLLECTION).WithSize(3);
    v := 2;
    i := 3;
    c.PutAt(v, i);
    expect.SAME(c.GetAt(i), 2, 80);
    expect.SAME(c @ i, 2, 81);
    expect.SAME(expect.PUT_RAISES(c, v, i), void, 82);
    i := 4;
    expect.SAME(expect.PUT_RAISES(c, v, i), 536870913, 83);
    expect.SAME(expect.GET_RAISES(c, i), 536870913, 84);
    i := "1";
    expect.SAME(expect.PUT_RAISES(c, v, i), 536870913, 85);
    expect.SAME(expect.GET_RAISES(c, i), 536870913, 86);
    i := 1;
    s := (new cDoubled).WithSize(2);
    s.PutAt(v, i);
    expect.SAME(s.GetAt(i), 4, 87);
    expect.SAME(expect.PUT_RAISES(s, v, i), void, 88);
    expect.SAME(s @ i, 4, 89);
    -- Its class noted since: PutAt still goes to its own method.
    i := 2;
    s.PutAt(v, i);
    expect.SAME(s @ i, 4, 94);
    i := 1;
    big := [1, 2, 3];
    big.PutAt(v, i);
    expect.SAME(big @ i, 2, 90);
    c := void;
    expect.SAME(expect.PUT_RAISES(c, v, i) = void, false, 91);
    expect.SAME(expect.GET_RAISES(c, i) = void, false, 92);
    c := 5;
    expect.SAME(expect.PUT_RAISES(c, v, i) = void, false, 93);

    -- Elements summed into a local: INTEGERs, REALs, a sum that wraps, the class's own @,
    -- an ARRAY's elements, an element that cannot be added and a position out of range.
    c := (new COLLECTION).WithArray([1, 2, 3]);
    v := 0;
    from i := 1; while i <= 3 loop v := v + (c @ i); step i := i + 1; end;
    expect.SAME(v, 6, 100);
    c := (new COLLECTION).WithArray([1.5, 2.5]);
    v := 0.5;
    from i := 1; while i <= 2 loop v := v + (c @ i); step i := i + 1; end;
    expect.SAME(v, 4.5, 101);
    c := (new COLLECTION).WithArray([2147483647, 1]);
    v := 0;
    from i := 1; while i <= 2 loop v := v + (c @ i); step i := i + 1; end;
    expect.SAME(v, -2147483648, 103);
    s := (new cShifted).WithArray([10, 20, 30, 40]);
    v := 0;
    from i := 1; while i <= 3 loop v := v + (s @ i); step i := i + 1; end;
    expect.SAME(v, 90, 104);
    big := [5, 6];
    v := 0;
    from i := 1; while i <= 2 loop v := v + (big @ i); step i := i + 1; end;
    expect.SAME(v, 11, 105);
    expect.SAME(expect.SUM_RAISES((new COLLECTION).WithArray([1, 2.5]), 2), 536870913, 106);
    expect.SAME(expect.SUM_RAISES((new COLLECTION).WithArray([1, 2]), 3), 536870913, 107);
    expect.SAME(expect.SUM_RAISES((new COLLECTION).WithArray([1, 2]), 2), void, 108);

    -- Objects written in place survive the collections that come after them.
    c := (new COLLECTION).WithSize(50);
    from i := 1; while i <= 50 loop c.PutAt(i.ToString() + "!", i); step i := i + 1; end;
    from i := 1; while i <= 2000 loop big := [i, i.ToString(), [i]]; step i := i + 1; end;
    from i := 1; while i <= 50 loop expect.SAME(c @ i, i.ToString() + "!", 40); step i := i + 1; end;
    expect.SAME(c.ToArray().Count(), 50, 41);
end;
