-- The module object: the engine is started by the first element that opens a channel and
-- shut down here when the plug-in is unloaded.
object oSoundModule is ANY has
    -- Does nothing: the engine starts on first use.
    Initialize() external "oSoundModule_Initialize";
    -- Shuts the engine down when this plug-in started it.
    Terminate() external "oSoundModule_Terminate";
end;
