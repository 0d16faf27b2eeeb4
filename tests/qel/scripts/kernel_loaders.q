-- The KERNEL object's loaders through message sends: a document lives in the caller's
-- heap and survives collections, a script is compiled once, refused loads raise and
-- leave the lock as it was. Arguments: the fixtures folder and a work folder.
module is kernel_loaders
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

program kernel_loaders(fixtures, work) use document; first; second; g; path; do
    -- A document: its objects are made in this machine's heap.
    document := KERNEL.LoadFile(fixtures + "document.qe");
    MEMORY.CollectGarbage();
    expect.SAME(#document, 6, 1);
    expect.SAME(document @ 1, 1, 2);
    expect.SAME(document @ 2, "two", 3);
    expect.SAME((document @ 3) @ 1, 3, 4);
    expect.SAME(document @ 4, {4, 5}, 5);
    expect.SAME(document @ 5, 'x', 6);
    expect.SAME(document @ 6, 3:4, 7);
    -- Not permanent: any machine may change it.
    document.PutAt("changed", 2);
    MEMORY.CollectGarbage();
    expect.SAME(document @ 2, "changed", 8);
    expect.HOLDS(not KERNEL.IsLocked(), 9);

    -- Refused documents raise and leave no lock behind.
    expect.SAME(expect.RAISED(KERNEL, LoadFile, fixtures + "broken.qe"), 536870912, 20);
    expect.SAME(expect.RAISED(KERNEL, LoadFile, fixtures + "missing.qe"), 536870912, 21);
    expect.FAILS(22, KERNEL, LoadFile, 1);
    expect.FAILS(23, KERNEL, LoadFile, "p".Resize(1024));
    expect.HOLDS(not KERNEL.IsLocked(), 24);
    -- Inside a Lock section a load keeps the lock as it was.
    KERNEL.Lock();
    expect.SAME(KERNEL.LoadFile(fixtures + "document.qe") @ 1, 1, 25);
    expect.SAME(expect.RAISED(KERNEL, LoadFile, fixtures + "broken.qe"), 536870912, 26);
    expect.HOLDS(KERNEL.IsLocked(), 27);
    KERNEL.Unlock();
    expect.HOLDS(not KERNEL.IsLocked(), 28);

    -- A script written here, loaded twice: the second load answers the module already
    -- loaded, even after its source changed.
    path := work + "LoadedOnce.q";
    g := new GENERATOR;
    g.OpenFile(path);
    g.EchoText("module LoadedOnce: [10, 20];");
    g.CloseFile();
    first := KERNEL.LoadScript(path);
    expect.SAME(first, [10, 20], 40);
    g.OpenFile(path);
    g.EchoText("module LoadedOnce: [30];");
    g.CloseFile();
    second := KERNEL.LoadScript(path);
    expect.SAME(second, [10, 20], 41);
    -- A permanent script value changes only under the kernel lock.
    expect.FAILS(42, first, PutAt, 11, 1);
    KERNEL.Lock();
    first.PutAt(11, 1);
    KERNEL.Unlock();
    expect.SAME(KERNEL.LoadScript(path) @ 1, 11, 43);
    expect.SAME(KERNEL.Fetch("LoadedOnce!LoadedOnce") @ 1, 11, 44);

    -- A script that does not link is withdrawn; mended, the same name loads.
    path := work + "HalfDone.q";
    g.OpenFile(path);
    g.EchoText("module HalfDone: 1;\nclass cHalf is cMissing; end;");
    g.CloseFile();
    expect.SAME(expect.RAISED(KERNEL, LoadScript, path), 536870912, 50);
    g.OpenFile(path);
    g.EchoText("module HalfDone: 2;");
    g.CloseFile();
    expect.SAME(KERNEL.LoadScript(path), 2, 51);
    expect.SAME(expect.RAISED(KERNEL, LoadScript, work), 536870912, 52);
    expect.FAILS(53, KERNEL, LoadScript, void);
    expect.HOLDS(not KERNEL.IsLocked(), 54);

    -- No plug-in bundle is built for these programs: a missing one raises and leaves no
    -- module and no lock.
    expect.HOLDS(expect.RAISED(KERNEL, LoadPlugin, work + "EditNothing.bundle") <> void, 60);
    expect.SAME(KERNEL.Fetch("EditNothing!EditNothing"), void, 61);
    expect.FAILS(62, KERNEL, LoadPlugin, 5);
    expect.HOLDS(not KERNEL.IsLocked(), 63);

    -- Source in memory: qel code has no POINTER to text of its own, so only refusals are
    -- sent here (an open generator's File is a POINTER of another kind).
    g.OpenFile(work + "scratch.q");
    expect.FAILS(70, KERNEL, LoadFileBuffer, "buffer.qe", g.File, 5);
    expect.FAILS(71, KERNEL, LoadFileBuffer, "buffer.qe", g.File, -1);
    expect.FAILS(72, KERNEL, LoadFileBuffer, "buffer.qe", "module B: 1;", 12);
    expect.FAILS(73, KERNEL, LoadFileBuffer, 3, g.File, 5);
    g.CloseFile();
    expect.HOLDS(not KERNEL.IsLocked(), 74);
end;
