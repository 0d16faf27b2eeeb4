-- The table plug-in, playback build: the same classes and natives as the authoring build.
-- The styled text plug-in's module it imports is carried in the player's modules folder;
-- it needs no host module of its own.
module is RunGridle
import KERNEL; RunVessa; EditScribl;
end;

-- The module's main object: the plug-in itself, which the host's plug-in list loads.
object RunGridle is ANY end;
