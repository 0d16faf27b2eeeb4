-- What the styled text plug-in's tests send besides the plug-in's own classes.

-- An importer whose SNIFF answers an INTEGER instead of a BOOLEAN.
object oOddSniffer is ANY has
    SNIFF(bytes, count) do result := 7; end;
end;

-- An item whose INITIALIZE imports another document into another field: a PARSE sent
-- while an import runs. WITHMESSAGE holds the plug-in's PARSE (messages belong to modules).
class cNestedImportItem is ANY; has
    WITHPARSER;
    WITHMESSAGE;
    WITHBYTES;
    WITHCOUNT;
    WITHFIELD;
    WASDONE;
    INITIALIZE(target) use parser; parse; do
        parser := self.WITHPARSER;
        parse := self.WITHMESSAGE;
        parser.(parse)(self.WITHBYTES, self.WITHCOUNT, self.WITHFIELD);
        self.WASDONE := true;
    end;
end;

-- A picture item of a text field that records its last DRAW, and raises FAILURE (when
-- set) from it; PRINT appends its arguments to PRINTED and raises FAILURE the same way.
class cRecordingItem is ANY; has
    DRAWN;
    FAILURE;
    PRINTED;
    PRINT(h, v, width, height, mode, context) do
        if self.PRINTED = void then self.PRINTED := []; end;
        self.PRINTED := self.PRINTED + [[h, v, width, height, mode, context]];
        if self.FAILURE <> void then KERNEL.Signal(self.FAILURE); end;
    end;
    DRAW(h, v, width, height) do
        self.DRAWN := [h, v, width, height];
        if self.FAILURE <> void then KERNEL.Signal(self.FAILURE); end;
    end;
end;

object oScriblTestKit is ANY has
    -- ARRAY: item alone.
    LISTOF(item) do result := [item]; end;
    -- ARRAY: first and second.
    PAIROF(first, second) do result := [first, second]; end;
end;

-- A stage's document showing one text field: UPDATE erases the area in the field's
-- background, then draws the field's text over it. ERASER and DRAWER hold the plug-in's
-- ERASE and DRAWTEXT (messages belong to modules).
class cTextDocument is ANY; has
    SHOWN;
    ERASER;
    DRAWER;
    UPDATE(x, y, width, height) use target; wipe; paint; do
        target := self.SHOWN;
        wipe := self.ERASER;
        paint := self.DRAWER;
        target.(wipe)(x, y, width, height);
        target.(paint)(x, y, width, height);
    end;
    UPDATED() do end;
end;

-- A byte buffer that hands every message on to INNER, but whose LOCKs numbered FAILFROM to
-- FAILUNTIL (counted from 1; NONE: no end) raise FAILURE.
class cFlakyBuffer is ANY; has
    INNER;
    FAILURE;
    FAILFROM;
    FAILUNTIL;
    LOCKS;
    LOCK() do
        if self.LOCKS = void then self.LOCKS := 0; end;
        self.LOCKS := self.LOCKS + 1;
        if self.FAILFROM <> void then
            if self.LOCKS >= self.FAILFROM then
                if self.FAILUNTIL = void then KERNEL.Signal(self.FAILURE); end;
                if self.LOCKS <= self.FAILUNTIL then KERNEL.Signal(self.FAILURE); end;
            end;
        end;
        result := self.INNER.LOCK();
    end;
    UNLOCK() do self.INNER.UNLOCK(); end;
    ISLOCKED() do result := self.INNER.ISLOCKED(); end;
    GETDATASIZE() do result := self.INNER.GETDATASIZE(); end;
    SETDATASIZE(size) do self.INNER.SETDATASIZE(size); end;
    GETAT(destination, count, offset) do self.INNER.GETAT(destination, count, offset); end;
    INSERTAT(pointer, count, position) do self.INNER.INSERTAT(pointer, count, position); end;
    REMOVEAT(count, position) do self.INNER.REMOVEAT(count, position); end;
end;

-- A print notifier and printable that prints a text field: oPrinter's SETUPPRINT and PRINT
-- go on to FIELD's SETUPPRINT(left, top, width, height) and PRINT(page, left, top, width,
-- height). FIELDSETUP and FIELDPRINT hold the plug-in's messages (they belong to its module).
class cTextPrintable is ANY; has
    FIELD;
    FIELDSETUP;
    FIELDPRINT;
    BEFOREOPENINGMODALWINDOW() do end;
    AFTERCLOSINGMODALWINDOW() do end;
    SETUPPRINT(left, top, width, height, context) use setup; do
        setup := self.FIELDSETUP;
        result := self.FIELD.(setup)(left, top, width, height);
    end;
    PRINT(page, left, top, width, height, context) use print; do
        print := self.FIELDPRINT;
        self.FIELD.(print)(page, left, top, width, height);
    end;
    CLEANUPPRINT(record) do end;
end;
