// The six dictionaries of the kernel record: create, get, count, walk and delete.
//
// A dictionary is a table of 1993 buckets; a record goes at the head of the bucket of its
// name, so walk order is bucket order and, within a bucket, newest first. Duplicates are
// allowed: the loader and the compiler report them. Deleting only unlinks: the kernel
// collector reclaims what nothing reaches any more.

#include <cstring>

#include "model/kernel_record_internal.h"
#include "model/model_reports.h"
#include "qel/names.h"
#include "qel/reports.h"

using namespace qel;

namespace {

uint32_t bucketOf(const char* name) {
    return nameBucket(name);
}

// A zero-filled record of kind Record in a kernel chunk.
template <typename Record> Record* newRecord() {
    // The zero fill gives every pointer null and every number 0, so the creators below set only
    // what must differ. The cast to void* tells the compiler that clearing a whole record bytewise
    // is intended.
    auto* record = static_cast<Record*>(fqCreateChunk(sizeof(Record)));
    std::memset(static_cast<void*>(record), 0, sizeof(Record));
    return record;
}

// bucket must equal nameBucket(name): lookups search only that bucket, so a record filed elsewhere
// would still be walked but not found by name. The record keeps the name pointer it is given, and
// no check for an equal name is made.
template <typename Record>
Record* insertInBucket(Dictionary<Record>& dictionary, Record* record, char* name, uint32_t bucket) {
    record->name = name;
    // Kept in the record so that unlink and nextRecord find its bucket again without hashing the
    // name.
    record->bucket = bucket;
    record->next = dictionary.buckets[record->bucket];
    dictionary.buckets[record->bucket] = record;
    // One bit per bucket, 64 to a word: bucket 130 sets bit 2 of word 2. The bit must be set
    // whenever the bucket holds a record, since nextRecord goes by these bits to pass over empty
    // buckets.
    bucketOccupancy(dictionary)[record->bucket / 64] |= uint64_t{1} << (record->bucket % 64);
    return record;
}

template <typename Record> Record* insert(Dictionary<Record>& dictionary, Record* record, char* name) {
    return insertInBucket(dictionary, record, name, bucketOf(name));
}

// Fills the fields that classes, objects, programs and variables share.
template <typename Record>
Record* newNamed(Dictionary<Record>& dictionary, char* name, ModuleRecord* module, int8_t level, int16_t file,
                 int16_t line) {
    // Fields not set here stay zero until the calling creator fills them, which happens after the
    // record is already linked into its bucket.
    Record* record = newRecord<Record>();
    record->module = module;
    record->file = file;
    record->line = line;
    record->level = level;
    return insert(dictionary, record, name);
}

// First record of the name's bucket with at least the level, of the module when given.
template <typename Record>
Record* getNamed(const Dictionary<Record>& dictionary, const char* name, ModuleRecord* module,
                 int32_t minimumLevel) {
    // New records go in at the head, so among several that match, the one created last is
    // returned. A null module matches records of every module, not just those without one.
    for (Record* record = dictionary.buckets[bucketOf(name)]; record != nullptr; record = record->next)
        if (record->level >= minimumLevel && (module == nullptr || record->module == module) &&
            fqCompareName(record->name, name) == 0)
            return record;
    return nullptr;
}

// Counts the exported records of a name at the highest level any of them has.
template <typename Record>
int32_t countNamed(const Dictionary<Record>& dictionary, const char* name, Record** out) {
    int32_t count = 0;
    // Starting at 1 leaves records of level 0 or below out of the count.
    int32_t level = 1;
    for (Record* record = dictionary.buckets[bucketOf(name)]; record != nullptr; record = record->next) {
        if (fqCompareName(record->name, name) != 0 || record->level < level) continue;
        if (record->level == level) {
            count += 1;
        } else {
            level = record->level;
            // A higher level discards what was counted so far. Records met with levels 1, 2, 1, 2
            // give counts 1, 1, 1, 2: the second starts over at level 2, the third is skipped, the
            // fourth is added. The result is 2 and out names the fourth record; out is left
            // untouched when the result is 0.
            count = 1;
        }
        *out = record;
    }
    return count;
}

// The record after record in walk order; null starts the walk.
template <typename Record> Record* nextRecord(const Dictionary<Record>& dictionary, Record* record) {
    // The walk keeps no state but the record itself, which must still be linked. unlink clears
    // next, so going on from a deleted record would jump to the following bucket and miss the rest
    // of its own; fetch the successor before deleting.
    uint32_t bucket = 0;
    if (record != nullptr) {
        if (record->next != nullptr) return record->next;
        bucket = record->bucket + 1;
    }
    // After a record of the last bucket, 1992, the search starts at 1993, which is kBucketCount,
    // and the walk ends with null.
    for (bucket = nextOccupiedBucket(dictionary, bucket); bucket < kBucketCount;
         bucket = nextOccupiedBucket(dictionary, bucket + 1))
        if (dictionary.buckets[bucket] != nullptr) return dictionary.buckets[bucket];
    return nullptr;
}

template <typename Record> void unlink(Dictionary<Record>& dictionary, Record* record) {
    // link points at the pointer that leads to the current record, be it the bucket head or a
    // predecessor's next, so removing the first record needs no special case. A record that is not
    // in its bucket leaves the dictionary unchanged.
    for (Record** link = &dictionary.buckets[record->bucket]; *link != nullptr; link = &(*link)->next)
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            // The occupancy bit covers the whole bucket, so it is cleared only when the last
            // record has gone; clearing it earlier would hide the remaining records from the walk.
            if (dictionary.buckets[record->bucket] == nullptr)
                bucketOccupancy(dictionary)[record->bucket / 64] &= ~(uint64_t{1} << (record->bucket % 64));
            return;
        }
}

