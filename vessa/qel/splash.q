-- The splash window, shown at start-up and again as the About box.
object oSplash is ANY has
    -- Opens and draws the splash; it then stays up at least one second.
    OPENSPLASH() external "oSplashOpenSplash";
    -- Waits out the splash's minimum time, then closes it.
    CLOSESPLASH() external "oSplashCloseSplash";
    -- The About box: the splash until Return, Enter or Escape.
    DOSPLASH() external "oSplashDoSplash";
    -- BOOLEAN: whether the next opening prefers the custom picture (true at start).
    SETCUSTOM(flag) external "oSplashSetCustom";
end;
