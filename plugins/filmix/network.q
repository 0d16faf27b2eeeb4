-- Network URLs (ftp, http, https, rtsp): the scheme that takes them, and their loaders into
-- a file or into memory.
--
-- The loaders' natives never raise: a failure goes to ERRORNUMBER (libcurl's code, or the
-- kernel's for a bad argument) and leaves PATH, DATA and SIZE as they were. LOADURL clears
-- ERRORNUMBER first and removes what a failed load left.

-- The scheme object of the host's URL layer.
object oQTScheme is cURLScheme has
    -- BOOLEAN: url begins with ftp:, http:, https: or rtsp:, whatever its letters' case.
    ACCEPT(url) external "oQTSchemeAccept";
    -- Takes the snapshot of the system's proxies and switches QuickTime's bandwidth
    -- preference to overriding the connection speed.
    INITIALIZEDATA() external "oQTSchemeInitializeData";
    -- Releases the snapshot and puts the bandwidth preference back.
    TERMINATEDATA() external "oQTSchemeTerminateData";
    -- A cQTMemoryStuff holding the data url names (see its ERRORNUMBER).
    LOADTOMEMORY(url) use loader; do
        loader := new cQTMemoryStuff;
        loader.LOADURL(url);
        result := loader;
    end;
    -- A cQTDiskStuff holding that data in a new file of the cache of gCache.
    LOADTODISK(url) use loader; do
        loader := new cQTDiskStuff;
        loader.LOADURL(url, gCache.MAKEDISKBUFFERPATH(url));
        result := loader;
    end;
end;

-- A network URL's data downloaded into a disk file.
class cQTDiskStuff is cURLDiskStuff; has
    -- Downloads url into a new file at target; sets PATH to target.
    LOAD(url, target) external "cQTDiskStuffLoad";
    -- target when the download worked, else NONE (and no file left there).
    LOADURL(url, target) do
        self.ERRORNUMBER := 0;
        self.LOAD(url, target);
        result := target;
        if self.ERRORNUMBER <> 0 then
            self.DISCARD(target);
            result := void;
        end;
    end;
end;

-- A network URL's data downloaded into memory.
class cQTMemoryStuff is cURLMemoryStuff; has
    -- Downloads url into DATA and SIZE, freeing the data held before.
    QTLOAD(url) external "cQTMemoryStuffQTLoad";
    -- Frees DATA and sets it to NONE.
    QTDELETEDATA() external "cQTMemoryStuffQTDeleteData";
    -- The same as QTLOAD, in place of the data held.
    LOADURL(url) do
        self.ERRORNUMBER := 0;
        self.DROPDATA();
        self.QTLOAD(url);
    end;
end;
