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
    -- What FORMATTEXT leaves besides LINEBUFFER: INTEGERs, the laid-out width (at least the
    -- width asked for) and the total height.
    DATAWIDTH;
    DATAHEIGHT;
    -- A cErrorStatus when FORMATTEXT failed (the other results keep their values).
    STATUS;
    -- INTEGER percentages of the field's scale (100 is natural size); a SCALEHEIGHT of NONE
    -- follows SCALEWIDTH, and NONE for both is 100.
    SCALEWIDTH;
    SCALEHEIGHT;
    -- The stage the field is shown on: it answers GETOFFSCREEN() (see cTextStage).
    RUNTIME;
    -- INTEGERs: the port position of the field's top-left corner (NONE counts as 0).
    LEFT;
    TOP;
    -- BOOLEAN: whether the field's text is antialiased; NONE leaves the system's setting.
    ANTIALIAS;
    -- The selection as drawing shows it: BOOLEAN, text offsets, opacity code (below 0
    -- inverted, 0 painted, 1 to 99 blended, 100 or more not drawn), the outline in field
    -- coordinates and the colour (0 to 255).
    SELECTIONSHOWN;
    SELECTIONSTART;
    SELECTIONSTOP;
    SELECTIONOP;
    SELECTIONLEFT;
    SELECTIONTOP;
    SELECTIONRIGHT;
    SELECTIONBOTTOM;
    SELECTIONRED;
    SELECTIONGREEN;
    SELECTIONBLUE;
    -- The background ERASE paints: opacity code and colour, as the selection's.
    BACKGROUNDOP;
    BACKGROUNDRED;
    BACKGROUNDGREEN;
    BACKGROUNDBLUE;
    GETRUNTIMEX() do result := self.LEFT; if result = void then result := 0; end; end;
    GETRUNTIMEY() do result := self.TOP; if result = void then result := 0; end; end;
    -- INTEGER: the text's length in bytes (the text buffer holds a NUL after it).
    GETTEXTLENGTH() do
        result := 0;
        if self.TEXTBUFFER <> void then result := self.TEXTBUFFER.GETDATASIZE() - 1; end;
        if result < 0 then result := 0; end;
    end;
    GETANTIALIAS() do result := self.ANTIALIAS; end;
end;

-- An error code as FORMATTEXT reports it in a field's STATUS.
class cErrorStatus is ANY; has
    ERRORNUMBER;
    WITHNUMBER(code) do self.ERRORNUMBER := code; result := self; end;
end;

-- The stage as the text natives see it: GETOFFSCREEN() answers a POINTER to the offscreen
-- graphics world where fields are measured. The host's stage answers the same message.
class cTextStage is ANY; has
    OFFSCREEN;
    GETOFFSCREEN() do result := self.OFFSCREEN; end;
end;
