-- The effect picker (authoring build): QuickTime's effects of MINIMUM to MAXIMUM sources
-- offered in its standard dialog.
class cQTEffectPicker is ANY; has
    MINIMUM;
    MAXIMUM;
    -- HANDLE: QuickTime's effects list.
    LIST;
    INITIALIZE() external "cQTEffectPickerInitialize";
    TERMINATE() external "cQTEffectPickerTerminate";
    RUN(description) external "cQTEffectPickerRun";
    GETTEXT(description) external "cQTEffectPickerGetText";
end;
