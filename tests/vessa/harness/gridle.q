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

-- An XML handler recording each message it receives and whether its first argument was
-- the parser in PARSER.
class cRecordingXMLHandler is cCallRecorder; has
    PARSER;
    FROM(xml, call) do
        if xml = self.PARSER then self.RECORD(call); else self.RECORD("STRANGER " + call); end;
    end;
    INITIALIZE(xml) do self.FROM(xml, "INITIALIZE"); end;
    STARTELEMENT(xml, name) do self.FROM(xml, "START " + name); end;
    ELEMENTATTRIBUTE(xml, name, value) do self.FROM(xml, "ATTRIBUTE " + name + "=" + value); end;
    ENDELEMENT(xml, name) do self.FROM(xml, "END " + name); end;
    CHARACTERDATA(xml, text) do self.FROM(xml, "TEXT [" + text + "]"); end;
    PROCESSINGINSTRUCTION(xml, target, data) do self.FROM(xml, "PI " + target + " [" + data + "]"); end;
    COMMENT(xml, text) do self.FROM(xml, "COMMENT [" + text + "]"); end;
    STARTCDATASECTION(xml) do self.FROM(xml, "CDATA{"); end;
    ENDCDATASECTION(xml) do self.FROM(xml, "}CDATA"); end;
    TERMINATE(xml) do self.FROM(xml, "TERMINATE"); end;
end;

-- A busy cursor counting its IDLEs, and a stage holding it.
class cCountingCursor is ANY; has
    TURNS;
    IDLE() do if self.TURNS = void then self.TURNS := 1; else self.TURNS := self.TURNS + 1; end; end;
end;

class cCursorStage is ANY; has
    CURSOR;
end;

-- A URL buffer over a memory loader's DATA and SIZE, or over given answers.
class cGivenURLBuffer is ANY; has
    DATA;
    SIZE;
    GETDATA() do result := self.DATA; end;
    GETSIZE() do result := self.SIZE; end;
end;
