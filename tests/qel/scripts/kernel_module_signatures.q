-- Declarations of the KERNEL natives whose arguments were out of order or missing: PutAt
-- takes the value first, NextThat and PreviousThat the start first, Hash and the
-- operator ~ take a modulus, and plain VECTORs compare through NONE's Compare.
module is kernel_module_signatures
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

program kernel_module_signatures() use a; v; s; w; do
    a := [1, 2, 3].Take(1, 3);
    a.PutAt("x", 2);
    expect.SAME(a, [1, "x", 3], 1);
    expect.SAME([true, false, true].NextThat(1, ToBoolean), 3, 3);
    expect.SAME([true, false, true].PreviousThat(3, ToBoolean), 1, 4);
    expect.SAME([true, false, true].NextThat(3, ToBoolean), 0, 5);
    a := [1, 2, 3, 4].Take(1, 4);
    a.Munger(1, 2, 2);
    expect.SAME(a, [1, 1, 2, 4], 6);
    expect.SAME([1, 2, 3].Take(2, 2), [2, 3], 7);
    expect.SAME([1].Merge([2]), [1, 2], 8);

    v := {1, 2, 3}.Resize(3);
    v.PutAt(9, 2);
    expect.SAME(v.GetAt(2), 9, 10);
    v.Replace({7, 8}, 2);
    expect.SAME(v.Compare({1, 7, 8}), 0, 11);
    expect.SAME(v.Find({7, 8}, 1), 2, 12);
    expect.SAME(v.FindAt(8, 1), 3, 13);
    v.Munger(2, 1, 2);
    expect.SAME(v.Compare({7, 8, 8}), 0, 14);
    expect.SAME({1, 2, 3}.Take(2, 2).Compare({2, 3}), 0, 15);
    expect.SAME({1, 2}.Merge({3}).Count(), 3, 16);

    -- Hash and ~ take the modulus; ~ without one raises.
    s := "hello";
    expect.SAME(s.Hash(1000), s.unary ~(1000), 20);
    expect.SAME("".Hash(7), 0, 21);
    expect.SAME(s.Hash(1000) < 1000, true, 22);
    expect.FAILS(23, s, unary ~);
    expect.SAME({1, 2}.Hash(100), 4, 24);
    expect.SAME({1, 2}.unary ~(100), 4, 25);
    expect.FAILS(26, {1, 2}, unary ~);
    expect.SAME(~5, -6, 27);

    -- STRING in place and cuts.
    s := "abcdef".Take(1, 6);
    s.Replace("XY", 2);
    expect.SAME(s, "aXYdef", 30);
    s.Munger(1, 4, 2);
    expect.SAME(s, "aXYaXf", 31);
    expect.SAME("hello".Find("lo", 1), 4, 32);
    expect.SAME("hello".Find("lo", 5), 0, 33);
    expect.SAME("ab".Merge("cd"), "abcd", 34);

    -- Plain VECTORs: elements are NONEs carrying words, ordered as signed numbers.
    w := {}.Merge({1, -5, 3});
    expect.SAME(w.Compare({}.Merge({1, -5, 3})), 0, 40);
    expect.SAME(w.Compare({}.Merge({1, -6, 3})), 1, 41);
    expect.SAME(w.Compare({}.Merge({1, 5})), -1, 42);
    expect.SAME(w.Compare({}.Merge({1, -5})), 1, 43);
    expect.SAME(w.Find({}.Merge({-5, 3}), 1), 2, 44);
    expect.SAME(void.Compare(void), 0, 45);
    expect.SAME(void.Compare(3), -1, 46);
    expect.SAME(void.Compare("x", 1, 2), -1, 47);
    -- The extra arguments reach the element's Compare: CHARACTERS without case.
    expect.SAME({'A', 'b'}.Compare({'a', 'B'}, false), 0, 48);
    expect.SAME({'A', 'b'}.Compare({'a', 'B'}) < 0, true, 49);
end;
