-- The environment getters with natives: platform, connection speed, the return character
-- and the local date and time, each read afresh by GETVALUE; and the random seed setter.

object oConnectionSpeedEnvironmentGetter is ANY has
    -- INTEGER: QuickTime's connection-speed preference (0 unreadable, 2800 unset).
    GETVALUE() external "oConnectionSpeedEnvironmentGetterGetValue";
end;
object oMacintoshEnvironmentGetter is ANY has
    GETVALUE() external "oMacintoshEnvironmentGetterGetValue";
end;
object oMacintoshClassicEnvironmentGetter is ANY has
    GETVALUE() external "oMacintoshClassicEnvironmentGetterGetValue";
end;
object oMacintoshOSXEnvironmentGetter is ANY has
    GETVALUE() external "oMacintoshOSXEnvironmentGetterGetValue";
end;
object oWindowsEnvironmentGetter is ANY has
    GETVALUE() external "oWindowsEnvironmentGetterGetValue";
end;
object oReturnEnvironmentGetter is ANY has
    -- STRING: one carriage return.
    GETVALUE() external "oReturnEnvironmentGetterGetValue";
end;
object oYearEnvironmentGetter is ANY has
    GETVALUE() external "oYearEnvironmentGetterGetValue";
end;
object oMonthEnvironmentGetter is ANY has
    GETVALUE() external "oMonthEnvironmentGetterGetValue";
end;
object oDayEnvironmentGetter is ANY has
    GETVALUE() external "oDayEnvironmentGetterGetValue";
end;
object oDayOfWeekEnvironmentGetter is ANY has
    -- INTEGER 1 (Sunday) to 7 (Saturday).
    GETVALUE() external "oDayOfWeekEnvironmentGetterGetValue";
end;
object oHourEnvironmentGetter is ANY has
    GETVALUE() external "oHourEnvironmentGetterGetValue";
end;
object oMinuteEnvironmentGetter is ANY has
    GETVALUE() external "oMinuteEnvironmentGetterGetValue";
end;
object oSecondEnvironmentGetter is ANY has
    GETVALUE() external "oSecondEnvironmentGetterGetValue";
end;

object oRandomSeedEnvironmentSetter is ANY has
    -- Seeds the process's pseudo-random generator with the INTEGER seed.
    SETVALUETYPE(seed) external "oRandomSeedEnvironmentSetterSetValueType";
end;
