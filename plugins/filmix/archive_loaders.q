-- Items of media archives loaded into a file or into memory.
class cQTURLArchive is ANY; has
    -- INTEGER: the reference number of the archive's open data fork.
    FILEREF;
    INITIALIZEFILEREF(path) external "cQTURLArchiveInitializeFileRef";
    TERMINATEFILEREF(reference) external "cQTURLArchiveTerminateFileRef";
end;

class cQTURLArchiveDiskStuff is ANY; has
    PATH;
    ERRORNUMBER;
    LOADDATA(url, path, entry) external "cQTURLArchiveDiskStuffLoadData";
end;

class cQTURLArchiveMemoryStuff is ANY; has
    DATA;
    SIZE;
    ERRORNUMBER;
    QTURLARCHIVEMEMORYLOAD(url, entry) external "cQTURLArchiveMemoryStuffURLArchiveMemoryLoad";
    QTURLARCHIVEDELETEDATA() external "cQTURLArchiveMemoryStuffURLArchiveDeleteData";
end;
