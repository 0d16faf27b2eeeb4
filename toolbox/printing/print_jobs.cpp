// Printing Manager sessions: the current printer, the two dialogs, documents and pages.
#include "printing/print_state.h"

#include <toolbox/quickdraw.h>

#include <cstdlib>

using namespace toolbox::printing;

// Carries a print session through its documents and pages, with the session object holding the
// open document, the current page and a sticky error. A caller begins a document, then begins,
// draws and ends each page, and ends the document; a step out of that order returns kPMOutOfScope.
// Pages are drawn into an offscreen world that is handed to the page output when the page ends.
// The dialogs draw nothing here: their answers come from the active script's queues.
OSStatus PMCreateSession(PMPrintSession* session) {
    if (OSStatus status = EnterCall("PMCreateSession")) return status;
    if (session == nullptr) return kPMInvalidParameter;
    *session = NewObject(Kind::Session);
    (*session)->printer = NewObject(Kind::Printer);
    return noErr;
}

// Reading the error does not clear it; it stays until PMSessionSetError or a scripted cancel
// replaces it.
OSStatus PMSessionError(PMPrintSession session) {
    if (OSStatus status = EnterCall("PMSessionError")) return status;
    if (!IsLive(session, Kind::Session)) return kPMInvalidParameter;
    return session->error;
}

OSStatus PMSessionSetError(PMPrintSession session, OSStatus error) {
    if (OSStatus status = EnterCall("PMSessionSetError")) return status;
    if (!IsLive(session, Kind::Session)) return kPMInvalidParameter;
    session->error = error;
    return noErr;
}

OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer) {
    if (OSStatus status = EnterCall("PMSessionGetCurrentPrinter")) return status;
    if (!IsLive(session, Kind::Session) || printer == nullptr) return kPMInvalidParameter;
    *printer = session->printer;
    return noErr;
}

OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted) {
    if (OSStatus status = EnterCall("PMSessionPageSetupDialog")) return status;
    if (!IsLive(session, Kind::Session) || !IsLive(format, Kind::PageFormat) || accepted == nullptr)
        return kPMInvalidParameter;
    // Each call uses up one queued answer; without a script, or once the queue is empty, the
    // default-constructed answer applies.
    PageSetupAnswer answer;
    if (ScriptedPrinter::Script* script = ActiveScript(); script && !script->pageSetups.empty()) {
        answer = script->pageSetups.front();
        script->pageSetups.pop_front();
    }
    *accepted = answer.accept;
    // An accepted answer without a positive width and height keeps the format's current paper
    // size.
    if (answer.accept && answer.width > 0 && answer.height > 0) {
        format->paperWidth = answer.width;
        format->paperHeight = answer.height;
    }
    return noErr;
}

OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted) {
    if (OSStatus status = EnterCall("PMSessionPrintDialog")) return status;
    if (!IsLive(session, Kind::Session) || !IsLive(settings, Kind::PrintSettings) ||
        !IsLive(format, Kind::PageFormat) || accepted == nullptr)
        return kPMInvalidParameter;
    PrintAnswer answer;
    if (ScriptedPrinter::Script* script = ActiveScript(); script && !script->prints.empty()) {
        answer = script->prints.front();
        script->prints.pop_front();
    }
    *accepted = answer.accept;
    // A declined dialog leaves the page range in the settings as it was.
    if (answer.accept) {
        settings->firstPage = answer.first;
        settings->lastPage = answer.last;
    }
    return noErr;
}

OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format) {
    if (OSStatus status = EnterCall("PMSessionBeginDocument")) return status;
    if (!IsLive(session, Kind::Session) || !IsLive(settings, Kind::PrintSettings) ||
        !IsLive(format, Kind::PageFormat))
        return kPMInvalidParameter;
    if (session->documentOpen) return kPMOutOfScope;
    std::unique_ptr<PageOutput> output;
    // A PDF path takes precedence over a PNG prefix. With neither, the output stays null and pages
    // are counted but not written. PNG numbers continue from the script's running count: after 3
    // printed pages the next document starts at 4.
    if (ScriptedPrinter::Script* script = ActiveScript()) {
        if (!script->pdfPath.empty())
            output = NewPDFOutput(script->pdfPath);
        else if (!script->pngPrefix.empty())
            output = NewPNGOutput(script->pngPrefix, script->pagesPrinted + 1);
    } else {
        const char* path = std::getenv("OSTREL_PRINT_PDF");
        // Returning before the session is changed leaves no document open.
        if (path == nullptr || *path == '\0') return kPMNoDefaultPrinter;
        output = NewPDFOutput(path);
    }
    session->output = std::move(output);
    session->documentOpen = true;
    // PMSessionBeginPage increments this first, so pages count from 1 within each document.
    session->pageNumber = 0;
    return noErr;
}

OSStatus PMSessionEndDocument(PMPrintSession session) {
    if (OSStatus status = EnterCall("PMSessionEndDocument")) return status;
    if (!IsLive(session, Kind::Session)) return kPMInvalidParameter;
    if (!session->documentOpen) return kPMOutOfScope;
    // A page still open must be ended while the output exists, so that its pixels are added before
    // Finish.
    if (session->page) PMSessionEndPage(session);
    session->documentOpen = false;
    // Taking the output out of the session destroys it on return, whatever Finish reports. A null
    // output counts as success.
    std::unique_ptr<PageOutput> output = std::move(session->output);
    return output && !output->Finish() ? OSStatus{kPMGeneralError} : OSStatus{noErr};
}

// Only a null frame is accepted, so the page always covers the whole paper.
OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect* frame) {
    if (OSStatus status = EnterCall("PMSessionBeginPage")) return status;
    if (!IsLive(session, Kind::Session) || !IsLive(format, Kind::PageFormat) || frame != nullptr)
        return kPMInvalidParameter;
    if (!session->documentOpen || session->page) return kPMOutOfScope;
    // One pixel stands for one point, and the cast drops any fraction: a width of 595.28 would
    // give 595 pixels. The uncut size is kept in the session for the output.
    const Rect bounds{0, 0, static_cast<SInt16>(format->paperHeight),
                      static_cast<SInt16>(format->paperWidth)};
    if (OSErr error = NewGWorld(&session->page, 32, &bounds, nullptr, nullptr, 0); error != noErr) {
        // A null page is what marks that no page is open, so a failed start can be tried again and
        // the page number does not advance.
        session->page = nullptr;
        return error;
    }
    session->pageWidth = format->paperWidth;
    session->pageHeight = format->paperHeight;
    ++session->pageNumber;
    return noErr;
}

OSStatus PMSessionEndPage(PMPrintSession session) {
    if (OSStatus status = EnterCall("PMSessionEndPage")) return status;
    if (!IsLive(session, Kind::Session)) return kPMInvalidParameter;
    if (!session->page) return kPMOutOfScope;
    // The output reads the world's pixels, so this has to happen before the world is disposed.
    // Without an output the page counts as written.
    bool written =
        !session->output || session->output->AddPage(session->page, session->pageWidth, session->pageHeight);
    // When the page's world is still the current port, no port is current afterwards.
    DisposeGWorld(session->page);
    session->page = nullptr;
    if (ScriptedPrinter::Script* script = ActiveScript()) {
        ++script->pagesPrinted;
        // With cancelPage at 2, ending the document's second page sets the session error to
        // kPMCancel. This call still returns the write result, so the caller learns of the cancel
        // through PMSessionError.
        if (script->cancelPage && *script->cancelPage == UInt32(session->pageNumber))
            session->error = kPMCancel;
    }
    return written ? OSStatus{noErr} : OSStatus{kPMGeneralError};
}

// The context is the open page's world itself, still owned by the session; it must not be used
// after PMSessionEndPage disposes it.
OSStatus PMSessionGetGraphicsContext(PMPrintSession session, const char* kind, void** context) {
    if (OSStatus status = EnterCall("PMSessionGetGraphicsContext")) return status;
    if (!IsLive(session, Kind::Session) || kind != nullptr || context == nullptr) return kPMInvalidParameter;
    if (!session->page) return kPMOutOfScope;
    *context = session->page;
    return noErr;
}
