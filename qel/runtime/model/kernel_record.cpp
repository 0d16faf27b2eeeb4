// The kernel record: its creation, binding to the KERNEL module, the error test of loads,
// and the kernel collector's roots for every record it holds.

#include "interpreter/interpreter_epoch.h"
#include "memory/chunks_internal.h"
#include "memory/kernel_roots.h"
#include "model/kernel_record_internal.h"
#include "model/model_reports.h"
#include "programs/futures_internal.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/names.h"
#include "qel/objects.h"
#include "qel/reports.h"

using namespace qel;

// Builds and tears down the one kernel record, fills its table of basic classes from a module, and
// turns counted load errors into a raise on a machine. fqInitializeKernel comes first: it
// publishes gqKernel and registers the root through which a collection marks what the record
// reaches. fqBindKernel needs that record and a module that defines the basic classes.
// gqArrayClass repeats one entry of the basicClasses table, so it is reset wherever gqKernel is
// set or dropped.
std::atomic<const ClassRecord*> qel::gqArrayClass{nullptr};

extern "C" {

KernelRecord* gqKernel = nullptr;

// The position is the index in kernelMessages: "binary +" is entry 0 here and there. Moving a name
// changes which message an index yields.
const char* const gqKernelMessageNames[kKernelMessageCount] = {
    "binary +",  "binary and", "binary @",  "binary &",   "binary |", "binary ^",  "binary /",
    "binary =",  "binary <",   "binary <=", "binary %",   "binary >", "binary >=", "binary *",
    "binary <>", "binary or",  "binary -",  "binary xor", "unary ~",  "unary #",   "unary -",
    "unary not", "unary +",    "Compare",   "Dub",        "File"};

// The order carries meaning: fqBindKernel derives value tags and element kinds from the position
// of a name.
const char* const gqKernelClassNames[kBasicClassCount] = {
    "NONE",     "BOOLEAN",    "CHARACTER", "INTEGER",   "RATIONAL", "REAL",   "HANDLE",
    "POINTER",  "TYPE",       "MESSAGE",   "MACHINE",   "FUTURE",   "STRING", "VECTOR",
    "BOOLEANS", "CHARACTERS", "INTEGERS",  "RATIONALS", "REALS",    "ARRAY"};
}

