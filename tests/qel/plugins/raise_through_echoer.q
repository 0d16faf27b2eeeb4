-- Raises that pass through the Echoer plug-in's natives reach this program's undo with
-- their codes, each native's guard is released on the way, and the plug-in still answers
-- afterwards.
module is raise_through_echoer
import KERNEL; Echoer;
end;

class cCatcher has
    -- Has the echoer raise code the way kind names; answers the error this activation's
    -- undo saw (void when none came).
    CATCH(kind, code) use failed; caught; do
        if failed = void then
            if kind = 1 then echoer.RAISE_THROUGH(code);
            else if kind = 2 then echoer.RAISE_HERE(code);
            else echoer.RAISE_CAUGHT(code); end;
        else
            result := caught;
        end;
    undo
        failed := true;
        caught := KERNEL.GetError();
        redo;
    end;
end;

object catcher is cCatcher end;

class cCheck has
    SAME(actual, expected, code) do
        if actual <> expected then KERNEL.Signal(code); end;
    end;
end;

object expect is cCheck end;

program raise_through_echoer() do
    expect.SAME(catcher.CATCH(1, 7101), 7101, 1);
    expect.SAME(echoer.RELEASED(), 1, 2);
    expect.SAME(catcher.CATCH(2, 7102), 7102, 3);
    expect.SAME(echoer.RELEASED(), 2, 4);
    -- The plug-in's own handler raises the next code.
    expect.SAME(catcher.CATCH(3, 7103), 7104, 5);
    expect.SAME(echoer.RELEASED(), 3, 6);
    expect.SAME(echoer.TWICE(21), 42, 7);
end;
