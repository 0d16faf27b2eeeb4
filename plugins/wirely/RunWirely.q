-- The internet plug-in, playback build: the same classes and natives as the authoring
-- build. Its classes are declared in internet.q, which the build reads after this file.
module is RunWirely
import KERNEL; RunVessa;
end;

-- The module's main object: the plug-in object, to which the host forwards its runtime's
-- start and end.
object RunWirely is oInternetPlugin;
