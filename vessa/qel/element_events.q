-- Events of elements and the status a failed request answers with.

-- The event a timed element posts when it has played to its end.
class CFINISHEDEVENT is ANY; end;

-- The base of event option classes: an element posts the class itself (a TYPE) to say
-- which of its events happened.
class cEventOption is ANY; end;

-- An event that carries one of those option classes and, when the event has one, the
-- value that came with it.
class cOptionEvent is ANY; has
    OPTION;
    VALUE;
end;

-- An error code answered in place of raising it.
class cErrorStatus is ANY; has
    -- INTEGER: the code.
    ERRORNUMBER;
    -- Keeps the code; answers self.
    INITIALIZE(code) do self.ERRORNUMBER := code; result := self; end;
end;

-- What a project attaches to an element (its LISTENER) to hear the element's events:
-- HEAR(element, event, ...) with POSTEVENT's arguments. This one hears nothing.
class cElementListener is ANY; has
    HEAR(element, event, ...) do end;
end;
