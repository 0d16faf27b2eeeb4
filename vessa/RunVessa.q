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

-- The player's run: handlers and menus, the splash, the plug-ins, the window, the project,
-- then the event loop until the user quits.
program RunVessa(...) use playerWindow; do
    gModifiers := oModifiers.Dub();
    gApplication := new cRunApplication;
    gApplication.INITIALIZEDATA();
    oSplash.OPENSPLASH();
    (new cPluginList).LOADALL(gApplication.GETPATH(), "Run");
    playerWindow := new cRunWindow;
    playerWindow.RUNTIME := new cRunRuntime;
    gApplication.WINDOW := playerWindow;
    playerWindow.INITIALIZEDATA(false);
    playerWindow.DISPLAYFLAG := -1;
    playerWindow.CHANGEDISPLAY(-1, void, void);
    gApplication.LOCATEPROJECT(gApplication.GETPATH());
    oSplash.CLOSESPLASH();
    gApplication.RUN();
    gApplication.TERMINATEDATA();
    playerWindow.TERMINATEDATA();
    playerWindow.RUNTIME.RELEASESTAGE();
end;
