-- The QuickTime media plug-in, playback build: the units of the authoring build less
-- those of the authoring-only natives. gQTControllers holds the controller list of the
-- service object gQTStuff.
module is RunFilmix
import KERNEL; RunVessa;
use gQTControllers;
end;

-- The module's main object is the service object.
object RunFilmix is gQTStuff;
