// Printing Manager: print sessions, page formats, print settings and printers, and the
// pages of a print job, which become PDF pages (through cairo) or PNG files.
//
// Every object is reference-counted: a Create call answers it with one reference,
// PMRetain adds one, PMRelease drops one and frees the object at zero. A session holds
// its current printer; PMSessionGetCurrentPrinter answers it without a reference of the
// caller's own (retain it to keep it past the session). Objects the Printing Manager
// did not make (or already freed) are refused with kPMInvalidParameter.
//
// The paper is Letter, 612 × 792 points, unless a page set-up dialog chose another; the
// adjusted page rectangle is the whole paper (0, 0, 792, 612), so a caller that keeps a
// one-inch margin prints into (72, 72), 468 × 648. A page's graphics context is a 32-bit
// graphics world of the paper's size, one pixel per point, white when the page begins;
// PMSessionEndPage adds it to the output.
//
// Where the dialogs' answers and the output come from:
// - while a ScriptedPrinter lives (tests, headless runs), from its script: the dialogs
//   accept or cancel as told, the print dialog's range is the script's (all pages:
//   first 1, last kPMPrintAllPages), a cancel at page k sets the session's error to
//   kPMCancel when page k ends, statuses can be injected into any call, and every call
//   is recorded;
// - otherwise (live): there is no dialog UI, both dialogs accept unchanged, and the job
//   is written as a PDF file named by the environment variable OSTREL_PRINT_PDF; when
//   it is not set, PMSessionBeginDocument answers kPMNoDefaultPrinter. Nothing is
//   launched and no printer is spoken to.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct PMPrintObject;
using PMObject = PMPrintObject*;
using PMPrintSession = PMPrintObject*;
using PMPageFormat = PMPrintObject*;
using PMPrintSettings = PMPrintObject*;
using PMPrinter = PMPrintObject*;

// A rectangle in points, as doubles.
struct PMRect {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// Statuses of the Printing Manager.
enum : OSStatus {
    kPMNoError = 0,
    kPMCancel = 128,               // the user cancelled the job
    kPMGeneralError = -30870,      // the output could not be written
    kPMOutOfScope = -30871,        // a call out of order (a page outside a document...)
    kPMNoDefaultPrinter = -30872,  // no output has been named
    kPMInvalidParameter = -30875,  // a null or unknown object, or a null result pointer
    kPMInvalidPageFormat = -30876, // a page format the session cannot use
};

// A page range's last page meaning "to the end".
inline constexpr UInt32 kPMPrintAllPages = 0xFFFFFFFFu;
// The Letter paper, in points.
inline constexpr double kPMLetterWidth = 612, kPMLetterHeight = 792;

TOOLBOX_API OSStatus PMRetain(PMObject object);
TOOLBOX_API OSStatus PMRelease(PMObject object);

TOOLBOX_API OSStatus PMCreateSession(PMPrintSession* session);
// The session's error: noErr until set, or kPMCancel after a cancelled page.
TOOLBOX_API OSStatus PMSessionError(PMPrintSession session);
TOOLBOX_API OSStatus PMSessionSetError(PMPrintSession session, OSStatus error);
TOOLBOX_API OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer);

TOOLBOX_API OSStatus PMCreatePageFormat(PMPageFormat* format);
// Resets the format to the session's default paper.
TOOLBOX_API OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format);
// Checks the format against the session's printer; *changed tells whether it had to be adjusted.
TOOLBOX_API OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format,
                                                 Boolean* changed);
TOOLBOX_API OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* rect);

TOOLBOX_API OSStatus PMCreatePrintSettings(PMPrintSettings* settings);
TOOLBOX_API OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings);
TOOLBOX_API OSStatus PMSessionValidatePrintSettings(PMPrintSession session, PMPrintSettings settings,
                                                    Boolean* changed);
TOOLBOX_API OSStatus PMSetFirstPage(PMPrintSettings settings, UInt32 first, Boolean lock);
TOOLBOX_API OSStatus PMSetLastPage(PMPrintSettings settings, UInt32 last, Boolean lock);
TOOLBOX_API OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* first);
TOOLBOX_API OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* last);

// The dialogs: *accepted is true when the user accepted. An accepted page set-up may
// change the format's paper; an accepted print dialog sets the settings' page range.
TOOLBOX_API OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted);
TOOLBOX_API OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings,
                                          PMPageFormat format, Boolean* accepted);

TOOLBOX_API OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings,
                                            PMPageFormat format);
// Ends the document and finishes its output file.
TOOLBOX_API OSStatus PMSessionEndDocument(PMPrintSession session);
// Begins a page of the format's paper; frame must be null (the whole paper).
TOOLBOX_API OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect* frame);
TOOLBOX_API OSStatus PMSessionEndPage(PMPrintSession session);
// The open page's graphics world; kind must be null (the default, a QuickDraw port).
TOOLBOX_API OSStatus PMSessionGetGraphicsContext(PMPrintSession session, const char* kind, void** context);

namespace toolbox::printing {

// Objects of the Printing Manager alive now (for leak checks).
TOOLBOX_API int LiveObjectCount();

// The scripted printer: while one lives, the dialogs, the errors and the output follow
// its script and every call is recorded. One at a time.
class TOOLBOX_API ScriptedPrinter {
  public:
    ScriptedPrinter();
    ~ScriptedPrinter();
    ScriptedPrinter(const ScriptedPrinter&) = delete;
    ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

    // The next page set-up dialog: accepted with a paper of width × height points
    // (0 × 0 keeps the format's), or cancelled. Unscripted dialogs accept unchanged.
    ScriptedPrinter& AnswerPageSetup(bool accept, double paperWidth = 0, double paperHeight = 0);
    // The next print dialog: accepted with the page range, or cancelled. Unscripted
    // dialogs accept all pages.
    ScriptedPrinter& AnswerPrint(bool accept, UInt32 first = 1, UInt32 last = kPMPrintAllPages);
    // The user cancels the job while page number page prints: its PMSessionEndPage sets
    // the session error to kPMCancel.
    ScriptedPrinter& CancelAtPage(UInt32 page);
    // The occurrence-th call (from 1) of the named function answers status and does nothing else.
    ScriptedPrinter& Inject(const std::string& function, OSStatus status, int occurrence = 1);
    // Where the pages go: a PDF file, or one PNG file a page named prefix-<page>.png
    // (pages counted from 1 in the order printed). Without either, pages are only counted.
    ScriptedPrinter& WritePDF(const std::string& path);
    ScriptedPrinter& WritePNGs(const std::string& prefix);

    // Every call so far, one line each: the function's name, and for PMRetain and
    // PMRelease the object's kind ("PMRelease PMPageFormat").
    std::vector<std::string> Calls() const;
    void ClearCalls();
    // Called with each call's line as it is recorded (tests interleave their own records).
    ScriptedPrinter& OnCall(std::function<void(const std::string&)> hook);
    // Pages ended so far in all documents.
    int PagesPrinted() const;

    struct Script;

  private:
    std::shared_ptr<Script> script;
};

} // namespace toolbox::printing
