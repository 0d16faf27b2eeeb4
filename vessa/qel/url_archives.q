-- Media archives: the catalogue an archive compiles into, and its entries. The archive's
-- file format and the catalogue's text are described in vessa/archives/.

-- An archive's catalogue: one entry per archived item.
class cURLArchiveCatalogue is ANY; has
    ENTRIES; -- ARRAY of cURLArchiveEntry, in the order the items were written
    -- The entry of url (the item's path inside the archived folder, "/" between names,
    -- compared byte for byte), or NONE.
    FINDENTRY(url) use index; total; entry; do
        if self.ENTRIES <> void then
            total := self.ENTRIES.Count();
            from index := 1; while index <= total loop
                entry := self.ENTRIES.GetAt(index);
                if result = void then
                    if entry.URL = url then result := entry; end;
                end;
            step index := index + 1;
            end;
        end;
    end;
    -- Adds entry after the last one (an archive writer builds its catalogue so); answers
    -- self.
    ADDENTRY(entry) do
        if self.ENTRIES = void then self.ENTRIES := [entry]; else self.ENTRIES := self.ENTRIES + [entry]; end;
        result := self;
    end;
end;

-- One archived item.
class cURLArchiveEntry is ANY; has
    URL;        -- STRING: the item's path inside the archived folder
    COMPRESSED; -- BOOLEAN: stored as LZO1X-1 chunks of 4096 source bytes
    START;      -- INTEGER: offset of its first byte, or first chunk, in the archive
    SIZE;       -- INTEGER: its length once unpacked
    MOVIESTART; -- INTEGER: offset of a flattened movie's movie atom (START), else 0
    CHUNKS;     -- INTEGERS: the stored length of each chunk, in order ({} when raw)
end;
