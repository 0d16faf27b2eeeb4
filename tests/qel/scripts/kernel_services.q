-- The KERNEL object's other natives, DEBUGGER and MEMORY through message sends: errors,
-- signals and cancels, types, options, look-up by name, the lock, and memory figures.
module is kernel_services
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

class cTwin has N; end;

program kernel_services(fixtures, work) use before; garbage; i; long; do
    KERNEL.SetError(77);
    expect.SAME(KERNEL.GetError(), 77, 1);
    KERNEL.SetError(0);
    expect.SAME(expect.RAISED(KERNEL, Signal, 536870927), 536870927, 2);
    expect.SAME(expect.RAISED(KERNEL, Signal, 5), 5, 3);
    expect.SAME(expect.RAISED(KERNEL, Cancel), 0, 4);
    expect.FAILS(5, KERNEL, Signal, "12");
    expect.FAILS(6, KERNEL, SetError, true);
    expect.SAME(KERNEL.GetError(), 0, 7);

    expect.ANSWERS1([
        [KERNEL, TypeOf, 5, INTEGER],
        [KERNEL, TypeOf, "s", STRING],
        [KERNEL, TypeOf, void, NONE],
        [KERNEL, TypeOf, 1:2, RATIONAL],
        [KERNEL, TypeOf, 'c', CHARACTER],
        [KERNEL, TypeOf, [1], ARRAY],
        [KERNEL, TypeOf, {1, 2}, INTEGERS],
        [KERNEL, TypeOf, {'a'}, CHARACTERS],
        [KERNEL, TypeOf, binary +, MESSAGE],
        [KERNEL, TypeOf, INTEGER, TYPE],
        [KERNEL, TypeOf, new cTwin, cTwin],
        [KERNEL, TypeOfItem, {1, 2}, INTEGER],
        [KERNEL, TypeOfItem, {1.5}, REAL],
        [KERNEL, TypeOfItem, {1:2}, RATIONAL],
        [KERNEL, TypeOfItem, {'a'}, CHARACTER],
        [KERNEL, TypeOfItem, {}, void],
        [KERNEL, TypeOfItem, [1, 2], void],
        [KERNEL, TypeOfItem, 1, void]], 100);

    KERNEL.ConfigureQOption("Alpha");
    KERNEL.ConfigureQOption("ALPHA");
    KERNEL.ConfigureQOption("beta");
    expect.HOLDS(KERNEL.TestQOption("alpha"), 201);
    expect.HOLDS(KERNEL.TestQOption("BETA"), 202);
    expect.HOLDS(not KERNEL.TestQOption("gamma"), 203);
    expect.FAILS(204, KERNEL, TestQOption, 3);
    expect.FAILS(205, KERNEL, ConfigureQOption, void);
    expect.FAILS(206, KERNEL, ConfigureQOption, "");
    KERNEL.ConfigureQ(false, false, false, false, "one", "two");
    expect.HOLDS(KERNEL.TestQOption("two"), 207);
    expect.HOLDS(not KERNEL.TestQOption("alpha"), 208);
    expect.FAILS(209, KERNEL, ConfigureQ, true, true, true, false, "x", 1);
    expect.FAILS(210, KERNEL, ConfigureQ, 1, true, true, false);
    expect.HOLDS(KERNEL.TestQOption("one"), 211);
    -- The list holds 1023 bytes: a 1020-byte name, its NUL and the final empty name fit.
    KERNEL.ConfigureQ(false, false, false, false);
    long := "x";
    from while #long < 1020 loop long := long + "x"; end;
    KERNEL.ConfigureQOption(long);
    expect.HOLDS(KERNEL.TestQOption(long), 216);
    expect.FAILS(212, KERNEL, ConfigureQOption, "y");
    expect.HOLDS(not KERNEL.TestQOption("y"), 213);
    KERNEL.ConfigureQ(false, false, false, false);
    expect.FAILS(214, KERNEL, ConfigureQOption, long + "zz");
    KERNEL.ConfigureQOption(long + "w");
    expect.HOLDS(KERNEL.TestQOption(long + "w"), 217);
    expect.HOLDS(not KERNEL.IsLocked(), 215);

    expect.SAME(KERNEL.Fetch("KERNEL!KERNEL"), KERNEL, 301);
    expect.SAME(KERNEL.Fetch("KERNEL!STRING"), STRING, 302);
    expect.SAME(KERNEL.Fetch("nomodule!string"), STRING, 303);
    expect.SAME(KERNEL.Fetch("KERNEL!nothing"), void, 304);
    expect.SAME(KERNEL.Fetch("binary +"), binary +, 305);
    expect.SAME(KERNEL.Fetch("INTEGER"), INTEGER, 306);
    expect.SAME(KERNEL.Fetch("kernel_services!cTwin"), cTwin, 308);
    expect.FAILS(309, KERNEL, Fetch, 5);
    expect.FAILS(310, KERNEL, Fetch, void);

    expect.HOLDS(not KERNEL.IsLocked(), 401);
    KERNEL.Lock();
    expect.HOLDS(KERNEL.IsLocked(), 402);
    KERNEL.Lock();
    KERNEL.Unlock();
    expect.HOLDS(KERNEL.IsLocked(), 403);
    -- Running code allocates meanwhile.
    expect.SAME("a" + "b", "ab", 404);
    KERNEL.Unlock();
    expect.HOLDS(not KERNEL.IsLocked(), 405);
    expect.FAILS(406, KERNEL, Unlock);

    expect.HOLDS(not DEBUGGER.IsBreakEnabled(), 501);
    DEBUGGER.EnableBreak(true);
    expect.HOLDS(not DEBUGGER.IsBreakEnabled(), 502);
    DEBUGGER.Print("text");
    DEBUGGER.Break();

    expect.HOLDS(MEMORY.GetSize() > 0, 601);
    expect.HOLDS(MEMORY.GetChunkCurrentSize() > 0, 602);
    expect.HOLDS(MEMORY.GetChunkPeakSize() >= MEMORY.GetChunkCurrentSize(), 603);
    expect.HOLDS(MEMORY.GetDataPeakSize() >= MEMORY.GetDataCurrentSize(), 604);
    expect.HOLDS(MEMORY.GetHeapPeakSize() >= MEMORY.GetHeapCurrentSize(), 605);
    expect.HOLDS(MEMORY.GetKernelPeakSize() >= MEMORY.GetKernelCurrentSize(), 606);
    expect.HOLDS(MEMORY.GetStackCurrentSize() > 0, 607);
    expect.HOLDS(MEMORY.GetStackPeakSize() >= MEMORY.GetStackCurrentSize(), 608);
    expect.HOLDS(MEMORY.IsGarbageCollectionEnabled(), 609);
    MEMORY.EnableGarbageCollection(false);
    expect.HOLDS(not MEMORY.IsGarbageCollectionEnabled(), 610);
    MEMORY.EnableGarbageCollection(true);
    expect.HOLDS(MEMORY.IsGarbageCollectionEnabled(), 611);
    expect.FAILS(612, MEMORY, EnableGarbageCollection, 1);
    -- Garbage made here is given back by a collection.
    from i := 1; while i <= 200 loop garbage := "x".Resize(1000); step i := i + 1; end;
    garbage := void;
    before := MEMORY.GetHeapCurrentSize();
    MEMORY.CollectGarbage();
    expect.HOLDS(MEMORY.GetHeapCurrentSize() < before, 613);
    MEMORY.Grow(65536);
    expect.FAILS(614, MEMORY, Grow, -1);
end;
