// cInternetRequest's natives: records made and deleted, the three transfers, Idle's
// report and Abort.
//
// A transfer blocks its machine until it has ended and never raises what went wrong with
// it: the failure's low 16 bits go to the record's error, done is set, and the machine's
// error code is cleared; Idle then reports it through DONE. Only a request without a
// record raises (kRuntimeFailure).
#include <toolbox/file_locations.h>
#include <toolbox/files.h>
#include <toolbox/owned.h>
#include <toolbox/url_access.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/module.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "requests/request_record.h"

using qel::Machine;
using qel::Value;
using namespace wirely;

namespace {

constexpr int32_t kNoMemory = 12;
constexpr OSStatus kCannotReadBody = ioErr; // -36

enum class Transfer { Download, Post, Upload };

// The INTEGER argument count of the running native (kRuntimeFailure for any other tag).
int32_t argumentCount(Machine* machine) {
    Value count = machine->frame->slots[qel::kSlotCount];
    if (count.tag != qel::kTagInteger) fqJump(machine, qel::kRuntimeFailure);
    return qel::integerOf(count);
}

// A new zero-filled record with room for a body of size bytes (its NUL included).
std::unique_ptr<RequestRecord> newRecord(Machine* machine, std::size_t size) {
    std::unique_ptr<RequestRecord> record(new (std::nothrow) RequestRecord);
    if (record) record->body.reset(new (std::nothrow) char[size]());
    if (!record || !record->body) fqJump(machine, kNoMemory);
    record->bodySize = size;
    return record;
}

// The URL (argument 1, system encoding) and path (argument 2, UTF-8) among count
// arguments; texts too long for their fields raise kRuntimeFailure.
void readURLAndPath(Machine* machine, int32_t count, RequestRecord& record) {
    if (count >= 1) {
        machine->accumulator = vessa::argumentAt(machine, 1);
        fqToSystemCString(machine, record.url, kFieldSize);
    }
    if (count >= 2) {
        machine->accumulator = vessa::argumentAt(machine, 2);
        fqToCString(machine, record.path, kFieldSize);
    }
}

// Releases self's record, when STUFF holds one, after its transfer has ended; STUFF := NONE.
void deleteStuff(Machine* machine) {
    Value stuff = qel::fqGetField(machine, vessa::selfOf(machine), Q_STUFF);
    if (stuff.tag == qel::kTagPointer && stuff.payload != 0) {
        RecordHold hold(machine, Q_STUFF);
        ReleaseEntry(machine, hold);
        AbortAndWait(hold.record());
    }
    qel::fqPutField(machine, vessa::selfOf(machine), Q_STUFF, gqVoid);
}

// Makes record self's: the record held before is released first.
void storeRecord(Machine* machine, std::unique_ptr<RequestRecord> record) {
    deleteStuff(machine);
    vessa::storePointerField(machine, Q_STUFF, kRequestRecordKind, record.get());
    record.release();
}

// Where the transfer's file lies, as an FSSpec. A download's or post's file that does not
// exist yet is created, located and deleted again, so the transfer is handed the location
// of a file that does not exist; a file to upload must exist (fnfErr).
// Raises the failing file call's status.
FSSpec prepareFile(Machine* machine, const char* path, Transfer transfer) {
    FSRef reference;
    FSSpec location{};
    OSStatus status = FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &reference, nullptr);
    if (status != noErr) {
        if (transfer == Transfer::Upload) fqJump(machine, status);
        OwnedFile made(std::fopen(path, "wbe"));
        if (!made) fqJump(machine, OSStatusFromErrno(errno));
        std::fputs("temp", made.get());
        made.reset();
        vessa::checkStatus(machine, FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &reference, nullptr));
        const OSErr located =
            FSGetCatalogInfo(&reference, kFSCatInfoNone, nullptr, nullptr, &location, nullptr);
        FSDeleteObject(&reference);
        vessa::checkStatus(machine, located);
        return location;
    }
    vessa::checkStatus(
        machine, FSGetCatalogInfo(&reference, kFSCatInfoNone, nullptr, nullptr, &location, nullptr));
    return location;
}

