-- The player's application object as the tests see it: every message the handlers send it
-- is noted (NOTE, tests/vessa/harness/player/player_natives.cpp) before the player's own method
-- runs. A test chooses what the CAN... messages answer (CANANSWER, true when NONE) and
-- makes one message raise (FAILMESSAGE names it, FAILCODE is raised).
class cRecordingApplication is cRunApplication; has
    CANANSWER;
    FAILMESSAGE;
    FAILCODE;
    -- Notes message with its arguments, then raises FAILCODE when message is FAILMESSAGE.
    NOTE(...) external "cRecordingApplicationNote";
    CAN(message) do
        self.NOTE(message);
        if self.CANANSWER = void then result := true; else result := self.CANANSWER; end;
    end;
    CANOPEN() do result := self.CAN("CANOPEN"); end;
    CANCLOSE() do result := self.CAN("CANCLOSE"); end;
    CANABOUT() do result := self.CAN("CANABOUT"); end;
    CANCLEAR() do result := self.CAN("CANCLEAR"); end;
    CANCOPY() do result := self.CAN("CANCOPY"); end;
    CANCUT() do result := self.CAN("CANCUT"); end;
    CANPRINT() do result := self.CAN("CANPRINT"); end;
    CANPAGESETUP() do result := self.CAN("CANPAGESETUP"); end;
    CANPASTE() do result := self.CAN("CANPASTE"); end;
    CANSELECTALL() do result := self.CAN("CANSELECTALL"); end;
    CANQUIT() do result := self.CAN("CANQUIT"); end;
    CANUNDO() do result := self.CAN("CANUNDO"); end;
    DOOPEN() do self.NOTE("DOOPEN"); end;
    DOCLOSE() do self.NOTE("DOCLOSE"); end;
    DOABOUT() do self.NOTE("DOABOUT"); end;
    DOCLEAR() do self.NOTE("DOCLEAR"); end;
    DOCOPY() do self.NOTE("DOCOPY"); end;
    DOCUT() do self.NOTE("DOCUT"); end;
    DOPRINT() do self.NOTE("DOPRINT"); end;
    DOPAGESETUP() do self.NOTE("DOPAGESETUP"); end;
    DOPASTE() do self.NOTE("DOPASTE"); end;
    DOSELECTALL() do self.NOTE("DOSELECTALL"); end;
    DOUNDO() do self.NOTE("DOUNDO"); end;
    DOQUIT() do self.NOTE("DOQUIT"); end;
    QUIT() do self.NOTE("QUIT"); end;
    RESUME() do self.NOTE("RESUME"); end;
    SUSPEND() do self.NOTE("SUSPEND"); end;
    IDLE() do self.NOTE("IDLE"); end;
    KEYDOWN(character) do self.NOTE("KEYDOWN", character); end;
    SETNUMPAD(keypad) do self.NOTE("SETNUMPAD", keypad); end;
    REPORTERROR(code, text) do self.NOTE("REPORTERROR", code); end;
    GETWINDOW(reference) do
        self.NOTE("GETWINDOW", reference);
        result := self.WINDOW;
    end;
    OPENFILE(path) do
        self.NOTE("OPENFILE", path);
        self.PROJECTPATH := path;
    end;
    PRINTFILE(path) do self.NOTE("PRINTFILE", path); end;
    HASPROJECT() do
        self.NOTE("HASPROJECT");
        result := self.PROJECTPATH <> void;
    end;
end;

-- A window object that notes the cursor messages (as "CURSORMOVED x y") through
-- gApplication's NOTE.
class cRecordingWindow is cRunWindowEvents; has
    CURSORENTER(x, y) do gApplication.NOTE("CURSORENTER", x, y); end;
    CURSORLEAVE(x, y) do gApplication.NOTE("CURSORLEAVE", x, y); end;
    CURSORMOVED(x, y) do gApplication.NOTE("CURSORMOVED", x, y); end;
    CURSORIDLE(x, y) do gApplication.NOTE("CURSORIDLE", x, y); end;
    ADJUST(oldWidth, oldHeight, newWidth, newHeight) do
        gApplication.NOTE("ADJUST", oldWidth, oldHeight, newWidth, newHeight);
    end;
end;

-- An application object whose DOOPEN is the native one: OPENTHEN answers "after" only when
-- DOOPEN returned; OPENFILE is noted through gApplication's NOTE.
class cOpeningApplication is cRunApplication; has
    OPENTHEN() do
        self.DOOPEN();
        result := "after";
    end;
    OPENFILE(path) do gApplication.NOTE("OPENFILE", path); end;
end;
