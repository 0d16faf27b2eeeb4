-- The authoring program's host module: the classes its natives and its program need. What
-- it shares with the player is declared in vessa/qel/, its own classes in editor/qel/, both
-- read into this module by the build. Its main program is the run of cEditProgram.
module is EditVessa
import KERNEL;
use
    gModifiers; -- the modifier keys (vessa/qel/modifiers.q)
    gCache; -- the URL cache, a cURLCache (vessa/qel/urls.q)
    gUIWindowList; -- the window list, a cUIWindowList (editor/qel/windows.q)
    gUIMediaPalette; -- the media palette, a cUIMediaPalette (editor/qel/windows.q)
    gApplication; -- the application object, a cUIApplication (editor/qel/application.q)
    gUIMenuBar; -- the menu bar object, a copy of oEditMenuBar (editor/qel/menus.q)
end;

program EditVessa(...) do
    (new cEditProgram).RUN();
end;
