-- The table plug-in, authoring build: table data read from and written to table files,
-- and table columns drawn as styled text. Its classes are declared in the units beside
-- this file, which the build reads in the order of the natives' selectors (table, column).
-- A column element is a text element of the styled text plug-in, whose module it imports.
module is EditGridle
import KERNEL; EditVessa; EditScribl;
end;

-- The module's main object: the plug-in itself, which the host's plug-in list loads.
object EditGridle is ANY end;
