-- The XML plug-in, authoring build: XML files and URL buffers parsed event by event into
-- messages of a handler object, and text escaped for XML. Its classes are declared in
-- xml.q, which the build reads after this file.
module is EditMarkly
import KERNEL; EditVessa;
end;

-- The module's main object: the plug-in itself, which the host's plug-in list loads.
object EditMarkly is ANY end;
