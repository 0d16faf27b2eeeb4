// Printing Manager objects: the registry of live objects, reference counts, the scripted
// printer and the page format and print settings calls.
#include "printing/print_state.h"

#include <set>

namespace toolbox::printing {

namespace {

// Keeps a set of the print objects that currently exist and routes the page format, print settings
// and reference count calls through one script. A public call first passes through EnterCall,
// which logs it and may answer with an injected status. Only then are the handles checked with
// IsLive and the object read or changed. NewObject puts an object into the set and Free takes it
// out, so a stale handle yields kPMInvalidParameter. The set and the active script pointer are
// static state without a lock.
std::set<PMObject>& Registry() {
    static std::set<PMObject> live;
    return live;
}

ScriptedPrinter::Script*& Active() {
    static ScriptedPrinter::Script* active = nullptr;
    return active;
}

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Session:
        return "PMPrintSession";
    case Kind::PageFormat:
        return "PMPageFormat";
    case Kind::PrintSettings:
        return "PMPrintSettings";
    case Kind::Printer:
        return "PMPrinter";
    }
    return "?";
}

// Frees an object whose last reference went, with what it holds.
void Free(PMObject object) {
    // Unregistering comes first, so the object no longer counts as live while the things it holds
    // are released.
    Registry().erase(object);
    if (object->kind == Kind::Session) {
        if (object->page) DisposeGWorld(object->page);
        // The session drops its own reference on the printer. The live check comes before the
        // count is touched, because extra PMRelease calls may already have freed the printer. The
        // recursion goes one level deep, as a printer skips this branch.
        if (object->printer && IsLive(object->printer, Kind::Printer) && --object->printer->references == 0)
            Free(object->printer);
    }
    delete object;
}

} // namespace

ScriptedPrinter::Script* ActiveScript() {
    return Active();
}

// Without a script nothing is recorded and the answer is noErr. Otherwise the call is logged, the
// hook runs, and the count for the function goes up, in that order. Counts ignore the detail: with
// a status injected for PMRetain at occurrence 2, the first PMRetain gets noErr and the second
// gets that status, whatever kinds of object they name.
OSStatus EnterCall(const char* function, const char* detail) {
    ScriptedPrinter::Script* script = Active();
    if (script == nullptr) return noErr;
    script->calls.push_back(detail ? std::string(function) + " " + detail : std::string(function));
    if (script->hook) script->hook(script->calls.back());
    int occurrence = ++script->counts[function];
    auto found = script->injected.find(function);
    if (found == script->injected.end()) return noErr;
    auto status = found->second.find(occurrence);
    return status == found->second.end() ? OSStatus{noErr} : status->second;
}

PMObject NewObject(Kind kind) {
    auto* object = new PMPrintObject{kind};
    Registry().insert(object);
    return object;
}

bool IsLive(PMObject object, Kind kind) {
    // The set lookup compares only the pointer value, so kind is read only after the object is
    // known to exist. Reordering these tests would dereference freed memory.
    return object != nullptr && Registry().count(object) != 0 && object->kind == kind;
}

int LiveObjectCount() {
    return static_cast<int>(Registry().size());
}

// The newest printer takes over as the active one; the script it replaces is not restored later.
ScriptedPrinter::ScriptedPrinter() : script(std::make_shared<Script>()) {
    Active() = script.get();
}
ScriptedPrinter::~ScriptedPrinter() {
    // A printer that has been superseded leaves its successor's script active.
    if (Active() == script.get()) Active() = nullptr;
}
ScriptedPrinter& ScriptedPrinter::AnswerPageSetup(bool accept, double paperWidth, double paperHeight) {
    script->pageSetups.push_back({accept, paperWidth, paperHeight});
    return *this;
}
ScriptedPrinter& ScriptedPrinter::AnswerPrint(bool accept, UInt32 first, UInt32 last) {
    script->prints.push_back({accept, first, last});
    return *this;
}
ScriptedPrinter& ScriptedPrinter::CancelAtPage(UInt32 page) {
    script->cancelPage = page;
    return *this;
}
ScriptedPrinter& ScriptedPrinter::Inject(const std::string& function, OSStatus status, int occurrence) {
    // Occurrences are matched against a count that starts at 1, so 0 never matches. A second
    // status for the same function and occurrence replaces the first.
    script->injected[function][occurrence] = status;
    return *this;
}
ScriptedPrinter& ScriptedPrinter::WritePDF(const std::string& path) {
    script->pdfPath = path;
    return *this;
}
ScriptedPrinter& ScriptedPrinter::WritePNGs(const std::string& prefix) {
    script->pngPrefix = prefix;
    return *this;
}
std::vector<std::string> ScriptedPrinter::Calls() const {
    return script->calls;
}
void ScriptedPrinter::ClearCalls() {
    // Empties the log only. The occurrence counts go on, so injected statuses still refer to calls
    // since the script began.
    script->calls.clear();
}
ScriptedPrinter& ScriptedPrinter::OnCall(std::function<void(const std::string&)> hook) {
    script->hook = std::move(hook);
    return *this;
}
int ScriptedPrinter::PagesPrinted() const {
    return script->pagesPrinted;
}

} // namespace toolbox::printing

using namespace toolbox::printing;

