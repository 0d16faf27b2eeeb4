-- The sound element plug-in, playback build. Its classes and objects are declared in the
-- units beside this file, which the build reads in the order of the natives' selectors.
module is RunChime
import KERNEL; RunVessa;
end;

-- The module's main object starts and stops the sound engine for the plug-in.
object RunChime is oSoundModule;
