// The request record: one transfer's URL, file, body and outcome, held in a request's
// STUFF as a POINTER (a handle-table entry of kRequestRecordKind).
//
// A record is shared between the machine that runs its transfer (blocking, on a worker)
// and the machines that poll, abort or delete it. The transfer writes error, then done
// (release); readers read done (acquire) before error. Everything else that more than one
// machine touches (the URL reference, the transfer's state, the holds) is guarded by one
// mutex of the plug-in. Every native that works on a record holds it (RecordHold) for as
// long as it uses it; DeleteStuff removes the handle entry at once, so no new hold can be
// had, and the record is freed when its last hold ends, so no machine ever writes into a
// freed record, whichever order they run in.
#pragma once

#include <toolbox/url_access.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "qel/machine.h"

namespace wirely {

// The handle-table kind of a request record ('WIRQ').
inline constexpr uint32_t kRequestRecordKind = 0x57495251;
// Bytes of the URL and path fields, their NUL included.
inline constexpr int32_t kFieldSize = 1024;

enum class BodyKind : uint8_t { Form = 0, Xml = 1 };

struct RequestRecord {
    std::atomic<bool> done{false};  // the transfer has ended; stored last, with release
    int32_t error = 0;              // 0, or the low 16 bits of the failure, sign-extended
    uint16_t completionMessage = 0; // TESTDOWNLOADED, TESTPOSTED or TESTUPLOADED (a Q_ id)
    char url[kFieldSize] = {};      // system encoding (UTF-8), NUL-ended
    char path[kFieldSize] = {};     // UTF-8 POSIX path, NUL-ended
    BodyKind kind = BodyKind::Form;
    std::unique_ptr<char[]> body; // the post's body and its NUL (at least the NUL)
    std::size_t bodySize = 0;     // bytes of body, the NUL included

    // Guarded by RecordMutex().
    URLReference reference = nullptr; // made when a transfer starts, disposed with the record
    bool transferring = false;        // a transfer has begun on this record
    bool abortAsked = false;          // Abort came before the transfer had its reference
    int holds = 0;                    // RecordHolds on the record
    bool released = false;            // its handle entry is gone; the last hold frees it
};

std::mutex& RecordMutex();

// Frees a record and its URL reference.
void DestroyRecord(RequestRecord* record);

// A hold on the record of self's STUFF, the field whose id the module gives as stuffField
// (Q_STUFF): kRuntimeFailure unless STUFF is a POINTER to a live record.
class RecordHold {
  public:
    RecordHold(qel::Machine* machine, uint16_t stuffField);
    ~RecordHold();
    RecordHold(const RecordHold&) = delete;
    RecordHold& operator=(const RecordHold&) = delete;

    RequestRecord& record() const { return *record_; }
    uint32_t id() const { return id_; }

  private:
    RequestRecord* record_ = nullptr;
    uint32_t id_ = 0;
};

// Ends the record's transfer, when one has begun, and waits until it is done: URLAbort of
// its reference (or, before it has one, a note the transfer reads once it has), then
// URLIdle (a short pause) until done. The transfer's time-outs bound the wait.
void AbortAndWait(RequestRecord& record);

// Removes the handle entry of a held record so no new hold can be had; the record is
// freed when the last hold ends.
void ReleaseEntry(qel::Machine* machine, const RecordHold& hold);

} // namespace wirely
