-- Printing: the page set-up and print dialogs and the page loop. What is printed is up to
-- the printable handed to PRINT:
--   SETUPPRINT(left, top, width, height, NONE) answers the number of pages (INTEGER);
--   PRINT(page, left, top, width, height, context) draws one page into the current port
--     (context: a POINTER to the page's port);
--   CLEANUPPRINT(record) is sent when printing ends in an error.
-- The notifier gets BEFOREOPENINGMODALWINDOW before a dialog opens and
-- AFTERCLOSINGMODALWINDOW when it (and for PRINT the whole job) is over.
class cPrinter has
    -- POINTER: the printer record (its Printing Manager references), or NONE before
    -- INITIALIZE and after TERMINATE.
    DATA;
    INITIALIZE() external "oPrinterInitialize";
    -- The page set-up dialog; an accepted page format is used by the next PRINT.
    PAGESETUP(notifier) external "oPrinterPageSetup";
    -- The print dialog, then the printable's pages.
    PRINT(notifier, printable) external "oPrinterPrint";
    TERMINATE() external "oPrinterTerminate";
    VALIDATE() external "oPrinterValidate";
end;

object oPrinter is cPrinter end;

-- The protocols of the notifier and the printable (the callers' own classes answer them).
class cPrintNotifier has
    BEFOREOPENINGMODALWINDOW() do end;
    AFTERCLOSINGMODALWINDOW() do end;
end;

class cPrintable has
    -- INTEGER: the number of pages for the printable area (left, top, width, height).
    SETUPPRINT(left, top, width, height, context) do result := 1; end;
    PRINT(page, left, top, width, height, context) do end;
    CLEANUPPRINT(record) do end;
end;
