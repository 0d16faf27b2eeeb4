-- The service object: QuickTime started and stopped for the plug-in, the stage's two
-- drawing ports mirrored for QuickTime elements, offscreen graphics worlds made, deleted
-- and saved, and the list of controller elements that QuickTime callbacks reach by number.

-- The image formats of SAVEOFFSCREEN (any other value saves a JPEG file).
object OJPEGTYPE is 1;
object OPNGTYPE is 2;
object OGIFTYPE is 3;
object OBMPTYPE is 4;

class cQTStuff is ANY; has
    -- Enters QuickTime for the plug-in and notes its version.
    INITIALIZE() external "cQTStuffInitialize";
    -- Leaves QuickTime when INITIALIZE entered it.
    TERMINATE() external "cQTStuffTerminate";
    -- stage.QTOFFSCREEN := stage.OFFSCREEN; stage.QTONSCREEN := stage.ONSCREEN.
    MIRRORRUNTIME(stage) external "cQTStuffInitializeRuntime";
    -- The stage's OFFSCREEN or ONSCREEN was made or replaced: the ports are mirrored and
    -- every listed controller element follows them (TRANSFORMDATA). Answers ONSCREEN.
    INITIALIZERUNTIME(stage) use number; element; do
        result := self.MIRRORRUNTIME(stage);
        if gQTControllers <> void then
            from number := 1; while number <= gQTControllers.Count() loop
                element := gQTControllers.GetAt(number);
                if not (element is? NONE) then element.TRANSFORMDATA(); end;
                number := number + 1;
            end;
        end;
    end;
    -- stage.QTOFFSCREEN and stage.QTONSCREEN := NONE.
    TERMINATERUNTIME(stage) external "cQTStuffTerminateRuntime";
    -- POINTER: a new graphics world of that size, painted black.
    CREATEOFFSCREEN(width, height) external "cQTStuffCreateOffscreen";
    -- Disposes of a world CREATEOFFSCREEN made.
    DELETEOFFSCREEN(world) external "cQTStuffDeleteOffscreen";
    -- Writes the rectangle of the world to the file at path in the format (OPNGTYPE...).
    SAVEOFFSCREEN(world, path, format, left, top, width, height) external "cQTStuffSaveOffscreen";

    -- INTEGER: the number the element is listed under from now on. Numbers are not reused,
    -- so a number that outlives its element reaches no other element.
    PUTCONTROLLER(element) do
        if gQTControllers = void then gQTControllers := [element]; else gQTControllers := gQTControllers + [element]; end;
        result := gQTControllers.Count();
    end;
    -- Drops the element listed under number (a number that lists none is let be).
    REMOVECONTROLLER(number) do
        if self.LISTED(number) then gQTControllers.PutAt(void, number); end;
    end;
    -- Sends the element listed under number the message with the arguments that follow
    -- it; answers the element's answer (NONE when no element is listed there). Elements are
    -- tested with is?, which sends them nothing (not every element class has =).
    DISPATCHCONTROLLER(number, message, ...) use element; do
        if self.LISTED(number) then
            element := gQTControllers.GetAt(number);
            if not (element is? NONE) then result := element.(message)(...); end;
        end;
    end;
    -- Sends every listed element the message with the value.
    EACHCONTROLLER(message, value) use number; element; do
        if gQTControllers <> void then
            from number := 1; while number <= gQTControllers.Count() loop
                element := gQTControllers.GetAt(number);
                if not (element is? NONE) then element.(message)(value); end;
                number := number + 1;
            end;
        end;
    end;
    -- BOOLEAN: number is a position of the list.
    LISTED(number) do
        result := false;
        if (gQTControllers <> void) and (number is? INTEGER) then
            result := (number >= 1) and (number <= gQTControllers.Count());
        end;
    end;
end;
