-- Elements' media: a URL relative to the project's BASEURL names a file, or an item of a
-- media archive as "<archive>#<item>" (the item's path inside the archived folder). Both
-- come through the URL layer's loaders (urls.q, url_archives.q).
--
-- A project is outside data: its media must lie under its base URL (a file URL), so a
-- project reads no file outside its own folder. Anything else raises afpAccessDenied
-- (-5000, "Access was denied.").

object oMedia is ANY has
    -- STRING: the absolute URL of url (a STRING) on stage's project; raises -5000 when url
    -- is not one or leads outside the project's base.
    RESOLVE(stage, url) use base; merged; rest; do
        if not (url is? STRING) then KERNEL.Signal(-5000); end;
        base := stage.PROJECT.BASEURL;
        if not (base is? STRING) then KERNEL.Signal(-5000); end;
        merged := oURLTool.MERGEURL(base, url);
        if not oFileScheme.ACCEPT(merged) then KERNEL.Signal(-5000); end;
        if (new cURLCache).COMPAREBASE(base, merged) <> 0 then KERNEL.Signal(-5000); end;
        if merged.Count() <= base.Count() then KERNEL.Signal(-5000); end;
        -- Leading "../" climbed out of the base already; one inside the rest would too.
        rest := "/" + merged.Take(base.Count() + 1, merged.Count() - base.Count()) + "/";
        if rest.Find("/../", 1) <> 0 then KERNEL.Signal(-5000); end;
        result := merged;
    end;
    -- STRING: the item part of an absolute URL ("" for a plain file).
    ITEMOF(url) do result := oURLTool.UNESCAPEURLFRAGMENT(oURLTool.GETURLFRAGMENT(url)); end;
    -- STRING: the POSIX path of the file an absolute URL names (the archive, for an item).
    PATHOF(url) use cut; do
        cut := url.Find("#", 1);
        if cut > 0 then url := url.Take(1, cut - 1); end;
        result := oURLTool.URLTOPATH(url);
    end;
    -- The catalogue entry of an item URL's item; raises fnfErr (-43) when it has none.
    ENTRYOF(url) do
        result := (new cURLArchives).LOADARCHIVE(self.PATHOF(url)).FINDENTRY(self.ITEMOF(url));
        if result is? NONE then KERNEL.Signal(-43); end;
    end;

    -- A loader holding the data of url (RESOLVE's answer) in memory: DATA, a POINTER the
    -- plug-ins' making natives take, and SIZE. Raises the loader's code when it fails.
    -- FREEDATA gives the data back.
    LOADTOMEMORY(url) use entry; stream; loader; do
        if self.ITEMOF(url) = "" then
            loader := oFileScheme.LOADTOMEMORY(url);
            if loader.ERRORNUMBER <> 0 then KERNEL.Signal(loader.ERRORNUMBER); end;
        else
            entry := self.ENTRYOF(url);
            stream := (new cFilePointer).OPENFILE(self.PATHOF(url));
            loader := new cURLArchiveMemoryStuff;
            loader.URLARCHIVEMEMORYLOAD(void, stream, entry);
            (new cFilePointer).CLOSEFILE(stream);
            stream := void;
        end;
        result := loader;
    undo
        if not (stream is? NONE) then (new cFilePointer).CLOSEFILE(stream); end;
        if not (loader is? NONE) then self.FREEDATA(loader); end;
    end;
    -- Frees the data of a loader LOADTOMEMORY answered.
    FREEDATA(loader) do
        if loader is? cURLArchiveMemoryStuff then
            loader.URLARCHIVEDELETEDATA();
            loader.SIZE := 0;
        else
            loader.DROPDATA();
        end;
    end;
    -- STRING: the POSIX path of a file holding the data of url (RESOLVE's answer): the
    -- file itself, or an archive item copied into a new file of the URL cache (CACHE),
    -- which the caller deletes with FORGETCOPY.
    LOADTOFILE(url) use entry; stream; loader; target; do
        if self.ITEMOF(url) = "" then
            result := self.PATHOF(url);
            if not self.EXISTS(result) then KERNEL.Signal(-43); end;
        else
            entry := self.ENTRYOF(url);
            stream := (new cFilePointer).OPENFILE(self.PATHOF(url));
            target := self.CACHE().MAKEDISKBUFFERPATH(self.ITEMOF(url));
            loader := new cURLArchiveDiskStuff;
            loader.URLARCHIVEDISKLOAD(void, stream, target, entry);
            (new cFilePointer).CLOSEFILE(stream);
            stream := void;
            result := target;
        end;
    undo
        if not (stream is? NONE) then (new cFilePointer).CLOSEFILE(stream); end;
        if not (target is? NONE) then self.FORGETCOPY(target); end;
    end;
    -- The URL cache (gCache), started on first use in the folder "Ostrel Cache" of the
    -- user's preferences folder.
    CACHE() use place; do
        if gCache is? NONE then
            place := oFileSystem.FINDPREFERENCESFOLDER() + "/Ostrel Cache";
            oFileSystem.CREATEFOLDER(place);
            gCache := new cURLCache;
            gCache.START(place + "/");
        end;
        result := gCache;
    end;
    -- BOOLEAN: a file that is not a folder lies at the path file.
    EXISTS(file) use disk; do
        disk := new cURLDiskStuff;
        disk.PATH := file;
        result := disk.CHECKPATH();
    end;
    -- Deletes the copy at the path file that LOADTOFILE made in the URL cache (a file of
    -- the project is let be).
    FORGETCOPY(file) use disk; do
        if not (gCache is? NONE) then
            if gCache.COMPAREBASE(gCache.DISKCACHEPATH, file) = 0 then
                disk := new cURLDiskStuff;
                disk.PATH := file;
                if disk.CHECKPATH() then disk.DELETEPATH(); end;
            end;
        end;
    end;
end;
