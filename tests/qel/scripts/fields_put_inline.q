-- Field writes the interpreter makes in place (objects in the machine's heap) and those
-- it leaves to the general put: fields of a class and of its subclass, values of every
-- kind, writes read back through the field and through another reference, a message
-- that is no field of the object and a receiver that is no object (both raise), and
-- writes kept across a collection of many new objects.
module is fields_put_inline
import KERNEL;
end;

class cCheck has
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
    end;
    -- The error code raised by writing value into field message of receiver; NONE when
    -- the write succeeds.
    PUT_RAISES(receiver, message, value) use failed; code; do
        if failed = void then
            receiver.(message) := value;
        else
            result := code;
        end;
    undo
        failed := true;
        code := KERNEL.GetError();
        redo;
    end;
end;

object expect is cCheck end;

class cPoint has
    X; Y;
    MOVE(dx) do self.X := self.X + dx; result := self.X; end;
end;
class cPoint3 is cPoint; has
    Z;
end;
class cOther has
    W;
end;

program fields_put_inline() use p; q; alias; other; i; row; failure; do
    failure := 536870913;
    p := new cPoint;
    p.X := 1;
    p.Y := "text";
    expect.SAME(p.X, 1, 1);
    expect.SAME(p.Y, "text", 2);
    alias := p;
    alias.X := [1, 2];
    expect.SAME(p.X, [1, 2], 3);
    p.X := 5;
    expect.SAME(p.MOVE(3), 8, 4);
    expect.SAME(alias.X, 8, 5);

    q := new cPoint3;
    q.X := 10; q.Y := 20; q.Z := 30;
    expect.SAME(q.MOVE(-4), 6, 6);
    expect.SAME(q.Y + q.Z, 50, 7);

    other := new cOther;
    expect.SAME(expect.PUT_RAISES(other, X, 1), failure, 8);
    expect.SAME(expect.PUT_RAISES(3, X, 1), failure, 9);
    expect.SAME(expect.PUT_RAISES(other, W, 1), void, 10);
    expect.SAME(other.W, 1, 11);
    expect.SAME(expect.PUT_RAISES(p, Z, 1), failure, 12);

    -- New objects written many times: what a write stored survives the moves.
    from i := 0; while i < 2000 loop
        row := new cPoint3;
        row.X := [i];
        row.Z := row;
        q.Y := row;
        p.X := i;
    step i := i + 1; end;
    expect.SAME(p.X, 1999, 13);
    expect.SAME(q.Y.X, [1999], 14);
    expect.SAME(q.Y.Z.X, [1999], 15);
end;
