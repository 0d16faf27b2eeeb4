-- What the sound element tests send: a log of the messages their elements receive.
object oSoundEventLog is ANY has
    -- Notes a message's name and its arguments (tests/plugins/chime/run/chime_support.cpp).
    NOTE(...) external "oSoundEventLogNote";
end;
