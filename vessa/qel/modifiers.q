-- The modifier keys, the beep and the space bar.
--
-- oModifiers holds the modifier keys as of the last CHANGEKEYS that saw a change. The
-- global gModifiers holds the host's working copy of it (a copy, made by the main
-- program, because named objects may only be changed under the kernel's writer lock);
-- the key handlers send it CHANGEKEYS and qel code and plug-ins read its fields.

object oModifiers is ANY has
    COMMANDKEY;
    CONTROLKEY;
    OPTIONKEY;
    SHIFTKEY;
    -- Plays the system alert sound.
    BEEP() external "oModifiersBeep";
    -- BOOLEAN: true when the modifier keys changed and the four fields were written.
    CHANGEKEYS() external "oModifiersChangeKeys";
    -- BOOLEAN: that key is down now (the fields are left alone).
    TESTCOMMANDKEY() external "oModifiersTestCommandKey";
    TESTCONTROLKEY() external "oModifiersTestControlKey";
    TESTOPTIONKEY() external "oModifiersTestOptionKey";
    TESTSHIFTKEY() external "oModifiersTestShiftKey";
with
    COMMANDKEY: false;
    CONTROLKEY: false;
    OPTIONKEY: false;
    SHIFTKEY: false;
end;

-- The window list: the global gUIWindowList of the authoring program. Each host declares
-- cUIHostWindowList, its own part (the authoring program's windows, modal brackets and
-- cursors; nothing in the player).
class cUIWindowList is cUIHostWindowList; has
    -- BOOLEAN: the space bar is down now.
    TESTSPACEBAR() external "cUIWindowListTestSpaceBar";
end;
