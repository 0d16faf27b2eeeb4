-- Recording objects for the printing tests: what they are sent goes into LOG, a STRING of
-- entries each ended by ";".
class cTestRecorder has
    LOG;
    NOTE(text) do
        if self.LOG = void then self.LOG := ""; end;
        self.LOG := self.LOG + text + ";";
    end;
end;

-- A print notifier and printable. SETUPPRINT answers PAGES; PRINT of page FAILPAGE raises
-- FAILCODE; every PRINT hands the page on to ELEMENT's PRINT unless ELEMENT is NONE.
class cTestPrintable is cTestRecorder; has
    PAGES;
    FAILPAGE;
    FAILCODE;
    ELEMENT;
    -- The POINTER CLEANUPPRINT was sent.
    CLEANUPRECORD;
    BEFOREOPENINGMODALWINDOW() do self.NOTE("before"); end;
    AFTERCLOSINGMODALWINDOW() do self.NOTE("after"); end;
    SETUPPRINT(left, top, width, height, context) do
        self.NOTE("SETUPPRINT " + left.ToString() + " " + top.ToString() + " " + width.ToString() + " "
            + height.ToString());
        result := self.PAGES;
    end;
    PRINT(page, left, top, width, height, context) do
        self.NOTE("PRINT " + page.ToString() + " " + left.ToString() + " " + top.ToString() + " "
            + width.ToString() + " " + height.ToString());
        if page = self.FAILPAGE then KERNEL.Signal(self.FAILCODE); end;
        if self.ELEMENT is? cElement then self.ELEMENT.PRINT(page, left, top, width, height, context); end;
    end;
    CLEANUPPRINT(record) do
        self.CLEANUPRECORD := record;
        self.NOTE("CLEANUPPRINT");
    end;
end;

-- A stage for printing elements: GETOFFSCREEN answers OFFSCREEN.
class cTestStage is cTestRecorder; has
    OFFSCREEN;
    PRINTSETUP(element) do self.NOTE("PRINTSETUP"); end;
    PRINTCLEANUP(element) do self.NOTE("PRINTCLEANUP"); end;
    GETOFFSCREEN() do self.NOTE("GETOFFSCREEN"); result := self.OFFSCREEN; end;
end;
