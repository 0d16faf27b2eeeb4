-- The platform queries, number utilities and byte-wise text conversions.

class cMW_Main has
    ISDEBUG() external "Main_IsDebugAUX";
    ISMACOS9() external "Main_IsMacOS9";
    ISMACOSX() external "Main_IsMacOSX";
end;

class cMW_Math has
    -- INTEGERs: the overlap INTERSECT found last.
    INTERSECT_X;
    INTERSECT_Y;
    INTERSECT_W;
    INTERSECT_H;
    -- INTEGER: the value of the digits (0-9, a-z, A-Z) in base.
    BASETODECIMALAUX(digits, base) external "Math_BaseToDecimalAUX";
    -- STRING: the digits of number in base, least significant first, a minus sign last.
    DECIMALTOBASEAUX(number, base) external "Math_DecimalToBaseAUX";
    -- INTEGER from low to high.
    GETRANDOMINTEGERAUX(low, high) external "Math_GetRandomIntegerAUX";
    -- BOOLEAN: the rectangles (x, y, width, height) overlap; the overlap goes to the fields.
    INTERSECT(x1, y1, w1, h1, x2, y2, w2, h2) external "Math_IntersectAUX";
    -- REAL: the square root of the REAL value.
    SQRT(value) external "Math_SQRTAUX";
end;

class cMW_String has
    -- ARRAY: the tokens TOKENIZEAUX sent since it was last emptied.
    TOKENLIST;
    -- INTEGER: a hash of the text's bytes modulo modulus.
    GETHASHVALUEAUX(text, modulus) external "String_GetHashValueAUX";
    -- STRINGs: the bytes of text (Windows Latin-1) in lower and upper case.
    LOWERCASEAUX(text) external "String_LowerCase";
    MACTOWIN(text) external "String_MacToWin";
    -- Sends TOKENLISTAPPENDAUX with each token of text between the delimiter bytes.
    TOKENIZEAUX(text, delimiters) external "String_TokenizeAUX";
    UPPERCASEAUX(text) external "String_UpperCase";
    -- STRING: the low byte of each UTF-16 unit of text.
    UTFTOWIN(text) external "String_UTFToWin";
    WINTOMAC(text) external "String_WinToMac";
    -- STRING: each byte of text as the character of that code point.
    WINTOUTF(text) external "String_WinToUTF";
    TOKENLISTAPPENDAUX(token) use row; do
        row := self.TOKENLIST;
        if row = void then self.TOKENLIST := [token]; else self.TOKENLIST := row + [token]; end;
    end;
end;

object oMW_Main is cMW_Main end;
object oMW_Math is cMW_Math end;
object oMW_String is cMW_String end;
