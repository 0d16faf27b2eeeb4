// The printer's data record: the Printing Manager references a cPrinter holds between
// its natives (its DATA field is a POINTER to it, of kind kPrinterRecordKind).
#pragma once

#include <toolbox/printing.h>

namespace vessa::printing {

struct PrinterData {
    PMPrintSession session = nullptr;        // of the last page set-up or print
    PMPrintSettings printSettings = nullptr; // of the print dialog
    PMPageFormat pageFormat = nullptr;       // kept from an accepted page set-up to the next print
    PMPrinter printer = nullptr;             // the session's printer, retained
};

// Releases every reference the record holds, in the order page format, print settings,
// printer, session, and sets each to null.
void dropReferences(PrinterData& data);
// Releases the page format, the printer and the session (a cancelled page set-up).
void dropSetUp(PrinterData& data);

} // namespace vessa::printing
