-- The URL layer both hosts share: file streams, the URL cache, the disk and memory forms
-- of a URL's data with their loaders, URL schemes with the file scheme, and the URL tools.
--
-- A loader's ERRORNUMBER is 0 after a load that worked and the failure's code after one
-- that did not; the loaders here clear it first and remove what a failed load left.

-- Standard I/O streams (media archives are read through them).
class cFilePointer has
    -- NONE: closes the stream of POINTER stream (a null POINTER is let be).
    CLOSEFILE(stream) external "cFilePointerCloseFile";
    -- POINTER: the file at path opened for reading; raises 12 when it cannot be opened.
    OPENFILE(path) external "cFilePointerOpenFile";
end;

-- The URL cache, held by gCache: it names the disk files that hold URLs' data.
class cURLCache has
    -- INTEGER: seconds since 1970 when the session began.
    SESSION;
    -- STRING: the cache's folder, with its final "/".
    DISKCACHEPATH;
    -- INTEGER: 0 when base begins url, else the order of their first different byte.
    COMPAREBASE(base, url) external "cURLCacheCompareBase";
    -- Starts a session: SESSION from the clock, the name counter back to 0.
    INITIALIZESTUFF() external "cURLCacheInitializeStuff";
    -- STRING: a new file name in the cache for url's data, with url's extension.
    MAKEDISKBUFFERPATH(url) external "cURLCacheMakeDiskBufferPath";
    -- Makes the cache name its files in folder (ending in "/") from a new session on.
    START(folder) do
        self.DISKCACHEPATH := folder;
        self.INITIALIZESTUFF();
    end;
end;

-- A URL's data held in a disk file.
class cURLDiskStuff has
    -- STRING: the file's path.
    PATH;
    -- INTEGER: why the last load failed.
    ERRORNUMBER;
    -- BOOLEAN: PATH names an item that is not a folder.
    CHECKPATH() external "cURLDiskStuffCheckPath";
    -- Deletes the file PATH names.
    DELETEPATH() external "cURLDiskStuffDeletePath";
    -- STRING: the name of a new file at target holding the data of source (a
    -- cURLMemoryStuff); sets PATH.
    LOADWITHMEMORY(source, unused, target) external "cURLDiskStuffLoadWithMemory";
    -- The file name when source's data went to a new file at target, else NONE.
    FROMMEMORY(source, target) do
        self.ERRORNUMBER := 0;
        result := self.LOADWITHMEMORY(source, void, target);
        if self.ERRORNUMBER <> 0 then
            self.DISCARD(target);
            result := void;
        end;
    end;
    -- Deletes what a failed load left at target, unless that is the file this object holds.
    -- (Arguments are never named like the messages a routine sends: a name is one symbol.)
    DISCARD(target) use kept; do
        kept := self.PATH;
        if target <> kept then
            self.PATH := target;
            self.DELETEPATH();
            self.PATH := kept;
        end;
    end;
end;

-- A URL's data held in memory: DATA, a POINTER that KERNEL.LoadFileBuffer accepts, and
-- SIZE, its length in bytes.
class cURLMemoryStuff has
    DATA;
    SIZE;
    -- INTEGER: why the last load failed.
    ERRORNUMBER;
    -- Frees DATA and sets it to NONE.
    DELETEDATA() external "cURLMemoryStuffDeleteData";
    -- Reads the whole file of disk (a cURLDiskStuff) into DATA and SIZE.
    LOADWITHDISK(disk) external "cURLMemoryStuffURLLoadWithDisk";
    -- Frees the data held, if any.
    DROPDATA() do
        if self.DATA <> void then
            self.DELETEDATA();
            self.SIZE := 0;
        end;
    end;
    -- Reads the file of disk into memory, in place of the data held.
    FROMDISK(disk) do
        self.ERRORNUMBER := 0;
        self.DROPDATA();
        self.LOADWITHDISK(disk);
    end;
end;

-- The disk loader of file URLs.
class cFileDiskStuff is cURLDiskStuff; has
    -- STRING: the name of a new file at target holding a copy of the file url names.
    LOAD(url, target) external "cFileDiskStuffLoad";
    -- The file name when the copy to target worked, else NONE (and no file left there).
    LOADURL(url, target) do
        self.ERRORNUMBER := 0;
        result := self.LOAD(url, target);
        if self.ERRORNUMBER <> 0 then
            self.DISCARD(target);
            result := void;
        end;
    end;