namespace {

// ---- marking: one function per record kind, in the order of the root list ----

void markModule(ModuleRecord* module) {
    fqMarkChunk(module);
    fqMarkChunk(module->name);
    fqMarkChunk(module->references);
    fqMarkChunk(module->libraries);
    // The array and its entries are separate chunks, so each entry gets its own mark.
    if (module->files != nullptr) {
        fqMarkChunk(module->files);
        for (uint16_t i = 0; i < module->fileCount; ++i)
            fqMarkChunk(module->files[i]);
    }
    fqMarkChunk(module->path);
}

void markMessage(MessageRecord* message) {
    fqMarkChunk(message);
    fqMarkChunk(message->name);
    // These working links are not marked but dropped, since one left from earlier use could name a
    // chunk that the collection frees. A collection must therefore not fall between setting and
    // using them.
    message->temporaryField = nullptr;
    message->temporaryMethod = nullptr;
    message->temporaryLink = nullptr;
}

// Entries are marked through the three lists. The tables get one mark each and no walk, so an
// entry has to be on some class's list to be marked here.
void markClass(ClassRecord* owner) {
    fqMarkChunk(owner);
    fqMarkChunk(owner->name);
    for (FieldEntry* field = owner->fieldList; field != nullptr; field = field->next)
        fqMarkChunk(field);
    for (MethodEntry* method = owner->methodList; method != nullptr; method = method->next) {
        fqMarkChunk(method);
        fqMarkChunk(method->code);
    }
    for (ParentEntry* parent = owner->parentList; parent != nullptr; parent = parent->next)
        fqMarkChunk(parent);
    fqMarkChunk(owner->slotTable);
    fqMarkChunk(owner->fieldMap);
    fqMarkChunk(owner->methodTable);
    fqMarkChunk(owner->parentTable);
    owner->temporaryParent = nullptr;
    owner->temporaryLink = nullptr;
    owner->temporaryClassLink = nullptr;
}

template <typename Record> void markNamed(Record* record) {
    fqMarkChunk(record);
    fqMarkChunk(record->name);
}

void markSegments(HeapSegment* segment) {
    for (; segment != nullptr; segment = segment->next)
        fqMarkChunk(segment);
}

// A machine: its record, its heap, and the futures it made with their results.
void markMachine(Machine* machine) {
    // The main machine is null until it is set after fqInitializeKernel.
    if (machine == nullptr) return;
    fqMarkChunk(machine);
    markSegments(machine->firstHeap);
    markMachineFutures(machine);
}

void markProgram(ProgramRecord* program) {
    markNamed(program);
    fqMarkChunk(program->code);
    for (Machine* machine = program->pool; machine != nullptr; machine = machine->nextInPool)
        markMachine(machine);
    // Queued futures are marked with their creators' futures, or as abandoned ones.
}

void markVariable(VariableRecord* variable) {
    markNamed(variable);
    fqMarkChunk(variable->privateHeap);
}

// Reaches records through the dictionaries, so tables that point to the same records, such as
// basicClasses and kernelMessages, need a mark for their own chunk only.
void markKernel() {
    KernelRecord* kernel = gqKernel;
    if (kernel == nullptr) return;
    fqMarkChunk(kernel);
    fqMarkChunk(kernel->modules.buckets);
    fqMarkChunk(kernel->classes.buckets);
    fqMarkChunk(kernel->messages.buckets);
    fqMarkChunk(kernel->objects.buckets);
    fqMarkChunk(kernel->programs.buckets);
    fqMarkChunk(kernel->variables.buckets);
    forEachRecord(kernel->modules, markModule);
    forEachRecord(kernel->messages, markMessage);
    forEachRecord(kernel->classes, markClass);
    forEachRecord(kernel->objects, markNamed<ObjectRecord>);
    forEachRecord(kernel->programs, markProgram);
    forEachRecord(kernel->variables, markVariable);
    fqMarkChunk(kernel->basicClasses);
    fqMarkChunk(kernel->kernelMessages);
    fqMarkChunk(kernel->codeBuffer);
    fqMarkChunk(kernel->labelTable);
    fqMarkChunk(kernel->columnMap);
    // firstKernelHeap gets no mark of its own; it has to stay reachable from kernelHeaps through
    // the next links.
    markSegments(kernel->kernelHeaps);
    fqMarkChunk(kernel->basePath);
    kernel->flattenFields = nullptr;
    kernel->flattenMethods = nullptr;
    kernel->flattenParents = nullptr;
    markMachine(kernel->mainMachine);
}

// Drops the two globals that point into kernel memory and leaves the record itself untouched.
void forgetKernel() {
    gqKernel = nullptr;
    gqArrayClass.store(nullptr, std::memory_order_relaxed);
}

const KernelRoot kernelRoot{markKernel, forgetKernel};

template <typename Record> void makeDictionary(Dictionary<Record>& dictionary) {
    dictionary.bucketCount = kBucketCount;
    // The chunk has room for the occupancy words behind the heads, which forEachRecord reads.
    // Being zeroed, it is an empty dictionary: null heads and no bit set.
    dictionary.buckets = static_cast<Record**>(createClearedChunk(kBucketChunkBytes));
}

template <typename T> T* clearedChunk(size_t count) {
    return static_cast<T*>(createClearedChunk(sizeof(T) * count));
}

// The machine a load's errors are raised on: the writer, else the main machine.
Machine* errorMachine() {
    // The result is also null when the kernel has neither a writer nor a main machine;
    // fqTestKernelError checks for that.
    if (gqKernel == nullptr) return nullptr;
    return gqKernel->writer != nullptr ? gqKernel->writer : gqKernel->mainMachine;
}

} // namespace

namespace qel {

// The mutex covers just this assignment. Nothing waits for a present writer or for readers, and no
// condition is signalled.
void setKernelWriterHolder(Machine* machine) {
    pthread_mutex_lock(&gqKernel->lock);
    gqKernel->writer = machine;
    pthread_mutex_unlock(&gqKernel->lock);
}

void clearKernelWriterHolder() {
    setKernelWriterHolder(nullptr);
}

} // namespace qel