// True when some record of the dictionary belongs to module.
template <typename Record> bool ownsAny(const Dictionary<Record>& dictionary, ModuleRecord* module) {
    // The callback cannot stop the walk, so the time taken grows with the whole dictionary even
    // when an early record matches.
    bool found = false;
    forEachRecord(dictionary, [&](Record* record) { found = found || record->module == module; });
    return found;
}

} // namespace

namespace qel {

// The result is below kBucketCount, so it can index the buckets directly: a computed name of 2000
// gives bucket 7. A caller can work it out once and pass it to both findMessageInBucket and
// createMessageInBucket.
uint32_t nameBucket(const char* name) {
    return fqComputeName(name) % kBucketCount;
}

// The module must match exactly: null finds only messages without a module, unlike getNamed, where
// null accepts any. bucket must come from nameBucket for the same name.
MessageRecord* findMessageInBucket(uint32_t bucket, const char* name, ModuleRecord* module) {
    for (MessageRecord* record = gqKernel->messages.buckets[bucket]; record != nullptr; record = record->next)
        if (record->module == module && fqCompareName(record->name, name) == 0) return record;
    return nullptr;
}

MessageRecord* createMessageInBucket(uint32_t bucket, char* name, ModuleRecord* module) {
    auto* record = newRecord<MessageRecord>();
    record->module = module;
    // Zero is a valid column, so the zero fill cannot stand for "none". buildTable takes a
    // negative column as a message still to be given one.
    record->fieldColumn = -1;
    record->methodColumn = -1;
    return insertInBucket(gqKernel->messages, record, name, bucket);
}

} // namespace qel