// Whether the URL names a user: oURLTool's GETURLUSER answers a non-empty STRING. The
// URL's STRING waits in a reserved stack slot while the tool is fetched.
bool namesUser(Machine* machine, const char* url) {
    fqOverflow(machine, -1);
    Value* slot = fqUse(machine, 1);
    fqFromSystemCString(machine, url);
    *slot = machine->accumulator;
    Value tool = qel::fqFetch(machine, Q_OURLTOOL);
    qel::fqSend(machine, Q_GETURLUSER, tool, {*slot});
    fqUse(machine, -1);
    char user[kFieldSize];
    fqToSystemCString(machine, user, kFieldSize);
    return user[0] != '\0';
}

// Sets a post's method, content type and body (up to its first NUL).
void setPostProperties(Machine* machine, URLReference reference, const RequestRecord& record) {
    static constexpr char kXml[] = "Content-Type: text/xml; charset=utf-8";
    static constexpr char kForm[] = "Content-Type: application/x-www-form-urlencoded";
    const char* header = record.kind == BodyKind::Xml ? kXml : kForm;
    vessa::checkStatus(machine, URLSetProperty(reference, kURLHTTPRequestMethod, "POST", 4));
    vessa::checkStatus(machine,
                       URLSetProperty(reference, kURLHTTPRequestHeader, header, Size(std::strlen(header))));
    vessa::checkStatus(machine, URLSetProperty(reference, kURLHTTPRequestBody, record.body.get(),
                                               Size(std::strlen(record.body.get()))));
}

// Starts a transfer on the record: its kind noted, its outcome cleared, the reference of
// an earlier transfer disposed of.
void beginTransfer(RequestRecord& record, uint16_t message) {
    std::lock_guard lock(RecordMutex());
    record.completionMessage = message;
    record.error = 0;
    record.done.store(false, std::memory_order_relaxed);
    URLDisposeReference(record.reference);
    record.reference = nullptr;
    record.abortAsked = false;
    record.transferring = true;
}

// The reference the transfer runs on, made from the URL; an abort asked for before is
// passed on to it.
URLReference makeReference(Machine* machine, RequestRecord& record) {
    URLReference reference = nullptr;
    vessa::checkStatus(machine, URLNewReference(record.url, &reference));
    std::lock_guard lock(RecordMutex());
    record.reference = reference;
    if (record.abortAsked) URLAbort(reference);
    return reference;
}

// The body of Download, Post and Upload.
void runTransfer(Machine* machine, Transfer transfer, uint16_t message) {
    RecordHold hold(machine, Q_STUFF);
    RequestRecord& record = hold.record();
    beginTransfer(record, message);
    qel::fqProtect(
        machine,
        [&] {
            URLReference reference = makeReference(machine, record);
            if (transfer == Transfer::Post) setPostProperties(machine, reference, record);
            const FSSpec file = prepareFile(machine, record.path, transfer);
            URLOpenFlags flags = kURLReplaceExistingFlag;
            if (transfer != Transfer::Post && namesUser(machine, record.url))
                flags |= kURLDoNotTryAnonymousFlag;
            const OSStatus status =
                transfer == Transfer::Upload
                    ? URLUpload(reference, &file, flags | kURLUploadFlag, nullptr, nullptr)
                    : URLDownload(reference, &file, nullptr, flags, nullptr, nullptr);
            vessa::checkStatus(machine, status);
            record.done.store(true, std::memory_order_release);
        },
        [&](int32_t code) {
            const auto low = static_cast<int16_t>(code & 0xFFFF);
            if (low != 0) record.error = low;
            record.done.store(true, std::memory_order_release);
            machine->error = 0;
        });
    vessa::answerNone(machine);
}

} // namespace

