-- The standard alerts. RUN shows the alert and, as each object says, returns or ends the
-- calling code silently once the user has answered.

object oUICautionAlert is ANY has
    -- Returns after OK; any other answer ends the caller silently.
    RUN(text) external "oUICautionAlertRun";
end;
object oUIErrorAlert is ANY has
    -- Returns.
    RUN(text) external "oUIErrorAlertRun";
end;
object oUINoteAlert is ANY has
    -- Returns; callbacks are blocked, not the windows, while it is up.
    RUN(text) external "oUINoteAlertRun";
end;
object oUIStopAlert is ANY has
    -- Always ends the caller silently.
    RUN(text) external "oUIStopAlertRun";
end;
-- The alerts that reject a typed value (string list 180, items 1 to 5): each ends the
-- caller silently.
object oUIValueNoNumberAlert is ANY has RUN() external "oUIValueNoNumberAlertRun"; end;
object oUIValueLessAlert is ANY has RUN() external "oUIValueLessAlertRun"; end;
object oUIValueMoreAlert is ANY has RUN() external "oUIValueMoreAlertRun"; end;
object oUIValueShorterAlert is ANY has RUN() external "oUIValueShorterAlertRun"; end;
object oUIValueLongerAlert is ANY has RUN() external "oUIValueLongerAlertRun"; end;
object oUIRestoreLabelsAlert is ANY has
    -- Returns after OK; Cancel ends the caller silently.
    RUN() external "oUIRestoreLabelsAlertRun";
end;

-- A plug-in's About box: alert 204 showing LABEL and TEXT (STRINGs).
class cUIAboutPluginDialog is ANY; has
    LABEL;
    TEXT;
    RUNCUSTOM() external "cUIAboutPluginDialogRunCustom";
end;
