-- The authoring program's run, as its main program starts it: the globals, the "Edit"
-- plug-ins, the support objects, the menu bar, the application's handlers, the splash
-- closed, the event loop until the user quits, and the ends in reverse order.
class cEditProgram is ANY; has
    -- The objects of the globals (tests refine these).
    NEWAPPLICATION() do result := new cUIApplication; end;
    NEWWINDOWLIST() do result := new cUIWindowList; end;
    NEWMENUBAR() do result := oEditMenuBar.Dub(); end;
    NEWMEDIAPALETTE() do result := new cUIMediaPalette; end;
    -- ARRAY of the support objects: INITIALIZE after the plug-ins load, TERMINATE at the
    -- end, last first. The windows', file windows' and views' come first.
    SUPPORTOBJECTS() do result := [oUIWindowSupport, oUIFileWindowSupport, oUIViewSupport]; end;
    RUN() use loaded; support; at; started; do
        gModifiers := oModifiers.Dub();
        gApplication := self.NEWAPPLICATION();
        gUIWindowList := self.NEWWINDOWLIST();
        gUIMenuBar := self.NEWMENUBAR();
        gUIMediaPalette := self.NEWMEDIAPALETTE();
        loaded := new cPluginList;
        gApplication.PLUGINS := loaded;
        loaded.LOADALL(oUIApplication.GETPATH(), "Edit");
        support := self.SUPPORTOBJECTS();
        started := 0;
        from at := 1; while at <= support.Count() loop
            support.GetAt(at).INITIALIZE();
            started := at;
        step at := at + 1;
        end;
        gUIMenuBar.INITIALIZE();
        gApplication.INITIALIZEDATA();
        oSplash.CLOSESPLASH();
        gApplication.RUN();
        gApplication.TERMINATEDATA();
        gUIMenuBar.TERMINATE();
        from at := started; while at >= 1 loop
            support.GetAt(at).TERMINATE();
        step at := at - 1;
        end;
    end;
end;
