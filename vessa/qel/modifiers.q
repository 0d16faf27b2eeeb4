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

class cUIWindowList has
    -- BOOLEAN: the space bar is down now.
    TESTSPACEBAR() external "cUIWindowListTestSpaceBar";
    -- Around a modal window (alerts, dialogs) and around code that must keep callbacks
    -- quiet. No effect yet: the window list's nesting counts come with its windows.
    BEFOREOPENINGMODALWINDOW() do end;
    AFTERCLOSINGMODALWINDOW() do end;
    BEFOREBLOCKINGCALLBACKS() do end;
    AFTERBLOCKINGCALLBACKS() do end;
    -- Sends message with its arguments to the window of that reference number, and polls
    -- the cursor: nothing yet, there are no windows.
    DISPATCHWINDOW(reference, message, ...) do end;
    POLLCURSOR() do end;
end;
