-- The host's names the natives reach by their Q_ constants: a module has a constant only
-- for a name its source mentions, and this object mentions them.
object oQTHostNames is ANY has
    -- ARRAY: the stage's, the element's and the opener list's messages.
    NAMES() do
        result := [OFFSCREEN, ONSCREEN, QTOFFSCREEN, QTONSCREEN, GETQTOFFSCREEN, GETQTONSCREEN,
                   RUNTIME, CLIPREGION, MASKREGION, RED, GREEN, BLUE, GETMODE, REGISTER];
    end;
end;
