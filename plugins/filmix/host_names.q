-- The host's names the natives reach by their Q_ constants: a module has a constant only
-- for a name its source mentions, and this object mentions them.
object oQTHostNames is ANY has
    -- ARRAY: the stage's, the element's and the opener list's messages.
    NAMES() do
        result := [OFFSCREEN, ONSCREEN, QTOFFSCREEN, QTONSCREEN, GETQTOFFSCREEN, GETQTONSCREEN,
                   RUNTIME, CLIPREGION, MASKREGION, RED, GREEN, BLUE, GETMODE, REGISTER];
    end;
    -- ARRAY: what the controller element's natives read and send: the element's fields and
    -- messages, its class, the region's DATA, and the file scheme and URL tool.
    CONTROLLERNAMES() do
        result := [cElement, WIDTH, HEIGHT, REGION, DATA, GETRUNTIMEX, GETRUNTIMEY, ISSHOWNELEMENT,
                   ISCLIPPING, GETLAYOUTCLIPREGION, INVALIDATEDATA, VALIDATEDATA, RATE, TIMESCALE,
                   oFileScheme, ACCEPT, oURLTool, URLTOPATH];
    end;
end;
