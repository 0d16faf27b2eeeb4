-- The authoring program's host module: the classes its natives and its program need. What
-- it shares with the player is declared in vessa/qel/, read into this module by the build.
module is EditVessa
import KERNEL;
use
    gModifiers; -- the modifier keys (vessa/qel/modifiers.q)
    gCache; -- the URL cache, a cURLCache (vessa/qel/urls.q)
    gUIWindowList; -- the window list (its modal-window count brackets plug-ins' alerts)
    gApplication; -- the application object (NONE while the program has none)
end;

program EditVessa(...) do
    gModifiers := oModifiers.Dub();
end;