end;

-- The memory loader of file URLs.
class cFileMemoryStuff is cURLMemoryStuff; has
    -- Reads the whole file url names into DATA and SIZE.
    FILELOAD(url) external "cFileMemoryStuffFileLoad";
    -- The same, in place of the data held.
    LOADURL(url) do
        self.ERRORNUMBER := 0;
        self.DROPDATA();
        self.FILELOAD(url);
    end;
end;

-- A URL scheme: TAG is the URL prefix it serves, in lower case.
class cURLScheme has
    TAG;
    -- BOOLEAN: url begins with TAG, whatever its letters' case.
    ACCEPT(url) external "cURLSchemeAccept";
end;

-- The file scheme.
object oFileScheme is cURLScheme has
    -- A cFileMemoryStuff holding the file url names (see its ERRORNUMBER).
    LOADTOMEMORY(url) use loader; do
        loader := new cFileMemoryStuff;
        loader.LOADURL(url);
        result := loader;
    end;
    -- A cFileDiskStuff holding a copy of that file in the cache of gCache.
    LOADTODISK(url) use loader; do
        loader := new cFileDiskStuff;
        loader.LOADURL(url, gCache.MAKEDISKBUFFERPATH(url));
        result := loader;
    end;
with
    TAG is "file:";
end;

-- Text operations on URLs. Arguments are STRINGs of at most 1023 bytes (LAUNCHURL: 2047).
object oURLTool is ANY has
    -- INTEGER: a and b compared with their ASCII letters lower-cased.
    COMPARE(a, b) external "oURLToolCompare";
    -- STRING: text with every byte but letters, digits and ! ' ( ) * - . _ as %XX.
    ESCAPEURL(text) external "oURLToolEscapeURL";
    -- STRING: the last segment of url's path.
    GETURLFILENAME(url) external "oURLToolGetURLFileName";
    -- STRING: one part of url ("" when it has none).
    GETURLFRAGMENT(url) external "oURLToolGetURLFragment";
    GETURLHOST(url) external "oURLToolGetURLHost";
    GETURLPASSWORD(url) external "oURLToolGetURLPassword";
    GETURLPATH(url) external "oURLToolGetURLPath";
    GETURLPORT(url) external "oURLToolGetURLPort";
    GETURLQUERY(url) external "oURLToolGetURLQuery";
    GETURLSCHEME(url) external "oURLToolGetURLScheme";
    GETURLUSER(url) external "oURLToolGetURLUser";
    -- Opens url with the desktop's opener.
    LAUNCHURL(url) external "oURLToolLaunchURL";
    -- STRING: the absolute URL of reference read against base.
    MERGEURL(base, reference) external "oURLToolMergeURL";
    -- STRING: the file URL of path.
    PATHTOURL(path) external "oURLToolPathToURL";
    -- STRING: url relative to base.
    RELATIVIZEURL(base, url) external "oURLToolRelativizeURL";
    -- STRING: text cut at its last ".".
    REMOVEEXTENSION(text) external "oURLToolRemoveExtension";
    -- STRING: url with one part replaced by value.
    SETURLFRAGMENT(url, value) external "oURLToolSetURLFragment";
    SETURLHOST(url, value) external "oURLToolSetURLHost";
    SETURLPASSWORD(url, value) external "oURLToolSetURLPassword";
    SETURLPATH(url, value) external "oURLToolSetURLPath";
    SETURLPORT(url, value) external "oURLToolSetURLPort";
    SETURLQUERY(url, value) external "oURLToolSetURLQuery";
    SETURLSCHEME(url, value) external "oURLToolSetURLScheme";
    SETURLUSER(url, value) external "oURLToolSetURLUser";
    -- STRING: the path of a file URL.
    URLTOPATH(url) external "oURLToolURLToPath";
    -- STRING: text with its %XX escapes decoded.
    UNESCAPEURLFRAGMENT(text) external "oURLToolUnEscapeURLFragment";
end;
