-- The styled text plug-in, delivered as an authoring build only. Its classes and objects
-- are declared in the units beside this file, which the build reads in the order of the
-- natives' selectors (buffers, field, importers, fonts, text, plug-in).
module is EditScribl
import KERNEL;
end;

-- The module's main object is the plug-in object the host's plug-in list starts and stops.
object EditScribl is oTextPlugin;
