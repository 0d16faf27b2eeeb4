-- The player's host module: the classes its natives and its program need. What the player
-- shares with the authoring program is declared in vessa/qel/, read into this module by
-- the build.
module is RunVessa
import KERNEL;
use
    gModifiers; -- the modifier keys (vessa/qel/modifiers.q)
    gCache; -- the URL cache, a cURLCache (vessa/qel/urls.q)
    gApplication; -- the application object, a cRunApplication (player/qel/application.q)
end;

program RunVessa(...) do
    gModifiers := oModifiers.Dub();
end;
