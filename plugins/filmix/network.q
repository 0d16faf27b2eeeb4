-- Network URLs (ftp, http, rtsp): the scheme that takes them, and their loaders into a file
-- or into memory.
object oQTScheme is ANY has
    -- STRING: the scheme's prefix.
    TAG;
    ACCEPT(url) external "oQTSchemeAccept";
    INITIALIZEDATA() external "oQTSchemeInitializeData";
    TERMINATEDATA() external "oQTSchemeTerminateData";
end;

class cQTDiskStuff is ANY; has
    PATH;
    ERRORNUMBER;
    LOAD(url, path) external "cQTDiskStuffLoad";
end;

class cQTMemoryStuff is ANY; has
    DATA;
    SIZE;
    ERRORNUMBER;
    QTLOAD(url) external "cQTMemoryStuffQTLoad";
    QTDELETEDATA() external "cQTMemoryStuffQTDeleteData";
end;