// Abort: ends self's running transfer and returns once it has ended.
QEL_NATIVE(cInternetRequestAbort) {
    RecordHold hold(machine, Q_STUFF);
    AbortAndWait(hold.record());
    vessa::answerNone(machine);
}

// CreateStuff(url [, path [, body]]).
QEL_NATIVE(cInternetRequestCreateStuff) {
    const int32_t count = argumentCount(machine);
    std::size_t bodySize = 1;
    if (count > 2) {
        machine->accumulator = vessa::argumentAt(machine, 3);
        bodySize = static_cast<std::size_t>(fqToStringSize(machine)) + 1;
    }
    std::unique_ptr<RequestRecord> record = newRecord(machine, bodySize);
    readURLAndPath(machine, count, *record);
    if (count > 2) {
        machine->accumulator = vessa::argumentAt(machine, 3);
        fqToSystemCString(machine, record->body.get(), static_cast<int32_t>(bodySize));
    }
    storeRecord(machine, std::move(record));
    vessa::answerNone(machine);
}

// CreateXMLStuff(url [, path [, xmlFilePath]]): the body is the XML file's bytes.
QEL_NATIVE(cInternetRequestCreateXMLStuff) {
    const int32_t count = argumentCount(machine);
    OwnedFile file;
    std::size_t length = 0;
    if (count >= 3) {
        char xmlPath[kFieldSize];
        machine->accumulator = vessa::argumentAt(machine, 3);
        fqToCString(machine, xmlPath, kFieldSize);
        file.reset(std::fopen(xmlPath, "rbe"));
        struct stat information {};
        if (!file || fstat(fileno(file.get()), &information) != 0 || !S_ISREG(information.st_mode) ||
            information.st_size >= INT32_MAX)
            fqJump(machine, kCannotReadBody);
        length = static_cast<std::size_t>(information.st_size);
    }
    std::unique_ptr<RequestRecord> record = newRecord(machine, length + 1);
    record->kind = BodyKind::Xml;
    readURLAndPath(machine, count, *record);
    if (file && std::fread(record->body.get(), 1, length, file.get()) != length)
        fqJump(machine, kCannotReadBody);
    file.reset();
    storeRecord(machine, std::move(record));
    vessa::answerNone(machine);
}

// DeleteStuff: waits for a running transfer, releases the record; STUFF := NONE.
QEL_NATIVE(cInternetRequestDeleteStuff) {
    deleteStuff(machine);
    vessa::answerNone(machine);
}

QEL_NATIVE(cInternetRequestDownload) {
    runTransfer(machine, Transfer::Download, Q_TESTDOWNLOADED);
}

// Idle: once the transfer has ended, DONE(message, error, url) to self and true; else false.
QEL_NATIVE(cInternetRequestIdle) {
    uint16_t message = 0;
    int32_t error = 0;
    char url[kFieldSize];
    {
        RecordHold hold(machine, Q_STUFF);
        const RequestRecord& record = hold.record();
        if (!record.done.load(std::memory_order_acquire)) {
            vessa::answerBoolean(machine, false);
            return;
        }
        message = record.completionMessage;
        error = record.error;
        std::memcpy(url, record.url, kFieldSize);
    }
    fqFromMessage(machine, message);
    const Value messageValue = machine->accumulator;
    fqFromSystemCString(machine, url);
    qel::fqSend(machine, Q_DONE, vessa::selfOf(machine),
                {messageValue, qel::makeInteger(error), machine->accumulator});
    vessa::answerBoolean(machine, true);
}

QEL_NATIVE(cInternetRequestPost) {
    runTransfer(machine, Transfer::Post, Q_TESTPOSTED);
}

QEL_NATIVE(cInternetRequestUpload) {
    runTransfer(machine, Transfer::Upload, Q_TESTUPLOADED);
}
