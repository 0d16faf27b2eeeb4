-- The QuickTime media plug-in, authoring build. Its classes and objects are declared in
-- the units beside this file, which the build reads in the order the natives' selectors
-- follow; the authoring build adds the units of the authoring-only natives (component
-- registration, the openers, the effect picker and the archiver) in their places.
-- gQTControllers holds the controller list of the service object gQTStuff.
module is EditFilmix
import KERNEL; EditVessa;
use gQTControllers;
end;

-- The module's main object is the service object.
object EditFilmix is gQTStuff;
