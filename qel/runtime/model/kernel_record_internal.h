// Internals shared by the kernel record, the dictionaries and the class model.
#pragma once

#include <bit>

#include "qel/records.h"

namespace qel {

// A dictionary's bucket chunk holds, after its kBucketCount heads, one bit per bucket set
// while the bucket may hold records (set by every insert, cleared when an unlink empties
// it). Walks skip the ~2000 buckets by 64 at a time: a kernel has a few hundred records
// and walks its dictionaries on every load, flattening and collection.
constexpr uint32_t kOccupancyWords = (kBucketCount + 63) / 64;
// Bytes of a bucket chunk: the heads and the occupancy bits.
constexpr size_t kBucketChunkBytes = sizeof(void*) * kBucketCount + sizeof(uint64_t) * kOccupancyWords;

// The occupancy words that follow a dictionary's bucket heads.
template <typename Record> uint64_t* bucketOccupancy(const Dictionary<Record>& dictionary) {
    return reinterpret_cast<uint64_t*>(dictionary.buckets + kBucketCount);
}

// The first bucket from from on that may hold records, or kBucketCount when none does.
template <typename Record> uint32_t nextOccupiedBucket(const Dictionary<Record>& dictionary, uint32_t from) {
    const uint64_t* words = bucketOccupancy(dictionary);
    for (uint32_t word = from / 64; word < kOccupancyWords; ++word) {
        uint64_t bits = words[word];
        if (word == from / 64) bits &= ~uint64_t{0} << (from % 64);
        if (bits != 0) return word * 64 + static_cast<uint32_t>(std::countr_zero(bits));
    }
    return kBucketCount;
}

// Calls visit(record) for every record of a dictionary, in walk order (bucket order, and
// in a bucket newest first).
template <typename Record, typename Visit>
void forEachRecord(const Dictionary<Record>& dictionary, Visit visit) {
    if (dictionary.buckets == nullptr) return;
    for (uint32_t bucket = nextOccupiedBucket(dictionary, 0); bucket < kBucketCount;
         bucket = nextOccupiedBucket(dictionary, bucket + 1))
        for (Record* record = dictionary.buckets[bucket]; record != nullptr;) {
            Record* next = record->next; // visit may unlink the record
            visit(record);
            record = next;
        }
}

// The bucket of a name in every dictionary.
uint32_t nameBucket(const char* name);
// fqGetMessage and fqCreateMessage for a name whose bucket the caller has computed, so that
// a loader finding or else making a message hashes its name once.
MessageRecord* findMessageInBucket(uint32_t bucket, const char* name, ModuleRecord* module);
MessageRecord* createMessageInBucket(uint32_t bucket, char* name, ModuleRecord* module);

// Marks a machine as the kernel writer without taking the lock (fqLockKernelWriter in
// kernel.h takes the real one, with its reader hold and the chunk mutex). Kept for tests
// and tools that work on a kernel with no other thread.
void setKernelWriterHolder(Machine* machine);
void clearKernelWriterHolder();

} // namespace qel
