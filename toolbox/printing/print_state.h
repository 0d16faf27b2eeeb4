// The Printing Manager's objects, its registry of live objects and the active script.
#pragma once

#include <toolbox/printing.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace toolbox::printing {

enum class Kind { Session, PageFormat, PrintSettings, Printer };

// Writes the pages of one document: a PDF file or PNG files (page_output.cpp).
class PageOutput {
  public:
    virtual ~PageOutput() = default;
    // Adds the page's pixels; false when it cannot be written.
    virtual bool AddPage(CGrafPtr page, double width, double height) = 0;
    // Finishes the file; false when it cannot be written.
    virtual bool Finish() = 0;
};
std::unique_ptr<PageOutput> NewPDFOutput(const std::string& path);
std::unique_ptr<PageOutput> NewPNGOutput(const std::string& prefix, int firstNumber);

struct PageSetupAnswer {
    bool accept = true;
    double width = 0, height = 0;
};
struct PrintAnswer {
    bool accept = true;
    UInt32 first = 1, last = kPMPrintAllPages;
};

struct ScriptedPrinter::Script {
    std::deque<PageSetupAnswer> pageSetups;
    std::deque<PrintAnswer> prints;
    std::optional<UInt32> cancelPage;
    std::map<std::string, std::map<int, OSStatus>> injected; // function -> occurrence -> status
    std::map<std::string, int> counts;
    std::vector<std::string> calls;
    std::function<void(const std::string&)> hook;
    int pagesPrinted = 0;
    std::string pdfPath, pngPrefix;
};

// The active script, or null (live). Only the main thread prints.
ScriptedPrinter::Script* ActiveScript();

// Records the call (with the object's kind for PMRetain and PMRelease) and answers the
// status injected for this occurrence, or noErr.
OSStatus EnterCall(const char* function, const char* detail = nullptr);

} // namespace toolbox::printing

struct PMPrintObject {
    toolbox::printing::Kind kind;
    int references = 1;
    // Page formats: the paper, in points.
    double paperWidth = kPMLetterWidth, paperHeight = kPMLetterHeight;
    // Print settings: the page range.
    UInt32 firstPage = 1, lastPage = kPMPrintAllPages;
    // Sessions.
    OSStatus error = noErr;
    PMPrinter printer = nullptr;
    bool documentOpen = false;
    int pageNumber = 0; // pages begun in the open document
    GWorldPtr page = nullptr;
    double pageWidth = 0, pageHeight = 0;
    std::unique_ptr<toolbox::printing::PageOutput> output;
};

namespace toolbox::printing {

// A new object of kind with one reference, registered as live.
PMObject NewObject(Kind kind);
// True when object is a live object of kind.
bool IsLive(PMObject object, Kind kind);

} // namespace toolbox::printing
