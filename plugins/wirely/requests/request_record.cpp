// Request records' lifetime: holds, release and the wait for a transfer's end (see
// request_record.h).
#include "requests/request_record.h"

#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/sends.h"
#include "qel/value.h"

namespace wirely {

// Natives reach a record through a RecordHold, which finds it by its handle and counts itself
// under the one mutex made here on first use. ReleaseEntry takes the handle away and marks the
// record released, and the hold that then brings the count to zero frees it. AbortAndWait takes
// the mutex itself, so its caller must not own it.
std::mutex& RecordMutex() {
    static std::mutex mutex;
    return mutex;
}

void DestroyRecord(RequestRecord* record) {
    URLDisposeReference(record->reference);
    delete record;
}

RecordHold::RecordHold(qel::Machine* machine, uint16_t stuffField) {
    qel::Value stuff = qel::fqGetField(machine, machine->frame->slots[qel::kSlotSelf], stuffField);
    fqVerify(machine, qel::kTagPointer);
    // Lookup and count share one lock, so ReleaseEntry and the last hold's end cannot fall between
    // them and free the record.
    std::lock_guard lock(RecordMutex());
    record_ = static_cast<RequestRecord*>(fqLookupHandle(machine, stuff.payload, kRequestRecordKind));
    id_ = stuff.payload;
    record_->holds += 1;
}

RecordHold::~RecordHold() {
    bool last = false;
    {
        std::lock_guard lock(RecordMutex());
        record_->holds -= 1;
        last = record_->holds == 0 && record_->released;
    }
    if (last) DestroyRecord(record_);
}

void AbortAndWait(RequestRecord& record) {
    {
        std::lock_guard lock(RecordMutex());
        if (!record.transferring) return;
        if (record.reference != nullptr)
            URLAbort(record.reference);
        else
            record.abortAsked = true;
    }
    // The lock has ended by now, which lets the transfer take it to read abortAsked.
    while (!record.done.load(std::memory_order_acquire))
        URLIdle();
}

void ReleaseEntry(qel::Machine* machine, const RecordHold& hold) {
    std::lock_guard lock(RecordMutex());
    fqReleaseHandle(machine, hold.id(), kRequestRecordKind);
    hold.record().released = true;
}

} // namespace wirely