extern "C" {

// ---- classes ----

ClassRecord* fqCreateClass(char* name, ModuleRecord* module, int8_t level, int16_t file, int16_t line) {
    ClassRecord* record = newNamed(gqKernel->classes, name, module, level, file, line);
    record->holdsValues = 1;
    record->valueTag = kTagObject;
    // A top of -1 means an empty table: loops from column 0 up to the top then do nothing, and
    // holds rejects every column before touching the table pointer, which is still null.
    record->topFieldColumn = -1;
    record->topMethodColumn = -1;
    record->topParentColumn = -1;
    // Stays -1 until this class first appears as an ancestor in some class's parent table, which
    // then assigns the column.
    record->ownParentColumn = -1;
    return record;
}
ClassRecord* fqGetClass(const char* name, ModuleRecord* module, int32_t minimumLevel) {
    return getNamed(gqKernel->classes, name, module, minimumLevel);
}
int32_t fqCountClasses(const char* name, ClassRecord** record) {
    return countNamed(gqKernel->classes, name, record);
}
ClassRecord* fqGetNextClass(ClassRecord* record) {
    return nextRecord(gqKernel->classes, record);
}
void fqDeleteClass(ClassRecord* record) {
    unlink(gqKernel->classes, record);
}

// ---- named objects ----

ObjectRecord* fqCreateObject(char* name, ModuleRecord* module, int8_t level, int16_t file, int16_t line,
                             uint16_t slot) {
    ObjectRecord* record = newNamed(gqKernel->objects, name, module, level, file, line);
    record->slot = slot;
    return record;
}
ObjectRecord* fqGetObject(const char* name, ModuleRecord* module, int32_t minimumLevel) {
    return getNamed(gqKernel->objects, name, module, minimumLevel);
}
int32_t fqCountObjects(const char* name, ObjectRecord** record) {
    return countNamed(gqKernel->objects, name, record);
}
ObjectRecord* fqGetNextObject(ObjectRecord* record) {
    return nextRecord(gqKernel->objects, record);
}
void fqDeleteObject(ObjectRecord* record) {
    unlink(gqKernel->objects, record);
}

// ---- programs ----

ProgramRecord* fqCreateProgram(char* name, ModuleRecord* module, int8_t level, int16_t file, int16_t line,
                               uint16_t slot, CodeBlock* code) {
    ProgramRecord* record = newNamed(gqKernel->programs, name, module, level, file, line);
    record->slot = slot;
    record->code = code;
    // Both sizes are taken from the kernel at this moment; changing the kernel's values later does
    // not alter programs that already exist.
    record->heapSize = gqKernel->machineHeapSize;
    record->stackSize = gqKernel->stackSize;
    record->poolSize = 1;
    // The mutexes and conditions live inside the record, so it must not be copied or moved
    // bytewise once they are initialised. fqDeleteProgram destroys the same four.
    pthread_mutex_init(&record->poolMutex, nullptr);
    pthread_cond_init(&record->poolCondition, nullptr);
    pthread_mutex_init(&record->stopMarker.mutex, nullptr);
    pthread_cond_init(&record->stopMarker.condition, nullptr);
    // Leads from the marker embedded in the record back to the program that contains it.
    record->stopMarker.program = record;
    return record;
}
ProgramRecord* fqGetProgram(const char* name, ModuleRecord* module, int32_t minimumLevel) {
    return getNamed(gqKernel->programs, name, module, minimumLevel);
}
int32_t fqCountPrograms(const char* name, ProgramRecord** record) {
    return countNamed(gqKernel->programs, name, record);
}
ProgramRecord* fqGetNextProgram(ProgramRecord* record) {
    return nextRecord(gqKernel->programs, record);
}
void fqDeleteProgram(ProgramRecord* record) {
    // POSIX requires that no thread holds these mutexes or waits on these conditions when they are
    // destroyed. The record's memory remains after unlinking, but its locks may no longer be used.
    pthread_cond_destroy(&record->stopMarker.condition);
    pthread_mutex_destroy(&record->stopMarker.mutex);
    pthread_cond_destroy(&record->poolCondition);
    pthread_mutex_destroy(&record->poolMutex);
    unlink(gqKernel->programs, record);
}

// ---- shared variables ----

VariableRecord* fqCreateVariable(char* name, ModuleRecord* module, int8_t level, int16_t file, int16_t line,
                                 uint16_t slot) {
    VariableRecord* record = newNamed(gqKernel->variables, name, module, level, file, line);
    record->slot = slot;
    pthread_mutex_init(&record->mutex, nullptr);
    pthread_cond_init(&record->condition, nullptr);
    return record;
}
VariableRecord* fqGetVariable(const char* name, ModuleRecord* module, int32_t minimumLevel) {
    return getNamed(gqKernel->variables, name, module, minimumLevel);
}
int32_t fqCountVariables(const char* name, VariableRecord** record) {
    return countNamed(gqKernel->variables, name, record);
}
VariableRecord* fqGetNextVariable(VariableRecord* record) {
    return nextRecord(gqKernel->variables, record);
}
void fqDeleteVariable(VariableRecord* record) {
    // As with programs, no thread may still hold the mutex or wait on the condition here.
    pthread_cond_destroy(&record->condition);
    pthread_mutex_destroy(&record->mutex);
    unlink(gqKernel->variables, record);
}

// ---- messages ----

MessageRecord* fqCreateMessage(char* name, ModuleRecord* module) {
    return createMessageInBucket(bucketOf(name), name, module);
}
MessageRecord* fqGetMessage(const char* name, ModuleRecord* module) {
    return findMessageInBucket(bucketOf(name), name, module);
}
int32_t fqCountMessages(const char* name) {
    int32_t count = 0;
    // Counts only messages without a module; one of the same name that belongs to a module is
    // passed over.
    for (MessageRecord* record = gqKernel->messages.buckets[bucketOf(name)]; record != nullptr;
         record = record->next)
        if (record->module == nullptr && fqCompareName(record->name, name) == 0) count += 1;
    return count;
}
MessageRecord* fqGetNextMessage(MessageRecord* record) {
    return nextRecord(gqKernel->messages, record);
}
void fqDeleteMessage(MessageRecord* record) {
    unlink(gqKernel->messages, record);
}

// ---- modules ----

ModuleRecord* fqCreateModule(const char* name) {
    auto* record = newRecord<ModuleRecord>();
    // The other creators store the name pointer they are handed; here the name arrives as const,
    // so the record gets the result of fqCreateName instead.
    return insert(gqKernel->modules, record, fqCreateName(name));
}
ModuleRecord* fqGetModule(const char* name) {
    // Modules are looked up by name alone, with no level or owner to tell equals apart, so the
    // newest of several wins.
    for (ModuleRecord* record = gqKernel->modules.buckets[bucketOf(name)]; record != nullptr;
         record = record->next)
        if (fqCompareName(record->name, name) == 0) return record;
    return nullptr;
}
ModuleRecord* fqGetNextModule(ModuleRecord* record) {
    return nextRecord(gqKernel->modules, record);
}

// Removes a module that has no bundle and owns no class, message, program or variable; objects are
// the one kind of content it may have. All checks come before the first change, so a refused
// module is left as it was, with an error reported.
void fqDeleteModule(ModuleRecord* module) {
    KernelRecord* kernel = gqKernel;
    if (module->bundle != nullptr || ownsAny(kernel->classes, module) || ownsAny(kernel->messages, module) ||
        ownsAny(kernel->programs, module) || ownsAny(kernel->variables, module)) {
        reportModelError(nullptr, -1, "the module %s is no document", module->name);
        fqTestKernelError();
        return;
    }
    // The module's objects go as well; left linked, they would still be found by name while
    // pointing to a module no longer in its dictionary.
    forEachRecord(kernel->objects, [&](ObjectRecord* object) {
        if (object->module == module) unlink(kernel->objects, object);
    });
    unlink(kernel->modules, module);
    // Unlinking does not free the record, so the reference is dropped here to keep the module from
    // leading to its dispatcher any longer.
    module->dispatcher = nullptr;
}

} // extern "C"
