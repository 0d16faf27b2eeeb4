-- Font equivalences: a Mac name and the Windows name documents use for the same font,
-- registered in the plug-in's font registry.
class cFontEquivalent is ANY; has
    MACNAME;
    WINNAME;
    REGISTER() external "cFontEquivalentRegister";
end;
