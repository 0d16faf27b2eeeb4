-- The plug-in list: the host's plug-ins are the bundles and ".qm" module files in the
-- folder "modules" beside the application.

class cPluginList is ANY; has
    -- Scans "modules" in the folder of the application path: LOADQEL for every bundle
    -- whose name begins with prefix, then LOADQ for every ".qm" file, subfolders included.
    LOADALL(application, prefix) external "cPluginListLoadAll";
    -- Nothing: a pause point for a long scan.
    YIELD() external "cPluginListYield";
    -- ARRAY of the main objects of the bundles LOADQEL loaded, in order; NONE before.
    MAINS;
    -- The main object of the plug-in bundle at path, kept in MAINS.
    LOADQEL(path) do
        result := KERNEL.LoadPlugin(path);
        if self.MAINS = void then self.MAINS := [result]; else self.MAINS := self.MAINS + [result]; end;
    end;
    -- Sends every main object INITIALIZE(), in loading order: after loading.
    STARTPLUGINS() do self.TELL(INITIALIZE, void, false); end;
    -- Sends every main object TERMINATE(), in reverse order: at the end of the program.
    STOPPLUGINS() do self.TELL(TERMINATE, void, true); end;
    -- Sends the main objects that have it INITIALIZERUNTIME(stage): the stage's OFFSCREEN
    -- or ONSCREEN was made or replaced.
    INITIALIZERUNTIME(stage) do self.TELL(INITIALIZERUNTIME, stage, false); end;
    -- The same with TERMINATERUNTIME(stage): the stage gives its ports up.
    TERMINATERUNTIME(stage) do self.TELL(TERMINATERUNTIME, stage, true); end;
    -- Sends message (with stage unless it is NONE) to every main object that has it, last
    -- first when backwards.
    TELL(message, stage, backwards) use at; delta; last; main; do
        if self.MAINS <> void then
            if backwards then at := self.MAINS.Count(); delta := -1; last := 1;
            else at := 1; delta := 1; last := self.MAINS.Count(); end;
            from until at = last + delta loop
                main := self.MAINS.GetAt(at);
                if main has? message then
                    if stage is? NONE then main.(message)(); else main.(message)(stage); end;
                end;
                at := at + delta;
            end;
        end;
    end;
    -- The main entity of the qel source module at path.
    LOADQ(path) do result := KERNEL.LoadScript(path); end;
end;
