-- The utility plug-in, delivered as an authoring build only: files and search, strings
-- and numbers, a block cipher, alerts, the clock, colours, and (later) file dialogs and
-- drag and drop. Its classes are declared in the units beside this file, which the build
-- reads in the order of the natives' selectors: desktop, cipher, drop, files,
-- file_dialogs, strings.
module is EditMerrow
import KERNEL; EditVessa;
end;

-- The module's main object: the plug-in itself, which the host's plug-in list loads.
object EditMerrow is ANY end;
