-- A table's data: its character set, separator, column types and names, and its cells,
-- read from a table file by PARSE (through the PARSE... messages below) and written to
-- one by SAVEMEDIA (through COUNTROWS, COUNTCOLUMNS, SEPARATOR and the GET... answers).

-- A character set a table's file is read in: CODE is its INTEGER code.
class cTableCharacterSet is ANY; has
    CODE;
end;

object oMacRomanCharacterSet is cTableCharacterSet with CODE: 1; end;
object oWinLatinCharacterSet is cTableCharacterSet with CODE: 2; end;
object oLatin1CharacterSet is cTableCharacterSet with CODE: 3; end;
object oShiftJISCharacterSet is cTableCharacterSet with CODE: 4; end;
object oUTF8CharacterSet is cTableCharacterSet with CODE: 5; end;

class cTableVariant is ANY; has
    -- A cTableCharacterSet: how a file without the byte-order mark is read (NONE: UTF-8).
    CHARACTERSET;
    -- NONE (TAB) or a STRING of one byte: what separates the cells of a written row.
    SEPARATOR;
    -- BOOLEAN: whether the table has column types and names.
    TYPED;
    -- ARRAYs: the column types (STRINGs), the column names (STRINGs), and the rows, each an
    -- ARRAY of its cells (STRINGs, NONE for a cell a row lacks).
    TYPES;
    NAMES;
    ROWS;
    -- Reads size bytes of data (POINTER: a buffer), which it changes in place.
    PARSE(data, size) external "cTableVariantParse";
    -- BOOLEAN: writes the table to the file url names; false when url is no file URL.
    SAVEMEDIA(url) external "cTableVariantSaveMedia";

    -- Sets the character set by its code.
    SETCHARACTERSET(code) use sets; do
        sets := [oMacRomanCharacterSet, oWinLatinCharacterSet, oLatin1CharacterSet,
                 oShiftJISCharacterSet, oUTF8CharacterSet];
        self.CHARACTERSET := void;
        if code >= 1 then if code <= 5 then self.CHARACTERSET := sets @ code; end; end;
    end;
    -- INTEGER: the character set's code.
    GETCHARACTERSET() do
        if self.CHARACTERSET = void then result := 5; else result := self.CHARACTERSET.CODE; end;
    end;
    -- The reader's answers, in the order it sends them. (A parameter's name hides the
    -- message of the same name, so none is named like a field.)
    PARSECOUNT(isTyped, columnCount, rowCount) use index; do
        self.TYPED := isTyped;
        self.TYPES := [].Resize(columnCount);
        self.NAMES := [].Resize(columnCount);
        self.ROWS := [].Resize(rowCount);
        from index := 1; while index <= rowCount loop
            self.ROWS.PutAt([].Resize(columnCount), index);
        step index := index + 1;
        end;
    end;
    PARSETYPE(type, column) do self.TYPES.PutAt(type, column); end;
    PARSENAME(name, column) do self.NAMES.PutAt(name, column); end;
    PARSECELL(value, column, row) do (self.ROWS @ row).PutAt(value, column); end;

    -- INTEGERs: the number of rows and columns.
    COUNTROWS() do if self.ROWS = void then result := 0; else result := self.ROWS.Count(); end; end;
    COUNTCOLUMNS() do if self.TYPES = void then result := 0; else result := self.TYPES.Count(); end; end;
    -- The type and name of column (from 1): "STRING" and "" when the table has none.
    GETCOLUMNTYPEAT(column) do
        result := self.TYPES @ column;
        if result = void then result := "STRING"; end;
    end;
    GETCOLUMNNAMEAT(column) do
        result := self.NAMES @ column;
        if result = void then result := ""; end;
    end;
    -- The cell at row and column (from 1), "" for a cell the row lacks; the third
    -- argument, when given, is not looked at.
    GETCELLAT(row, column, ...) do
        result := (self.ROWS @ row) @ column;
        if result = void then result := ""; end;
    end;
end;

-- The names of other modules' messages the natives send, which a module has constants for
-- only when its source mentions them.
object oTableNames is ANY has
    NAMES() do result := [ToString, ACCEPT, URLTOPATH, oFileScheme, oURLTool]; end;
end;
