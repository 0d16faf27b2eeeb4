-- What the URL and file system tests send besides the host's own classes.
object oURLTestHelper is ANY has
    -- Sets oFileSystem's PATH: a named object lives in the kernel heap, written only by
    -- the kernel writer.
    SETFILESYSTEMPATH(text) do
        KERNEL.Lock();
        oFileSystem.PATH := text;
        KERNEL.Unlock();
    end;
    -- The document the text in loaded's DATA (a cURLMemoryStuff) compiles to.
    COMPILE(loaded) do result := KERNEL.LoadFileBuffer("loaded.qe", loaded.DATA, loaded.SIZE); end;
    -- The same with a length of the test's choosing.
    COMPILESIZED(loaded, length) do result := KERNEL.LoadFileBuffer("loaded.qe", loaded.DATA, length); end;
    -- loaded.LOADWITHDISK(disk) while this machine holds the kernel writer side.
    LOCKEDLOAD(loaded, disk) do
        KERNEL.Lock();
        loaded.LOADWITHDISK(disk);
        KERNEL.Unlock();
    end;
    -- Makes gCache a new cache naming its files in folder.
    STARTCACHE(folder) do
        gCache := new cURLCache;
        gCache.START(folder);
    end;
end;
