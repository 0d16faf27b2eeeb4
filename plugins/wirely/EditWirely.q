-- The internet plug-in, authoring build: downloads, posts and uploads of URLs on worker
-- machines, reported to their request objects; the network's reachability and pings.
-- Its classes are declared in internet.q, which the build reads after this file.
module is EditWirely
import KERNEL; EditVessa;
end;

-- The module's main object: the plug-in object, to which the host forwards its runtime's
-- start and end.
object EditWirely is oInternetPlugin;