namespace {

bool IsAnyLive(PMObject object) {
    return IsLive(object, Kind::Session) || IsLive(object, Kind::PageFormat) ||
           IsLive(object, Kind::PrintSettings) || IsLive(object, Kind::Printer);
}

} // namespace

OSStatus PMRetain(PMObject object) {
    // The kind is looked up before the call is logged, and a dead or null handle is logged as "?".
    // An injected error returns before the count changes.
    if (OSStatus status = EnterCall("PMRetain", IsAnyLive(object) ? KindName(object->kind) : "?"))
        return status;
    if (!IsAnyLive(object)) return kPMInvalidParameter;
    ++object->references;
    return noErr;
}

OSStatus PMRelease(PMObject object) {
    // After an injected error the reference is still held, so the object stays live.
    if (OSStatus status = EnterCall("PMRelease", IsAnyLive(object) ? KindName(object->kind) : "?"))
        return status;
    if (!IsAnyLive(object)) return kPMInvalidParameter;
    if (--object->references == 0) Free(object);
    return noErr;
}

// The caller receives the single initial reference and gives it up with PMRelease. On an error the
// output is left unwritten.
OSStatus PMCreatePageFormat(PMPageFormat* format) {
    if (OSStatus status = EnterCall("PMCreatePageFormat")) return status;
    if (format == nullptr) return kPMInvalidParameter;
    *format = NewObject(Kind::PageFormat);
    return noErr;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format) {
    if (OSStatus status = EnterCall("PMSessionDefaultPageFormat")) return status;
    if (!IsLive(session, Kind::Session) || !IsLive(format, Kind::PageFormat)) return kPMInvalidParameter;
    format->paperWidth = kPMLetterWidth;
    format->paperHeight = kPMLetterHeight;
    return noErr;
}

OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed) {
    if (OSStatus status = EnterCall("PMSessionValidatePageFormat")) return status;
    if (!IsLive(session, Kind::Session) || !IsLive(format, Kind::PageFormat)) return kPMInvalidParameter;
    // Any paper from 1 point to 200 inches each way prints; others become Letter.
    bool usable = format->paperWidth >= 1 && format->paperHeight >= 1 && format->paperWidth <= 14400 &&
                  format->paperHeight <= 14400;
    // One bad side resets both: paper of 612 by 0.5 points becomes full Letter, not 612 by Letter
    // height.
    if (!usable) {
        format->paperWidth = kPMLetterWidth;
        format->paperHeight = kPMLetterHeight;
    }
    if (changed) *changed = !usable;
    return noErr;
}

// The rectangle is the whole paper with its origin at 0, 0 and no margins taken off. Height goes
// before width because the fields run top, left, bottom, right.
OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* rect) {
    if (OSStatus status = EnterCall("PMGetAdjustedPageRect")) return status;
    if (!IsLive(format, Kind::PageFormat) || rect == nullptr) return kPMInvalidParameter;
    *rect = PMRect{0, 0, format->paperHeight, format->paperWidth};
    return noErr;
}

OSStatus PMCreatePrintSettings(PMPrintSettings* settings) {
    if (OSStatus status = EnterCall("PMCreatePrintSettings")) return status;
    if (settings == nullptr) return kPMInvalidParameter;
    *settings = NewObject(Kind::PrintSettings);
    return noErr;
}

OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings) {
    if (OSStatus status = EnterCall("PMSessionDefaultPrintSettings")) return status;
    if (!IsLive(session, Kind::Session) || !IsLive(settings, Kind::PrintSettings)) return kPMInvalidParameter;
    settings->firstPage = 1;
    settings->lastPage = kPMPrintAllPages;
    return noErr;
}

OSStatus PMSessionValidatePrintSettings(PMPrintSession session, PMPrintSettings settings, Boolean* changed) {
    if (OSStatus status = EnterCall("PMSessionValidatePrintSettings")) return status;
    if (!IsLive(session, Kind::Session) || !IsLive(settings, Kind::PrintSettings)) return kPMInvalidParameter;
    // The page range is not examined, so settings are reported as unchanged whatever they hold.
    if (changed) *changed = false;
    return noErr;
}

// The value is stored as given, with no comparison against the last page, and the final argument
// is ignored.
OSStatus PMSetFirstPage(PMPrintSettings settings, UInt32 first, Boolean) {
    if (OSStatus status = EnterCall("PMSetFirstPage")) return status;
    if (!IsLive(settings, Kind::PrintSettings)) return kPMInvalidParameter;
    settings->firstPage = first;
    return noErr;
}

OSStatus PMSetLastPage(PMPrintSettings settings, UInt32 last, Boolean) {
    if (OSStatus status = EnterCall("PMSetLastPage")) return status;
    if (!IsLive(settings, Kind::PrintSettings)) return kPMInvalidParameter;
    settings->lastPage = last;
    return noErr;
}

OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* first) {
    if (OSStatus status = EnterCall("PMGetFirstPage")) return status;
    if (!IsLive(settings, Kind::PrintSettings) || first == nullptr) return kPMInvalidParameter;
    *first = settings->firstPage;
    return noErr;
}

OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* last) {
    if (OSStatus status = EnterCall("PMGetLastPage")) return status;
    if (!IsLive(settings, Kind::PrintSettings) || last == nullptr) return kPMInvalidParameter;
    *last = settings->lastPage;
    return noErr;
}
