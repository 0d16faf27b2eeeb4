-- The player's host module: the classes its natives and its program need. What the player
-- shares with the authoring program is declared in vessa/qel/, read into this module by
-- the build; the player's own classes are in player/qel/.
module is RunVessa
import KERNEL;
use
    gModifiers; -- the modifier keys (vessa/qel/modifiers.q)
    gCache; -- the URL cache, a cURLCache (vessa/qel/urls.q)
    gApplication; -- the application object, a cRunApplication (player/qel/application.q)
end;

-- The player's run: handlers and menus, the splash, the plug-ins (loaded, then started),
-- the window, the project, then the event loop until the user quits; at the end the
-- document closes, the stage gives its ports back and the plug-ins stop. A run that fails
-- (a project that does not load) still gives back the window, what its layout made for the
-- stage, and the plug-ins.
program RunVessa(...) use playerWindow; loaded; windowMade; do
    gModifiers := oModifiers.Dub();
    gApplication := new cRunApplication;
    gApplication.INITIALIZEDATA();
    oSplash.OPENSPLASH();
    loaded := new cPluginList;
    loaded.LOADALL(gApplication.GETPATH(), "Run");
    loaded.STARTPLUGINS();
    gApplication.PLUGINS := loaded;
    playerWindow := new cRunWindow;
    playerWindow.RUNTIME := new cRunRuntime;
    gApplication.WINDOW := playerWindow;
    windowMade := false;
    playerWindow.INITIALIZEDATA(false);
    windowMade := true;
    playerWindow.DISPLAYFLAG := -1;
    playerWindow.CHANGEDISPLAY(-1, void, void);
    gApplication.LOCATEPROJECT(gApplication.GETPATH());
    oSplash.CLOSESPLASH();
    gApplication.RUN();
    playerWindow.CLOSEPROJECT();
    gApplication.TERMINATEDATA();
    windowMade := false;
    playerWindow.TERMINATEDATA();
    loaded.TERMINATERUNTIME(playerWindow.RUNTIME);
    playerWindow.RUNTIME.RELEASESTAGE();
    loaded.STOPPLUGINS();
undo
    if windowMade = true then playerWindow.TERMINATEDATA(); end;
    if not (playerWindow is? NONE) then playerWindow.RUNTIME.RELEASESTAGE(); end;
    if not (loaded is? NONE) then loaded.STOPPLUGINS(); end;
end;
