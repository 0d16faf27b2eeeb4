-- The styled text field: layout, drawing, hit testing, editing, search, clipboard and
-- printing natives over the field model.
class cText is cField; has
    CHANGEITEMSIZE(item, width, height) external "cTextChangeItemSize";
    DRAWTEXT(x, y, width, height) external "cTextDrawText";
    -- Debugging aids; they do nothing.
    DUMPBLOCK(...) external "cTextDumpBlock";
    DUMPLINE(...) external "cTextDumpLine";
    DUMPPARAGRAPH(...) external "cTextDumpParagraph";
    DUMPSTYLE(...) external "cTextDumpStyle";
    DUMPTEXT(...) external "cTextDumpText";
    ERASE(x, y, width, height) external "cTextErase";
    FOCUSEDTEXT(focused) external "cTextFocusedText";
    FORMATTEXT(width, pageHeight) external "cTextFormatText";
    GETCLIPBOARD() external "cTextGetClipboard";
    GETLINEBOTTOM(offset) external "cTextGetLineBottom";
    GETLINEWIDTH(offset) external "cTextGetLineWidth";
    GETLINESLONGESTWIDTH() external "cTextGetLinesLongestWidth";
    GETLINETOP(offset) external "cTextGetLineTop";
    GETNEXTOFFSET(offset) external "cTextGetNextOffset";
    GETPREVIOUSOFFSET(offset) external "cTextGetPreviousOffset";
    GETTEXT(start, stop) external "cTextGetText";
    HITTEXT(x, y, caret) external "cTextHitText";
    IDLECARET() external "cTextIdleCaret";
    INSERTTEXT(text, offset) external "cTextInsertText";
    PRINT(page, x, y, unused, pageHeight) external "cTextPrint";
    REMOVETEXT(length, offset) external "cTextRemoveText";
    SEARCH(text, start, stop, caseSensitive, forward) external "cTextSearch";
    SEARCHCHARACTERS(characters, start, stop, caseSensitive, forward) external "cTextSearchCharacters";
    SELECT(start, stop) external "cTextSelect";
    SETCLIPBOARD(text) external "cTextSetClipboard";
    SETUPPRINT(left, top, width, pageHeight) external "cTextSetupPrint";
    -- What the importers set: the document's title and base URL (STRINGs).
    TITLE;
    BASEURL;
    -- How link text shows: coloured (BOOLEAN) in HOTTEXTRED, GREEN, BLUE (0 to 255), and
    -- underlined, bold, italic (BOOLEANs). NONE counts as false or 0.
    HOTTEXTCOLORED;
    HOTTEXTUNDERLINE;
    HOTTEXTBOLD;
    HOTTEXTITALIC;
    HOTTEXTRED;
    HOTTEXTGREEN;
    HOTTEXTBLUE;
    -- The field's size in the running project (INTEGERs, NONE counts as 0), and whether its
    -- height follows its data (BOOLEAN): percentages of pictures are taken of them.
    RUNTIMEWIDTH;
    RUNTIMEHEIGHT;
    HEIGHTADJUSTERDATA;
    GETRUNTIMEWIDTH() do result := self.RUNTIMEWIDTH; if result = void then result := 0; end; end;
    GETRUNTIMEHEIGHT() do result := self.RUNTIMEHEIGHT; if result = void then result := 0; end; end;
    ISHEIGHTADJUSTERDATA() do result := self.HEIGHTADJUSTERDATA = true; end;
    -- The items (cTextItem), in order: an ARRAY, or NONE while there are none.
    ITEMS;
    APPENDITEM(item) do
        if self.ITEMS = void then self.ITEMS := [item]; else self.ITEMS := self.ITEMS + [item]; end;
    end;
    COUNTITEMS() do if self.ITEMS = void then result := 0; else result := self.ITEMS.Count(); end; end;
    -- The item at position (from 1).
    GETITEMAT(position) do result := self.ITEMS.GetAt(position); end;
    -- Sends message with argument to every item, first to last.
    EACHITEM(message, argument) do if self.ITEMS <> void then self.ITEMS.EachUp(message, argument); end; end;
end;
