-- The sound element plug-in, authoring build: the playback build's units and, after them,
-- the sound opener, whose natives come last.
module is EditChime
import KERNEL; EditVessa;
end;

-- The module's main object starts and stops the sound engine for the plug-in.
object EditChime is oSoundModule;
