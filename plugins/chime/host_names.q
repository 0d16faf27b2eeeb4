-- The host's names the natives reach by their Q_ constants: a module has a constant only
-- for a name its source mentions, and this object mentions them.
object oSoundHostNames is ANY has
    -- ARRAY: the element's fields and messages, the stage's messages, the host's event and
    -- status classes, and the opener list's message.
    NAMES() do
        result := [LOOPING, TIMESCALE, RATE, RUNTIME, POSTEVENT, ISRUNNING, GETQTOFFSCREEN,
                   CFINISHEDEVENT, cErrorStatus, INITIALIZE, REGISTER];
    end;
end;
