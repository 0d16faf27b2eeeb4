-- Plain stream files: open, close, position, read in chunks, read up to a delimiter,
-- write, and a forward search for the pattern prepared last.

class cMW_File has
    -- POINTER: the open stream (an entry of the host's stream kind).
    FILEPOINTER;
    -- INTEGER: the status of the last open, close, positioning, push-back, find or write.
    LASTOPERATIONRESULT;
    -- BOOLEANs: the file holds 16-bit Unicode units (big-endian); its 8-bit text is Mac
    -- Roman (else Windows Latin-1).
    UNICODE;
    MACINTOSH;
    -- ARRAY: the STRINGs the reads appended, in order, since it was last emptied.
    READBUFFER;
    CLOSEAUX() external "File_CloseAUX";
    -- Opens the file at path with a stdio mode ("r", "wb+"...).
    OPENAUX(path, mode) external "File_OpenAUX";
    -- INTEGER: the position in bytes from the start, or NONE.
    GETFPPAUX() external "File_GetFPPAUX";
    SETFPPAUX(position) external "File_SetFPPAUX";
    SETFPPTOENDAUX() external "File_SetFPPToEndAUX";
    -- Appends up to count bytes, read in chunks, to the read buffer.
    READDATAAUX(count) external "File_ReadDataAUX";
    -- Appends the text up to the CHARACTER delimiter, which is consumed.
    READDATAUNTILAUX(delimiter) external "File_ReadDataUntilAUX";
    -- BOOLEAN: the STRING text was written and flushed.
    WRITEDATAAUX(text) external "File_WriteDataAUX";
    -- INTEGER: the offset of the next match of the prepared pattern, or NONE.
    FINDAUX() external "File_FindAUX";
    -- Prepares the search for text, exact (BOOLEAN) or blind to the file's case.
    PREPARESEARCHAUX(text, exact) external "File_PrepareSearchAUX";
    ISFILEUNICODE() do result := self.UNICODE = true; end;
    ISFILEMACINTOSH() do result := self.MACINTOSH = true; end;
    APPENDTOREADBUFFER(text) use row; do
        row := self.READBUFFER;
        if row = void then self.READBUFFER := [text]; else self.READBUFFER := row + [text]; end;
    end;
end;
