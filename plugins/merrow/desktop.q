-- Alerts, the clock, colours and the folding of text for comparisons.

class cMW_Alert has
    -- INTEGER: the button hit (1 default, 2 cancel, 3 other). type: 0 stop, 1 note,
    -- 2 caution, 3 plain (4 shows as 1); each button shows its text when that is a
    -- STRING, else the standard text of its role when its BOOLEAN is true, else not at all.
    CUSTOMALERTAUX(type, message, explanation, hasDefault, hasCancel, hasOther, defaultText, cancelText,
                   otherText, defaultNumber, cancelNumber) external "CustomAlertAUX";
end;

class cMW_Clock has
    -- INTEGERs: the local date and time UPDATESYSTEMTIME read last.
    DAY;
    MONTH;
    YEAR;
    HOUR;
    MINUTE;
    SECOND;
    -- INTEGER: local seconds since 1904 (an unsigned 32-bit count); sends SETFIELDS first.
    UPDATESYSTEMTIME() external "Clock_UpdateSystemTime";
    -- (Names are not told apart by case: the arguments' differ from the fields'.)
    SETFIELDS(newDay, newMonth, newYear, newHour, newMinute, newSecond) do
        self.DAY := newDay;
        self.MONTH := newMonth;
        self.YEAR := newYear;
        self.HOUR := newHour;
        self.MINUTE := newMinute;
        self.SECOND := newSecond;
    end;
end;

class cMW_Collection has
    -- STRING: the Windows Latin-1 text with its accented letters folded to capitals.
    REPLACESPECIALCHARS(text) external "Collection_ReplaceSpecialChars";
end;

class cMW_Color has
    -- INTEGERs 0 to 255: the colour the natives below read last.
    RED;
    GREEN;
    BLUE;
    -- The colour of the pixel at (h, v) of the current port.
    GETPIXELCOLORAUX(h, v) external "GetPixelColorAUX";
    -- BOOLEAN: the user chose a new colour in the picker, which opened on (red, green,
    -- blue); the fields receive the picker's colour either way.
    PICKCOLORAUX(prompt, red, green, blue) external "PickColorAUX";
end;
