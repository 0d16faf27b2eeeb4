-- Parsing XML: a cXML sends each parse event to a handler object as a message whose first
-- argument is the cXML itself (see cXMLHandler for the ten messages); oXMLTool owns the
-- 32 KB buffer files are read through and escapes text for XML.

class cXML is ANY; has
    -- The stage (NONE for none): while it has a CURSOR, that cursor is sent IDLE at every
    -- start tag, so a long parse keeps the busy cursor turning.
    RUNTIME;
    -- INTEGER status: 0 parsed to the end, 1 the file did not open, else expat's error.
    ParseFile(handler, path) external "cXMLParseFile";
    -- The same for the bytes of a URL buffer (GETDATA, GETSIZE).
    ParseURLBuffer(handler, buffer) external "cXMLParseURLBuffer";
    -- BOOLEAN: the file at path can be opened for reading.
    TestFile(path) external "cXMLTestFile";
    -- Collects the machine's garbage; the parses send it before handing bytes to expat.
    CollectGarbage() do KERNEL!MEMORY.CollectGarbage(); end;
end;

-- What a handler answers: every message does nothing here.
class cXMLHandler is ANY; has
    INITIALIZE(xml) do end;
    STARTELEMENT(xml, name) do end;
    ELEMENTATTRIBUTE(xml, name, value) do end;
    ENDELEMENT(xml, name) do end;
    CHARACTERDATA(xml, text) do end;
    PROCESSINGINSTRUCTION(xml, target, data) do end;
    COMMENT(xml, text) do end;
    STARTCDATASECTION(xml) do end;
    ENDCDATASECTION(xml) do end;
    TERMINATE(xml) do end;
end;

object oXMLTool is ANY has
    -- STRING: text (at most 32,768 bytes) escaped for XML by mode: none or any other
    -- value the basic rules (< ' &), 1 also ", 2 also the > that ends ]]>, 3 < ' and
    -- every > but not &.
    EscapeText(text, ...) external "oXMLToolEscapeText";
    -- POINTER: the read buffer (null while there is none), and its size (0 then).
    GetBuffer() external "oXMLToolGetBuffer";
    GetBufferSize() external "oXMLToolGetBufferSize";
    -- Makes and frees the read buffer.
    InitializeBuffer() external "oXMLToolInitializeBuffer";
    TerminateBuffer() external "oXMLToolTerminateBuffer";
end;

-- What a parse asks of a stage in a cXML's RUNTIME: its busy cursor (NONE for none),
-- which IDLE turns one step.
class cXMLStage is ANY; has
    CURSOR;
end;

class cXMLBusyCursor is ANY; has
    IDLE() do end;
end;

-- Other modules' names the natives use, which a module has constants for only when its
-- source mentions them.
object oXMLNames is ANY has
    NAMES() do result := [GETDATA, GETSIZE]; end;
end;
