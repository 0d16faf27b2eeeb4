-- The text of an error code, as the error alerts show it.

object oErrorRange is ANY has
    -- STRING: the text of the INTEGER code, with the STRING detail after it when detail
    -- is not NONE, else with "!".
    GETTEXT(code, detail) external "oErrorRangeGetText";
end;
