-- COLLECTION indexing through message sends: @ answers what GetAt answers, also when a
-- subclass redefines GetAt; PutAt writes in place, makes Items for a fresh collection,
-- calls ItemsChanged after every write and refuses positions outside the items.
module is collection_indexing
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
    -- Signals code unless the send raises a runtime failure.
    FAILS(code, receiver, message, ...) do
        self.SAME(self.RAISED(receiver, message, ...), 536870913, code);
    end;
end;

object expect is cCheck end;

-- Reads every item ten times over.
class cScaled is COLLECTION; has
    GetAt(index) do result := self.Items.GetAt(index) * 10; end;
end;

-- Counts the writes it is told about and keeps the last position written.
class cWatched is COLLECTION; has
    Writes; Last;
    ItemsChanged() do
        if self.Writes = void then self.Writes := 0; end;
        self.Writes := self.Writes + 1;
    end;
    PutAt(value, index) do
        self.COLLECTION:PutAt(value, index);
        self.Last := index;
    end;
end;

program collection_indexing() use c; s; w; row; i; do
    -- Plain collections: @ and GetAt agree, PutAt writes into Items in place.
    c := (new COLLECTION).WithSize(4);
    from i := 1; while i <= 4 loop c.PutAt(i * i, i); step i := i + 1; end;
    from i := 1; while i <= 4 loop
        expect.SAME(c @ i, i * i, 1);
        expect.SAME(c.GetAt(i), i * i, 2);
    step i := i + 1; end;
    row := c.Items;
    c.PutAt("x", 2);
    expect.SAME(row @ 2, "x", 3);
    expect.SAME(c.Count(), 4, 4);

    -- Positions outside the items raise, for reads and writes alike.
    expect.FAILS(10, c, GetAt, 0);
    expect.FAILS(11, c, GetAt, 5);
    expect.FAILS(12, c, PutAt, 1, 0);
    expect.FAILS(13, c, PutAt, 1, 5);
    expect.FAILS(14, c, GetAt, "1");
    expect.SAME(c @ 4, 16, 15);

    -- A fresh collection has no items: reads fail, and a write makes empty Items first,
    -- so it fails as a bad position too, leaving the collection empty.
    c := new COLLECTION;
    expect.FAILS(20, c, GetAt, 1);
    expect.FAILS(21, c, PutAt, 7, 1);
    expect.SAME(c.Count(), 0, 22);

    -- @ follows a redefined GetAt.
    s := (new cScaled).WithArray([1, 2, 3]);
    expect.SAME(s @ 2, 20, 30);
    expect.SAME(s.GetAt(3), 30, 31);
    s.PutAt(5, 1);
    expect.SAME(s @ 1, 50, 32);

    -- ItemsChanged after every write, including through a redefined PutAt.
    w := (new cWatched).WithSize(3);
    expect.SAME(w.Writes, 1, 40);
    w.PutAt("a", 1);
    w.PutAt("b", 3);
    expect.SAME(w.Writes, 3, 41);
    expect.SAME(w.Last, 3, 42);
    expect.SAME(w @ 3, "b", 43);
    expect.FAILS(44, w, PutAt, "c", 4);
    expect.SAME(w.Writes, 3, 45);
end;
