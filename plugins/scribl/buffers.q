-- Byte buffers: storage addressed by byte position, under the natives of its two kinds.
-- The data size (the bytes in use) is kept here; the storage grows ahead of it by at least
-- the increment and at least half its size. A position, count or size outside the data
-- raises kRuntimeFailure ($20000001) before anything changes.

class cDataBuffer is ANY; has
    -- The storage: a HANDLE (cDataHandle) or a vector (cDataVector); NONE without storage.
    BUFFER;
    -- Bytes in use, from 0 to the storage's size (NONE counts as 0).
    DATASIZE;
    -- Least growth of the storage, in bytes (NONE counts as 0).
    INCREMENT;
    -- Self with size bytes of storage and no data, growing by at least growth bytes.
    -- (Names compare without regard to case: an argument named like a field would hide it.)
    CREATE(size, growth) do
        self.INCREMENT := growth;
        self.DATASIZE := 0;
        self.INITIALIZEBUFFER(size);
        result := self;
    end;
    -- Raises kRuntimeFailure unless flag is true.
    REQUIRE(flag) do if not flag then KERNEL.Signal($20000001); end; end;
    GETDATASIZE() do result := self.DATASIZE; if result = void then result := 0; end; end;
    -- The data size becomes size; the storage grows first when it is smaller.
    SETDATASIZE(size) use storage; growth; do
        self.REQUIRE(size >= 0);
        storage := self.GETBUFFERSIZE();
        if size > storage then
            growth := storage / 2;
            if self.INCREMENT <> void then
                if growth < self.INCREMENT then growth := self.INCREMENT; end;
            end;
            if storage + growth < size then growth := size - storage; end;
            self.SETBUFFERSIZE(storage + growth);
        end;
        self.DATASIZE := size;
    end;
    -- Adds size bytes from pointer after the data.
    APPEND(pointer, size) use old; do
        self.REQUIRE(size >= 0);
        old := self.GETDATASIZE();
        self.SETDATASIZE(old + size);
        self.PUTAT(pointer, size, old);
    undo
        if old <> void then self.DATASIZE := old; end;
    end;
    -- Puts count bytes from pointer at position (0 to the data size), moving the bytes
    -- from there up.
    INSERTAT(pointer, count, position) use old; moved; do
        old := self.GETDATASIZE();
        self.REQUIRE(count >= 0);
        self.REQUIRE(position >= 0);
        self.REQUIRE(position <= old);
        self.SETDATASIZE(old + count);
        self.MUNGER(position, position + count, old - position);
        moved := true;
        self.PUTAT(pointer, count, position);
    undo
        if moved = true then self.MUNGER(position + count, position, old - position); end;
        if old <> void then self.DATASIZE := old; end;
    end;
    -- Removes count bytes at position, moving the bytes after them down.
    REMOVEAT(count, position) use old; do
        old := self.GETDATASIZE();
        self.REQUIRE(count >= 0);
        self.REQUIRE(position >= 0);
        self.REQUIRE(position <= old - count);
        self.MUNGER(position + count, position, old - position - count);
        self.DATASIZE := old - count;
    end;
end;

-- Storage in a relocatable block of the Memory Manager (BUFFER: a HANDLE while it has one).
class cDataHandle is cDataBuffer; has
    GETAT(destination, count, offset) external "cDataHandleGetAt";
    GETBUFFERSIZE() external "cDataHandleGetBufferSize";
    INITIALIZEBUFFER(size) external "cDataHandleInitializeBuffer";
    ISLOCKED() external "cDataHandleIsLocked";
    ISUNLOCKED() external "cDataHandleIsUnlocked";
    LOCK() external "cDataHandleLock";
    MUNGER(source, target, count) external "cDataHandleMunger";
    PUTAT(source, count, offset) external "cDataHandlePutAt";
    SETBUFFERSIZE(size) external "cDataHandleSetBufferSize";
    TERMINATEBUFFER() external "cDataHandleTerminateBuffer";
    UNLOCK() external "cDataHandleUnlock";
    -- Frees the storage; the buffer holds no data.
    TERMINATE() do
        if self.BUFFER <> void then self.TERMINATEBUFFER(); end;
        self.DATASIZE := 0;
    end;
end;

-- Storage in a vector of the machine's heap, collected with the buffer. While locked the
-- machine's collection is suspended, DATA holds the POINTER the last LOCK answered, and
-- LOCKCOUNT counts the buffer's own locks; LOCKEDDATA is the POINTER entry they share.
class cDataVector is cDataBuffer; has
    DATA;
    LOCKCOUNT;
    LOCKEDDATA;
    GETAT(destination, count, offset) external "cDataVectorGetAt";
    LOCK() external "cDataVectorLock";
    MUNGER(source, target, count) external "cDataVectorMunger";
    PUTAT(source, count, offset) external "cDataVectorPutAt";
    UNLOCK() external "cDataVectorUnlock";
    GETBUFFERSIZE() do
        if self.BUFFER = void then result := 0; else result := self.BUFFER.Count() * 4; end;
    end;
    INITIALIZEBUFFER(size) do
        self.REQUIRE(size >= 0);
        self.BUFFER := {0}.Resize((size + 3) / 4);
    end;
    ISLOCKED() do result := self.LOCKCOUNT <> void; if result then result := self.LOCKCOUNT > 0; end; end;
    ISUNLOCKED() do result := not self.ISLOCKED(); end;
    -- A locked vector cannot be replaced: its POINTER would keep the old storage.
    SETBUFFERSIZE(size) do
        self.REQUIRE(size >= 0);
        self.REQUIRE(self.ISUNLOCKED());
        self.BUFFER := self.BUFFER.Resize((size + 3) / 4);
    end;
    -- Ends the buffer's locks and drops the storage.
    TERMINATE() do
        from until self.ISUNLOCKED() loop self.UNLOCK(); end;
        self.BUFFER := void;
        self.DATASIZE := 0;
    end;
end;
