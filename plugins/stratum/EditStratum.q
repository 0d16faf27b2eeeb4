-- The layered image plug-in, authoring build. Its classes are declared in the units beside
-- this file (layers.q, then host_names_authoring.q); both builds hold the same natives.
module is EditStratum
import KERNEL; EditVessa;
end;

-- The module's main object is the options object the loading natives read.
object EditStratum is OIMAGELAYEROPTIONS;
