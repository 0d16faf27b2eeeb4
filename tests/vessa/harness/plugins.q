-- Plug-in lists for the scan's tests.

-- Records each hand-over as "LOADQEL path" or "LOADQ path" in CALLS, in order, and
-- raises FAILCODE at the hand-over of FAILPATH.
class cRecordingPluginList is cPluginList; has
    CALLS;
    FAILPATH;
    FAILCODE;
    RECORD(call, path) do
        if self.CALLS = void then self.CALLS := []; end;
        self.CALLS := self.CALLS + [call + " " + path];
        if path = self.FAILPATH then KERNEL.Signal(self.FAILCODE); end;
    end;
    LOADQEL(path) do self.RECORD("LOADQEL", path); end;
    LOADQ(path) do self.RECORD("LOADQ", path); end;
end;
