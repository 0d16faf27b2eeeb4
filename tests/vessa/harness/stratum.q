-- A stand-in for the hosts' modal-window bookkeeping: each message is logged in order, so a
-- test sees what a plug-in's alert was bracketed by.
class cModalProbe has
    -- ARRAY of STRINGs: "before" and "after", in the order they came; NONE before any.
    LOG;
    BEFOREOPENINGMODALWINDOW() do self.NOTE("before"); end;
    AFTERCLOSINGMODALWINDOW() do self.NOTE("after"); end;
    NOTE(text) do
        if self.LOG = void then self.LOG := [text]; else self.LOG := self.LOG + [text]; end;
    end;
end;
