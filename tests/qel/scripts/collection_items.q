-- COLLECTION through message sends: growing, inserting, removing, stacks, sizes and the
-- conversions to and from arrays; ItemsChanged follows every change.
module is collection_items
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

-- A collection that counts its changes.
class cCounted is COLLECTION; has
    Changes;
    ItemsChanged() do
        if self.Changes = void then self.Changes := 0; end;
        self.Changes := self.Changes + 1;
    end;
end;

program collection_items() use c; d; items; counted; i; do
    c := new COLLECTION;
    expect.SAME(c.Count(), 0, 1);
    expect.SAME(c.IsEmpty(), true, 2);
    expect.SAME(c.ToArray(), [], 3);
    expect.SAME(c.Pop(), void, 4);
    expect.SAME(c.RemoveFirst(), void, 5);

    c.Append(2).Append(3).Prepend(1);
    expect.SAME(c.ToArray(), [1, 2, 3], 10);
    expect.SAME(#c, 3, 11);
    expect.SAME(c @ 2, 2, 12);
    c.InsertAt(1, 0);
    c.InsertAt(5, 4);
    c.InsertAt(3, "x");
    expect.SAME(c.ToArray(), [0, 1, "x", 2, 3, 4], 13);
    expect.SAME(c.Member("x"), true, 14);
    expect.SAME(c.Member("y"), false, 15);
    expect.SAME(c.RemoveAt(3), "x", 16);
    expect.SAME(c.RemoveFirst(), 0, 17);
    expect.SAME(c.RemoveLast(), 4, 18);
    expect.SAME(c.ToArray(), [1, 2, 3], 19);
    c.PutAt("two", 2);
    expect.SAME(c.GetAt(2), "two", 20);

    -- Positions outside the items raise.
    expect.FAILS(30, c, InsertAt, 5, 9);
    expect.FAILS(31, c, InsertAt, 0, 9);
    expect.FAILS(32, c, RemoveAt, 4);
    expect.FAILS(33, c, GetAt, 0);
    expect.FAILS(34, c, PutAt, 1, 4);
    expect.SAME(c.ToArray(), [1, "two", 3], 35);

    -- A stack at the end.
    d := (new COLLECTION).Empty();
    from i := 1; while i <= 100 loop d.Push(i); step i := i + 1; end;
    expect.SAME(d.Count(), 100, 40);
    expect.SAME(d.Pop(), 100, 41);
    expect.SAME(d.Pop(), 99, 42);
    expect.SAME(d.Count(), 98, 43);
    items := d.RemoveAll();
    expect.SAME(#items, 98, 44);
    expect.SAME(items @ 98, 98, 45);
    expect.SAME(d.IsEmpty(), true, 46);

    -- Sizes: WithSize gives NONE items, Fit drops the NONE items at the end.
    d := (new COLLECTION).WithSize(3);
    expect.SAME(d.ToArray(), [void, void, void], 50);
    d.PutAt(7, 1);
    d.Fit();
    expect.SAME(d.ToArray(), [7], 51);
    d := (new COLLECTION).WithSize(2).Fit();
    expect.SAME(d.Count(), 0, 52);
    expect.SAME(d.Resize(3).ToArray(), [void, void, void], 53);
    d := (new COLLECTION).WithArray([1, 2, 3]).Resize(2);
    expect.SAME(d.ToArray(), [1, 2], 54);

    -- Arrays: WithArray uses the array; changes make new arrays; ToArray copies.
    items := [5, 6];
    d := (new COLLECTION).WithArray(items);
    d.Append(7);
    expect.SAME(items, [5, 6], 60);
    expect.SAME(d.ToArray(), [5, 6, 7], 61);
    items := d.ToArray();
    items.PutAt(0, 1);
    expect.SAME(d.GetAt(1), 5, 62);
    d := [8, 9].ToCollection();
    expect.SAME(d.ToArray(), [8, 9], 63);
    expect.SAME([].FromCollection(d), [8, 9], 64);
    expect.SAME(d.FromArray([4]).ToArray(), [4], 65);
    expect.SAME(d.ToCollection() = d, true, 66);
    expect.SAME([1].ToArray(), [1], 67);

    -- ItemsChanged after every change.
    counted := new cCounted;
    counted.Append(1).Prepend(0).InsertAt(2, 5);
    counted.RemoveAt(2);
    counted.PutAt(3, 1);
    counted.Pop();
    counted.RemoveAll();
    expect.SAME(counted.Changes, 7, 70);
end;
