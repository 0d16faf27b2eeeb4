-- What the harness's tests send besides the host's own classes.
object oTestHarness is ANY has
    -- Runs every test inside this live main machine.
    RUN() external "oTestHarnessRun";
    -- The main object of the plug-in module name.
    LOADPLUGIN(name) do result := KERNEL.LoadPlugin(name); end;
end;
