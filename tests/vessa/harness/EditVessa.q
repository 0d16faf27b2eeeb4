-- The authoring-side test harness's host module: the authoring program's declarations (read
-- into this module by the build) with a main program that runs the tests under
-- tests/vessa/edit/ and tests/plugins/<name>/edit/. It is named EditVessa so that authoring plug-ins importing the authoring
-- program's module load here too.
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
    gModifiers := oModifiers.Dub();
    oTestHarness.RUN();
end;
