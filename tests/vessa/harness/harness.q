-- What the harness's tests send besides the host's own classes.
object oTestHarness is ANY has
    -- Runs every test inside this live main machine.
    RUN() external "oTestHarnessRun";
    -- The main object of the plug-in module name.
    LOADPLUGIN(name) do result := KERNEL.LoadPlugin(name); end;
    -- The class className ("Module!cClass") of the script at file, which KERNEL.LoadScript
    -- loads once: a test's classes may refine a loaded plug-in's.
    LOADCLASS(file, className) do
        result := KERNEL.LoadScript(file);
        result := KERNEL.Fetch(className);
    end;
end;
