-- The plug-in list: the host's plug-ins are the bundles and ".qm" module files in the
-- folder "modules" beside the application.

class cPluginList is ANY; has
    -- Scans "modules" in the folder of the application path: LOADQEL for every bundle
    -- whose name begins with prefix, then LOADQ for every ".qm" file, subfolders included.
    LOADALL(application, prefix) external "cPluginListLoadAll";
    -- Nothing: a pause point for a long scan.
    YIELD() external "cPluginListYield";
    -- The main object of the plug-in bundle at path.
    LOADQEL(path) do result := KERNEL.LoadPlugin(path); end;
    -- The main entity of the qel source module at path.
    LOADQ(path) do result := KERNEL.LoadScript(path); end;
end;
