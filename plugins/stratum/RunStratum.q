-- The layered image plug-in, playback build. Its classes are declared in the units beside
-- this file (layers.q, then host_names_playback.q); both builds hold the same natives.
module is RunStratum
import KERNEL; RunVessa;
end;

-- The module's main object is the options object the loading natives read.
object RunStratum is OIMAGELAYEROPTIONS;
