-- `is?` answered inside the interpreter for receivers whose class it can see at once
-- (objects of qel classes and immediates) and by the general test for the others
-- (strings, arrays, NONE): the class itself, an ancestor two levels up, a sibling, a
-- descendant, and a class a value's class has never heard of.
module is conform_inline
import KERNEL;
end;

class cCheck has
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
    end;
end;

object expect is cCheck end;

class cBase has
    Tag;
end;
class cMiddle is cBase; has
    Depth;
end;
class cLeafOne is cMiddle; end;
class cLeafTwo is cMiddle; end;
class cAlone has end;

program conform_inline() use leaf; middle; base; alone; i; do
    leaf := new cLeafOne;
    middle := new cMiddle;
    base := new cBase;
    alone := new cAlone;

    -- Repeated, so that any remembered answer is tested against the next value as well.
    from i := 0; while i < 3 loop
        expect.SAME(leaf is? cLeafOne, true, 1);
        expect.SAME(leaf is? cMiddle, true, 2);
        expect.SAME(leaf is? cBase, true, 3);
        expect.SAME(leaf is? cLeafTwo, false, 4);
        expect.SAME(leaf is? cAlone, false, 5);
        expect.SAME(middle is? cLeafOne, false, 6);
        expect.SAME(middle is? cBase, true, 7);
        expect.SAME(base is? cMiddle, false, 8);
        expect.SAME(alone is? cBase, false, 9);
        expect.SAME(alone is? cAlone, true, 10);

        expect.SAME(3 is? INTEGER, true, 11);
        expect.SAME(3 is? cBase, false, 12);
        expect.SAME(true is? BOOLEAN, true, 13);
        expect.SAME(true is? INTEGER, false, 14);
        expect.SAME(void is? NONE, true, 15);
        expect.SAME(void is? cBase, false, 16);
        expect.SAME(leaf is? NONE, false, 17);
        expect.SAME([1, 2] is? ARRAY, true, 18);
        expect.SAME([1, 2] is? cBase, false, 19);
        expect.SAME("text" is? STRING, true, 20);
        expect.SAME("text" is? ARRAY, false, 21);
    step i := i + 1; end;
end;
