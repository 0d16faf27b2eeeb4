-- Media archives: the catalogue an archive compiles into, and its entries. The archive's
-- file format and the catalogue's text are described in vessa/archives/.

-- An archive's catalogue: one entry per archived item.
class cURLArchiveCatalogue is ANY; has
    ENTRIES; -- ARRAY of cURLArchiveEntry, in the order the items were written
    -- The entry of item (the item's path inside the archived folder, "/" between names,
    -- compared byte for byte with the entries' URL), or NONE. (An argument named like a
    -- field would be that one symbol.)
    FINDENTRY(item) use index; total; entry; do
        if self.ENTRIES <> void then
            total := self.ENTRIES.Count();
            from index := 1; while index <= total loop
                entry := self.ENTRIES.GetAt(index);
                if result = void then
                    if entry.URL = item then result := entry; end;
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

-- Media archives: an archive's catalogue.
class cURLArchives is ANY; has
    -- The catalogue of the archive file at archive (a path): its text unpacked and compiled
    -- by KERNEL.LoadFileBuffer; answers its main entity (a cURLArchiveCatalogue). Raises
    -- 12 when the file cannot be opened, a negative code when it is damaged.
    LOADARCHIVE(archive) external "cURLArchivesLoadArchive";
end;

-- An archived item copied to a disk file (PATH).
class cURLArchiveDiskStuff is cURLDiskStuff; has
    -- Copies entry's item from file (a cFilePointer stream of the archive) to a new file
    -- at target and sets PATH to target; raises on failure. unused is not read.
    URLARCHIVEDISKLOAD(unused, file, target, entry) external "cURLArchiveDiskStuffURLArchiveDiskLoad";
end;

-- An archived item loaded into memory (DATA, SIZE).
class cURLArchiveMemoryStuff is cURLMemoryStuff; has
    -- Frees DATA (a null POINTER holds nothing) and sets it to NONE.
    URLARCHIVEDELETEDATA() external "cURLArchiveMemoryStuffURLArchiveDeleteData";
    -- Reads entry's item from file (a cFilePointer stream of the archive) into a new
    -- DATA of SIZE bytes, in place of the data held; raises on failure. unused is not read.
    URLARCHIVEMEMORYLOAD(unused, file, entry) external "cURLArchiveMemoryStuffURLArchiveMemoryLoad";
end;
