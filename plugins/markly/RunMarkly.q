-- The XML plug-in, playback build: the same classes and natives as the authoring build.
module is RunMarkly
import KERNEL; RunVessa;
end;

-- The module's main object: the plug-in itself, which the host's plug-in list loads.
object RunMarkly is ANY end;
