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

// Marks a machine as the kernel writer without taking the lock (fqLockKernelWriter in
// kernel.h takes the real one, with its reader hold and the chunk mutex). Kept for tests
// and tools that work on a kernel with no other thread.
void setKernelWriterHolder(Machine* machine);
void clearKernelWriterHolder();

} // namespace qel
