-- What the table and XML plug-ins' tests send besides the plug-ins' own classes.

-- Records calls as texts in CALLS, in order, and raises FAILCODE at the call FAILAT.
-- The tests' scripts give their recording refinements of plug-in classes the same fields.
class cCallRecorder is ANY; has
    CALLS;
    FAILAT;
    FAILCODE;
    RECORD(call) do
        if self.CALLS = void then self.CALLS := [call]; else self.CALLS := self.CALLS + [call]; end;
        if call = self.FAILAT then KERNEL.Signal(self.FAILCODE); end;
    end;
end;

-- Fields of the XML tests' script classes (which refine the plug-in's handler and busy
-- cursor), named here so that the tests have constants for them.
class cXMLScriptNames is ANY; has
    PARSER;
    TURNS;
end;

-- A URL buffer over a memory loader's DATA and SIZE, or over given answers.
class cGivenURLBuffer is ANY; has
    DATA;
    SIZE;
    GETDATA() do result := self.DATA; end;
    GETSIZE() do result := self.SIZE; end;
end;

-- Messages of the table tests' script (its refinements of the plug-in's classes), named
-- here so that the tests have constants for them.
class cGridleScriptNames is ANY; has
    GIVENSET;
    TWOINTEGERS;
    SETFIRSTCELL;
    SETUPDATA;
end;
