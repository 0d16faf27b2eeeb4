-- The plug-in object, the font menu of the property panels, the seeds new elements start
-- from, and the file opener.

class cTextPlugin is ANY; has
    INITIALIZE() external "oTextPluginInitialize";
    TERMINATE() external "oTextPluginTerminate";
end;

object oTextPlugin is cTextPlugin end;

-- The font menu: BUILDTEXTARRAY appends the name of every installed font family.
class cIOFontMenuBox is ANY; has
    -- ARRAY of STRINGs: the menu's items, in order.
    TEXTARRAY;
    BUILDTEXTARRAY() external "oIOFontMenuBoxBuildTextArray";
    -- Adds an item. The menu is a named object every machine shares: it changes only while
    -- the kernel is held.
    APPEND(text) use locked; do
        KERNEL.Lock();
        locked := true;
        if self.TEXTARRAY = void then self.TEXTARRAY := [text]; else self.TEXTARRAY := self.TEXTARRAY + [text]; end;
        KERNEL.Unlock();
    undo
        if locked = true then KERNEL.Unlock(); end;
    end;
end;

object oIOFontMenuBox is cIOFontMenuBox end;

-- Claims files that begin like an RTF or HTML document.
class cTextOpener is ANY; has
    VOTE(path) external "oTextOpenerVote";
end;

object oTextOpener is cTextOpener end;

-- A property panel and the seed its new elements copy.
class cIOPanel is ANY; has
    SEED;
end;

object oTextSeed is cText with CHARACTERSET: 0; end;
object oFieldSeed is cNoStyleField with CHARACTERSET: 0; FONTNAME: "Geneva"; end;
object oIOText is cIOPanel with SEED: oTextSeed; end;
object oIOField is cIOPanel with SEED: oFieldSeed; end;
object oNoStyleFieldSeed is cNoStyleField with
    CHARACTERSET: 0; FONTNAME: "Geneva"; BOLD: false; ITALIC: false; UNDERLINE: false;
    FONTRED: 0; FONTGREEN: 0; FONTBLUE: 0; FONTSIZE: 12; KERNING: 0; SPACING: 0;
    ALIGNMENT: $10; TOPMARGIN: 0; BOTTOMMARGIN: 0; LEFTMARGIN: 0; RIGHTMARGIN: 0;
end;
object oStyleSeed is cTextStyle with
    CHARACTERSET: 0; FONTNAME: "Geneva"; BOLD: false; ITALIC: false; UNDERLINE: false;
    FONTRED: 0; FONTGREEN: 0; FONTBLUE: 0; FONTSIZE: 12; KERNING: 0; SPACING: 0;
end;
