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
end;
