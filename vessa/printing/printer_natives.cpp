// The natives of cPrinter (oPrinter): the printer record, the page set-up dialog, and the
// print dialog with its page loop, which asks a qel printable for the page count and then
// to draw each page into the page's port. See printer_record.h for the record.
#include <toolbox/gworld.h>
#include <vessa/host_kinds.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "host_stub.h"
#include "named_object_writes.h"
#include "native_support.h"
#include "printing/printer_record.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace vessa;
using namespace vessa::printing;

namespace vessa::printing {

namespace {

void release(PMObject& object) {
    if (object == nullptr) return;
    PMRelease(object);
    object = nullptr;
}

} // namespace

void dropSetUp(PrinterData& data) {
    release(data.pageFormat);
    release(data.printer);
    release(data.session);
}

void dropReferences(PrinterData& data) {
    release(data.pageFormat);
    release(data.printSettings);
    release(data.printer);
    release(data.session);
}

} // namespace vessa::printing

namespace {

// The Printing Manager's status for a page format the session cannot use.
constexpr OSStatus kInvalidPageFormat = -30876;
// The printable area keeps this margin, in points, on each side of the page rectangle.
constexpr double kMargin = 72.0;

// The id in self's DATA: a POINTER, else kRuntimeFailure.
uint32_t dataId(qel::Machine* machine) {
    qel::Value data = qel::fqGetField(machine, selfOf(machine), Q_DATA);
    if (data.tag != qel::kTagPointer) fqJump(machine, qel::kRuntimeFailure);
    return data.payload;
}

// The record of id (a stale or forged id raises kRuntimeFailure).
PrinterData& recordOf(qel::Machine* machine, uint32_t id) {
    return *static_cast<PrinterData*>(fqLookupHandle(machine, id, kPrinterRecordKind));
}

void storeData(qel::Machine* machine, qel::Value value) {
    qel::Value self = selfOf(machine);
    KernelWriterHold hold(machine, self);
    qel::fqPutField(machine, self, Q_DATA, value);
}

// Raises a Printing Manager status taken as its low 16 bits, sign-extended.
void raise16(qel::Machine* machine, OSStatus status) {
    if (auto code = static_cast<int16_t>(status); code != 0) fqJump(machine, code);
}
// Raises a status, all 32 bits.
void raise32(qel::Machine* machine, OSStatus status) {
    if (status != noErr) fqJump(machine, status);
}

// Sends message to argument n (without arguments).
void notify(qel::Machine* machine, int n, uint16_t message) {
    qel::fqSend(machine, message, argumentAt(machine, n));
}

// Runs work and drops any raise in it: the clean-up after an error goes on regardless.
template <typename Work> void ignoringRaises(qel::Machine* machine, Work&& work) {
    qel::fqProtect(machine, std::forward<Work>(work), [](int32_t) {});
}

// The printable rectangle of a page format: its adjusted page rectangle inset by 72 points.
struct Printable {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
Printable printableOf(qel::Machine* machine, PMPageFormat format) {
    PMRect page;
    raise32(machine, PMGetAdjustedPageRect(format, &page));
    double left = page.left + kMargin, top = page.top + kMargin;
    double right = page.right - kMargin, bottom = page.bottom - kMargin;
    return Printable{static_cast<int32_t>(left), static_cast<int32_t>(top),
                     static_cast<int16_t>(static_cast<int32_t>(right - left)),
                     static_cast<int16_t>(static_cast<int32_t>(bottom - top))};
}

// What the print job has done, for its error path.
struct PrintJob {
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    uint32_t dataId = 0;
    bool dataRead = false;
    bool notifierOpen = false;
    bool pagePortSaved = false;
    CGrafPtr pagePort = nullptr;
    GDHandle pageDevice = nullptr;
    bool pageOpen = false;
    bool documentOpen = false;
    uint32_t contextId = 0; // the page's port while the printable draws it
};

constexpr int kNotifier = 1, kPrintable = 2;

// Steps 2 to 14 of a print: session, formats, dialog and pages.
void runPrint(qel::Machine* machine, PrintJob& job) {
    auto record = [&]() -> PrinterData& { return recordOf(machine, job.dataId); };
    if (record().session == nullptr) {
        raise32(machine, PMCreateSession(&record().session));
        raise32(machine, PMSessionSetError(record().session, 0));
    }
    if (record().printer == nullptr) {
        PMPrinter printer = nullptr;
        raise32(machine, PMSessionGetCurrentPrinter(record().session, &printer));
        raise32(machine, PMRetain(printer));
        record().printer = printer;
    }
    if (record().pageFormat != nullptr) {
        Boolean changed = false;
        if (PMSessionValidatePageFormat(record().session, record().pageFormat, &changed) ==
            kInvalidPageFormat) {
            PMRelease(record().pageFormat);
            record().pageFormat = nullptr;
        }
    }
    if (record().pageFormat == nullptr) {
        raise32(machine, PMCreatePageFormat(&record().pageFormat));
        raise32(machine, PMSessionDefaultPageFormat(record().session, record().pageFormat));
    }
    Boolean changed = false;
    raise32(machine, PMSessionValidatePageFormat(record().session, record().pageFormat, &changed));
    release(record().printSettings);
    raise32(machine, PMCreatePrintSettings(&record().printSettings));
    raise32(machine, PMSessionDefaultPrintSettings(record().session, record().printSettings));
    raise32(machine, PMSessionValidatePrintSettings(record().session, record().printSettings, &changed));
    const Printable area = printableOf(machine, record().pageFormat);
    auto rectangle = [&] {
        return std::vector<qel::Value>{qel::makeInteger(area.left), qel::makeInteger(area.top),
                                       qel::makeInteger(area.width), qel::makeInteger(area.height)};
    };

    std::vector<qel::Value> setUp = rectangle();
    setUp.push_back(gqVoid);
    qel::Value answer = qel::fqSend(machine, Q_SETUPPRINT, argumentAt(machine, kPrintable),
                                    std::span<const qel::Value>(setUp));
    fqVerify(machine, qel::kTagInteger);
    // A negative count would reach up to the dialog's last page: it counts as none.
    int32_t pages = static_cast<int16_t>(answer.payload);
    if (pages < 0) pages = 0;
    raise32(machine, PMSetLastPage(record().printSettings, static_cast<UInt32>(pages), false));

    notify(machine, kNotifier, Q_BEFOREOPENINGMODALWINDOW);
    job.notifierOpen = true;
    Boolean accepted = false;
    PMSessionPrintDialog(record().session, record().printSettings, record().pageFormat, &accepted);
    if (accepted) {
        raise32(machine,
                PMSessionBeginDocument(record().session, record().printSettings, record().pageFormat));
        job.documentOpen = true;
        UInt32 first = 1, last = 0;
        PMGetFirstPage(record().printSettings, &first);
        PMGetLastPage(record().printSettings, &last);
        const auto count = static_cast<UInt32>(pages);
        if (first > count) first = count;
        if (last > count) last = count;
        for (UInt32 page = first; page <= last && PMSessionError(record().session) == noErr; ++page) {
            raise32(machine, PMSessionBeginPage(record().session, record().pageFormat, nullptr));
            job.pageOpen = true;
            GetGWorld(&job.pagePort, &job.pageDevice);
            job.pagePortSaved = true;
            void* context = nullptr;
            raise32(machine, PMSessionGetGraphicsContext(record().session, nullptr, &context));
            SetGWorld(static_cast<GWorldPtr>(context), nullptr);
            job.contextId = fqRegisterHandle(machine, kGraphicsWorldKind, context);
            std::vector<qel::Value> arguments = rectangle();
            arguments.insert(arguments.begin(), qel::makeInteger(static_cast<int32_t>(page)));
            arguments.push_back(qel::makeValue(qel::kTagPointer, job.contextId));
            qel::fqSend(machine, Q_PRINT, argumentAt(machine, kPrintable),
                        std::span<const qel::Value>(arguments));
            fqReleaseHandle(machine, std::exchange(job.contextId, 0), kGraphicsWorldKind);
            SetGWorld(job.pagePort, job.pageDevice);
            job.pageOpen = false;
            raise32(machine, PMSessionEndPage(record().session));
        }
        job.documentOpen = false;
        raise32(machine, PMSessionEndDocument(record().session));
    }
    job.notifierOpen = false;
    notify(machine, kNotifier, Q_AFTERCLOSINGMODALWINDOW);
    dropReferences(record());
}

// The error path of a print, then the same code raised again.
[[noreturn]] void recoverPrint(qel::Machine* machine, PrintJob& job, int32_t code) {
    if (job.contextId != 0)
        ignoringRaises(machine, [&] { fqReleaseHandle(machine, job.contextId, kGraphicsWorldKind); });
    if (job.notifierOpen)
        ignoringRaises(machine, [&] { notify(machine, kNotifier, Q_AFTERCLOSINGMODALWINDOW); });
    if (job.pagePortSaved) SetGWorld(job.pagePort, job.pageDevice);
    // The record, unless it was terminated meanwhile.
    PrinterData* data = nullptr;
    if (job.dataRead) ignoringRaises(machine, [&] { data = &recordOf(machine, job.dataId); });
    if (job.pageOpen && data) PMSessionEndPage(data->session);
    ignoringRaises(machine, [&] {
        qel::fqSend(machine, Q_CLEANUPPRINT, argumentAt(machine, kPrintable),
                    {qel::makeValue(qel::kTagPointer, job.dataRead ? job.dataId : 0)});
    });
    if (job.dataRead) {
        data = nullptr;
        ignoringRaises(machine, [&] { data = &recordOf(machine, job.dataId); });
    }
    if (job.documentOpen && data) PMSessionEndDocument(data->session);
    if (data) dropReferences(*data);
    SetGWorld(job.savedPort, job.savedDevice);
    fqJump(machine, code);
}

} // namespace

// INITIALIZE: DATA := a new, empty printer record (a record already there is released).
QEL_NATIVE(oPrinterInitialize) {
    auto* data = static_cast<PrinterData*>(std::calloc(1, sizeof(PrinterData)));
    if (data == nullptr) fqJump(machine, qel::kOutOfMemory);
    uint32_t id = 0;
    qel::fqProtect(
        machine, [&] { id = fqRegisterHandle(machine, kPrinterRecordKind, data); },
        [&](int32_t code) {
            std::free(data);
            fqJump(machine, code);
        });
    qel::Value old = qel::fqGetField(machine, selfOf(machine), Q_DATA);
    if (old.tag == qel::kTagPointer) {
        ignoringRaises(machine, [&] {
            PrinterData& previous = recordOf(machine, old.payload);
            dropReferences(previous);
            fqReleaseHandle(machine, old.payload, kPrinterRecordKind);
            std::free(&previous);
        });
    }
    storeData(machine, qel::makeValue(qel::kTagPointer, id));
    answerNone(machine);
}

// PAGESETUP(notifier): a new session, printer and default page format, then the page
// set-up dialog; an accepted one keeps them for the next PRINT.
QEL_NATIVE(oPrinterPageSetup) {
    Boolean accepted = true;
    const uint32_t id = dataId(machine);
    auto record = [&]() -> PrinterData& { return recordOf(machine, id); };
    dropReferences(record());
    raise16(machine, PMCreateSession(&record().session));
    raise16(machine, PMSessionSetError(record().session, 0));
    PMPrinter printer = nullptr;
    raise16(machine, PMSessionGetCurrentPrinter(record().session, &printer));
    raise16(machine, PMRetain(printer));
    record().printer = printer;
    raise16(machine, PMCreatePageFormat(&record().pageFormat));
    raise16(machine, PMSessionDefaultPageFormat(record().session, record().pageFormat));
    raise16(machine, PMSessionValidatePageFormat(record().session, record().pageFormat, &accepted));
    notify(machine, kNotifier, Q_BEFOREOPENINGMODALWINDOW);
    PMSessionPageSetupDialog(record().session, record().pageFormat, &accepted);
    notify(machine, kNotifier, Q_AFTERCLOSINGMODALWINDOW);
    if (!accepted) dropSetUp(record());
    answerNone(machine);
}

// PRINT(notifier, printable): the print dialog and the page loop; the record is empty afterwards.
QEL_NATIVE(oPrinterPrint) {
    PrintJob job;
    GetGWorld(&job.savedPort, &job.savedDevice);
    qel::fqProtect(
        machine,
        [&] {
            job.dataId = dataId(machine);
            recordOf(machine, job.dataId);
            job.dataRead = true;
            runPrint(machine, job);
        },
        [&](int32_t code) { recoverPrint(machine, job, code); });
    SetGWorld(job.savedPort, job.savedDevice);
    answerNone(machine);
}

// TERMINATE: releases the record and its references; DATA := NONE. Nothing when DATA is NONE.
QEL_NATIVE(oPrinterTerminate) {
    answerNone(machine);
    if (qel::fqGetField(machine, selfOf(machine), Q_DATA).tag == qel::kTagNone) return;
    const uint32_t id = dataId(machine);
    PrinterData& data = recordOf(machine, id);
    dropReferences(data);
    fqReleaseHandle(machine, id, kPrinterRecordKind);
    std::free(&data);
    storeData(machine, gqVoid);
}

// VALIDATE: nothing to check.
QEL_NATIVE(oPrinterValidate) {
    answerNone(machine);
}
