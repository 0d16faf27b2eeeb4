-- The probe plug-in, for the native test harness: each native answers what only a plug-in
-- bound to its own module can (that module's name), calls back into qel, or reads an
-- object the host registered in the handle table.
class cProbe is ANY; has
    -- STRING: the name of the module this native belongs to.
    MODULENAME() external "cProbeModuleName";
    -- INTEGER: self.TWICE(x), sent back into qel by the native.
    CALLTWICE(x) external "cProbeCallTwice";
    TWICE(x) do result := x + x; end;
    -- INTEGER: the number held by the host object behind HANDLE h.
    HANDLEVALUE(h) external "cProbeHandleValue";
    -- INTEGER: how the shared argument readers take BOOLEAN b: 1 when reading any payload
    -- but 0 as true gives true, plus 2 when reading only true's payload as true does, plus
    -- 4 times the payload as it is.
    READFLAG(b) external "cProbeReadFlag";
end;
