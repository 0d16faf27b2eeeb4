// Internals shared by the kernel record, the dictionaries and the class model.
#pragma once

#include "qel/records.h"

namespace qel {

// Calls visit(record) for every record of a dictionary, in walk order.
template <typename Record, typename Visit>
void forEachRecord(const Dictionary<Record>& dictionary, Visit visit) {
    if (dictionary.buckets == nullptr) return;
    for (uint32_t bucket = 0; bucket < dictionary.bucketCount; ++bucket)
        for (Record* record = dictionary.buckets[bucket]; record != nullptr;) {
            Record* next = record->next; // visit may unlink the record
            visit(record);
            record = next;
        }
}

// Stand-in for the kernel lock's writer side until the lock exists: records which machine
// holds the writer lock (fqLockKernelWriter will set KernelRecord::writer itself).
void setKernelWriterHolder(Machine* machine);
void clearKernelWriterHolder();

} // namespace qel
