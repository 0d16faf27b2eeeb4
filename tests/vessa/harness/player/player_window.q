-- What the player window's tests send: the player's application object noting the errors
-- reported to it and the quits asked of it (SENDQUIT still sets the quit state), and a window that notes
-- its layout messages (ADJUST, ADJUSTRUNTIME, DRAW, GOAWAY) before doing what the
-- player's window does. Each note is an ARRAY: the message's name, then its arguments.
class cWindowTestApplication is cRunApplication; has
    NOTES;
    NOTE(entry) do
        if self.NOTES is? NONE then self.NOTES := [entry]; else self.NOTES := self.NOTES + [entry]; end;
    end;
    REPORTERROR(code, text) do self.NOTE(["REPORTERROR", code]); end;
    SENDQUIT() do
        self.NOTE(["SENDQUIT"]);
        self.cRunApplication:SENDQUIT();
    end;
    DOQUIT() do self.NOTE(["DOQUIT"]); end;
    QUIT() do self.NOTE(["QUIT"]); end;
end;

class cTestRunWindow is cRunWindow; has
    NOTES;
    -- A message name that raises FAILCODE when it arrives, or NONE.
    FAILMESSAGE;
    FAILCODE;
    NOTE(entry) do
        if self.NOTES is? NONE then self.NOTES := [entry]; else self.NOTES := self.NOTES + [entry]; end;
        if self.FAILMESSAGE = entry.GetAt(1) then KERNEL.Signal(self.FAILCODE); end;
    end;
    ADJUST(...) do
        if #argument = 2 then self.NOTE(["ADJUST", argument @ 1, argument @ 2]); end;
        if #argument = 4 then
            self.NOTE(["ADJUST", argument @ 1, argument @ 2, argument @ 3, argument @ 4]);
        end;
        self.cRunWindow:ADJUST(...);
    end;
    ADJUSTRUNTIME(width, height) do
        self.NOTE(["ADJUSTRUNTIME", width, height]);
        self.cRunWindow:ADJUSTRUNTIME(width, height);
    end;
    DRAW(x, y, width, height) do
        self.NOTE(["DRAW", x, y, width, height]);
        self.cRunWindow:DRAW(x, y, width, height);
    end;
    GOAWAY(zoom) do
        self.NOTE(["GOAWAY", zoom]);
        self.cRunWindow:GOAWAY(zoom);
    end;
end;

-- A stage that notes the mouse messages and can raise in one of them.
class cTestRunRuntime is cRunRuntime; has
    NOTES;
    FAILMESSAGE;
    FAILCODE;
    -- Message names: the one that asks gApplication to quit (SENDQUIT), and the one that
    -- blocks callbacks (BEFOREBLOCKINGCALLBACKS), or NONE.
    QUITIN;
    BLOCKIN;
    NOTE(entry) do
        if self.NOTES is? NONE then self.NOTES := [entry]; else self.NOTES := self.NOTES + [entry]; end;
        if self.QUITIN = entry.GetAt(1) then gApplication.SENDQUIT(); end;
        if self.BLOCKIN = entry.GetAt(1) then gApplication.BEFOREBLOCKINGCALLBACKS(); end;
        if self.FAILMESSAGE = entry.GetAt(1) then KERNEL.Signal(self.FAILCODE); end;
    end;
    ACTIVATE(active) do self.NOTE(["ACTIVATE", active]); end;
    MOUSEDOWN(x, y, clicks) do self.NOTE(["MOUSEDOWN", x, y, clicks]); end;
    MOUSEMOVED(x, y) do self.NOTE(["MOUSEMOVED", x, y]); end;
    MOUSEIDLE(x, y) do self.NOTE(["MOUSEIDLE", x, y]); end;
    MOUSEUP(x, y) do self.NOTE(["MOUSEUP", x, y]); end;
end;

-- Hears the events of the elements a test's project attaches it to: each is noted through
-- gApplication's NOTE as ["EVENT", the name of the event's class].
class cTestListener is cElementListener; has
    HEAR(element, event, ...) do gApplication.NOTE(["EVENT", event.ToString()]); end;
end;
