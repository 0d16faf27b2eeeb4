-- The text utilities of the project forms: escapes for the qel and the XML text written,
-- and the rewrite of the XML form into qel source.

object oXGenerator is ANY has
    -- A new STRING: text with the bytes " & ' < > written as XML entities.
    XMLESCAPESTRING(text) external "oXGeneratorXMLEscapeString";
    -- A new STRING: text as the inside of a qel string literal, pure ASCII.
    QELESCAPESTRING(text) external "oXGeneratorQelEscapeString";
end;

-- A memory loader's bytes seen as a buffer: what oXMLQelTool rewrites in place and
-- KERNEL.LoadFileBuffer compiles.
class cURLBuffer is ANY; has
    MEMORY; -- the memory loader holding the bytes (its DATA and SIZE)
    -- POINTER: the memory loader's DATA.
    GETDATA() do result := self.MEMORY.DATA; end;
    -- INTEGER: the memory loader's SIZE.
    GETSIZE() do result := self.MEMORY.SIZE; end;
end;

object oXMLQelTool is ANY has
    -- The buffer object, its bytes rewritten in place from the XML form ("xp", "xd") into
    -- qel source when they begin with "<?xml"; any other buffer is left as it is.
    TRANSFORMQURLBUFFER(buffer) external "oXMLQelToolTransformQURLBuffer";
end;