extern "C" {

void fqInitializeKernel(uint32_t kernelHeapSize, uint32_t machineHeapSize, uint32_t stackSize) {
    bumpClassEpoch();
    // Zeroed memory leaves writer, mainMachine and the flatten links null, so they are not set
    // below.
    auto* kernel = static_cast<KernelRecord*>(createClearedChunk(sizeof(KernelRecord)));
    makeDictionary(kernel->modules);
    makeDictionary(kernel->classes);
    makeDictionary(kernel->messages);
    makeDictionary(kernel->objects);
    makeDictionary(kernel->programs);
    makeDictionary(kernel->variables);
    // An entry stays null until fqBindKernel finds its class; basicClass in object_model.cpp
    // raises on a null one.
    kernel->basicClasses = clearedChunk<ClassRecord*>(kBasicClassCount);
    gqArrayClass.store(nullptr, std::memory_order_relaxed);
    kernel->kernelMessages = clearedChunk<MessageRecord*>(kKernelMessageCount);
    kernel->debug = 1;
    kernel->exportByDefault = 1;
    kernel->codeBuffer = clearedChunk<uint8_t>(kCodeBufferSize);
    kernel->labelTable = clearedChunk<uint32_t>(kLabelCount);
    // Columns run from 0 to kLargestColumn inclusive, hence the extra byte.
    kernel->columnMap = clearedChunk<uint8_t>(kLargestColumn + 1);
    kernel->firstKernelHeap = fqCreateHeap(kernelHeapSize);
    kernel->kernelHeaps = kernel->firstKernelHeap;
    kernel->machineHeapSize = machineHeapSize;
    kernel->stackSize = stackSize;
    pthread_mutex_init(&kernel->lock, nullptr);
    pthread_cond_init(&kernel->readersGone, nullptr);
    pthread_cond_init(&kernel->writerGone, nullptr);
    // Published once its tables, heap and locks exist, and before the loop below, whose
    // fqCreateMessage calls are handed no kernel.
    gqKernel = kernel;
    registerKernelRoot(&kernelRoot);
    // markMessage marks a message's name as a chunk, so each literal is first copied into one.
    for (int i = 0; i < kKernelMessageCount; ++i)
        kernel->kernelMessages[i] = fqCreateMessage(fqCreateName(gqKernelMessageNames[i]), nullptr);
}

// No thread may hold the lock or wait on a condition at this point. The memory is not freed here;
// with gqKernel null, markKernel no longer marks it.
void fqTerminateKernel() {
    if (gqKernel == nullptr) return;
    pthread_cond_destroy(&gqKernel->readersGone);
    pthread_cond_destroy(&gqKernel->writerGone);
    pthread_mutex_destroy(&gqKernel->lock);
    gqKernel = nullptr;
    gqArrayClass.store(nullptr, std::memory_order_relaxed);
}

void fqBindKernel(ModuleRecord* module) {
    bumpClassEpoch();
    for (int n = 0; n < kBasicClassCount; ++n) {
        ClassRecord* basic = fqGetClass(gqKernelClassNames[n], module, 1);
        // Going on after a missing class lets one load report all of them; the raise comes from
        // fqTestKernelError at the end.
        if (basic == nullptr) {
            reportModelError(nullptr, -1, "KERNEL!%s is no class", gqKernelClassNames[n]);
            continue;
        }
        // INTEGER, at position 3, gets value tag 3, so fqCreateRecord answers with a Value of tag
        // 3 and allocates nothing.
        if (n <= kTagFuture) {
            basic->valueTag = n;
            basic->holdsValues = 0;
        } else if (n == kClassString || n == kClassVector) {
            // Tested before the next range, which would also take these two: STRING lies two
            // places before BOOLEANS, and its element kind would come out as -1, stored as 65535.
            basic->holdsValues = 0;
        } else if (n < kClassArray) {
            basic->holdsValues = 0;
            // Counts from 1 at BOOLEANS. INTEGERS lies two places further and gets 3, which is
            // also the position of INTEGER.
            basic->elementKind = static_cast<uint16_t>(n - kClassBooleans + 1);
        }
        gqKernel->basicClasses[n] = basic;
    }
    gqArrayClass.store(gqKernel->basicClasses[kClassArray], std::memory_order_relaxed);
    fqTestKernelError();
}

// Raises once for all errors counted so far. The count is reset before fqJump, which does not
// return; otherwise the next test would raise for the same errors again.
void fqTestKernelError() {
    int32_t count = fqReportedErrorCount();
    if (count <= 0) return;
    Machine* machine = errorMachine();
    // With no machine to raise on, the count stays for the next test that has one.
    if (machine == nullptr) return;
    fqReportProgress("%d error(s)", count);
    fqResetReportedErrors();
    fqJump(machine, kReportedErrors);
}

int32_t fqHoldsKernelWriter(Machine* machine) {
    // A null machine has to be turned away here, because it would compare equal to the null writer
    // of an unlocked kernel.
    if (gqKernel == nullptr || machine == nullptr) return 0;
    pthread_mutex_lock(&gqKernel->lock);
    bool holds = gqKernel->writer == machine;
    pthread_mutex_unlock(&gqKernel->lock);
    return holds ? 1 : 0;
}

} // extern "C"
