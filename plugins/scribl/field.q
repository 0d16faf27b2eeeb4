-- The styled text field model: a field keeps its text, paragraph, style and block records
-- in byte buffers (big-endian records the natives read and write) and its attributes in
-- fields; a style object carries the character attributes.

-- Character attributes of a field's text, but its character set.
class cTextAttributes has
    FONTNAME;
    BOLD;
    ITALIC;
    UNDERLINE;
    FONTRED;
    FONTGREEN;
    FONTBLUE;
    FONTSIZE;
    KERNING;
    SPACING;
end;

-- A style object: character attributes and the character set.
class cTextStyle is cTextAttributes; has
    CHARACTERSET;
    -- INTEGER: the character set code (NONE counts as 0, Roman).
    GETCHARACTERSET() do result := self.CHARACTERSET; if result = void then result := 0; end; end;
end;

class cField has
    CHARACTERSET;
    -- STRING: the whole text; the text buffer holds it encoded in the field's script.
    TEXT;
    TEXTBUFFER;
    PARAGRAPHBUFFER;
    STYLEBUFFER;
    BLOCKBUFFER;
    LINEBUFFER;
    -- A value answering ToInteger() (see GETALIGNMENT).
    ALIGNMENT;
    TOPMARGIN;
    BOTTOMMARGIN;
    LEFTMARGIN;
    RIGHTMARGIN;
    -- INTEGER: the character set code (NONE counts as 0, Roman).
    GETCHARACTERSET() do result := self.CHARACTERSET; if result = void then result := 0; end; end;
    -- INTEGER: the alignment code: 0 justified, $10 left, $20 right, $30 centred.
    GETALIGNMENT() do result := self.ALIGNMENT.ToInteger(); end;
    -- A new byte buffer of initial bytes that grows by at least increment.
    CREATEBUFFER(initial, increment) do result := (new cDataVector).CREATE(initial, increment); end;
    PARAGRAPHTODATA(style) external "cFieldParagraphToData";
    PARSEDATA(bytes, count, style) external "cFieldParseData";
    STYLETODATA(style) external "cFieldStyleToData";
    TEXTTODATA() external "cFieldTextToData";
end;

-- A field whose text has one style: the field is its own style object.
class cNoStyleField is cField; cTextAttributes;
end;
