// The kernel record and the named records of its dictionaries.
//
// Everything the kernel knows by name hangs off one KernelRecord (gqKernel): six
// dictionaries (modules, classes, messages, named objects, programs, shared variables),
// each a fixed table of 1993 buckets of singly linked records, newest first. Names hash
// and compare without regard to case (names.h), so a bucket is fqComputeName(name) % 1993.
//
// Every record is a kernel chunk and is never freed one by one: deleting a record only
// unlinks it, and the kernel collector reclaims what its roots no longer reach. The
// records begin with the same fields (next, name, bucket, module), so one set of
// dictionary routines serves them all; ModuleRecord (module.h) shares the first three.
//
// The class model lives here too: a class's own fields, methods and parents, and the
// dispatch tables that flattening builds from them. Every message carries one global
// field column and one global method column, every class used as an ancestor one global
// parent column; a class's tables are indexed by those columns, so a field read, a method
// look-up or a conformance test is a bounds check plus one table read (objects.h).
#pragma once

#include <pthread.h>

#include <cstdint>

#include "qel/memory.h"
#include "qel/module.h"
#include "qel/reports.h"

namespace qel {

struct ClassRecord;
struct MessageRecord;
struct FieldEntry;
struct MethodEntry;
struct ParentEntry;
struct CodeBlock;    // a routine's byte code (interpreter); a kernel chunk
struct ParserRecord; // the compiler's state

constexpr uint32_t kBucketCount = 1993;
constexpr int kBasicClassCount = 20;
constexpr int kKernelMessageCount = 26;
constexpr int kLargestColumn = 32766;       // columns are signed 16-bit: 32767 per table
constexpr uint16_t kFreeFieldSlot = 0xFFFF; // fieldMap entry of an unused column
constexpr uint32_t kCodeBufferSize = 65536;
constexpr uint32_t kLabelCount = 1024;
constexpr uint32_t kOptionBytes = 1024;

// Basic class numbers: 0 to 11 are the classes of the immediate tags.
enum BasicClass : int {
    kClassString = 12,
    kClassVector = 13,
    kClassBooleans = 14,
    kClassCharacters = 15,
    kClassIntegers = 16,
    kClassRationals = 17,
    kClassReals = 18,
    kClassArray = 19,
};

// One dictionary: bucket heads, newest record first in each bucket.
template <typename Record> struct Dictionary {
    uint32_t bucketCount; // always kBucketCount
    Record** buckets;     // a kernel chunk of bucketCount heads
};

// A class: its own fields, methods and parents, and the tables flattening builds.
struct ClassRecord {
    ClassRecord* next;     // next record of the bucket
    char* name;            // a kernel chunk
    uint32_t bucket;       // bucket index
    ModuleRecord* module;  // owning module
    int16_t file;          // declaration file (index into the module's files), -1 when none
    int16_t line;          // declaration line, -1 when none
    int8_t level;          // visibility: 0 private, 1 and up exported
    uint8_t holdsValues;   // instances are rows of Values the collector scans
    uint16_t elementKind;  // packed vectors: 1 BOOLEANS .. 5 REALS, else 0
    int32_t valueTag;      // tag of instances: 0..11 immediate, -1 heap
    FieldEntry* fieldList; // own fields, newest first
    MethodEntry* methodList;
    ParentEntry* parentList;
    uint16_t fieldSlots;    // Values in an instance after flattening
    int16_t topFieldColumn; // highest column in use, -1 when none
    int16_t topMethodColumn;
    int16_t topParentColumn;
    FieldEntry** slotTable;          // field entry by instance slot
    uint16_t* fieldMap;              // per field column the slot, kFreeFieldSlot when unused
    MethodEntry** methodTable;       // per method column the method answered, or null
    ParentEntry** parentTable;       // per parent column an entry naming the ancestor, or null
    int16_t ownParentColumn;         // this class's column in its descendants' parent tables
    uint8_t flattened;               // 1 while the tables are valid
    uint8_t visiting;                // set while its parents are flattened (cycle detection)
    ParentEntry* temporaryParent;    // flattening: the entry that reached this ancestor
    ClassRecord* temporaryLink;      // flattening: link of the kernel's parent list
    ClassRecord* temporaryClassLink; // column moves: link of the classes to update
    uint64_t indexingNote;           // the interpreter's note of how its objects answer `@`
    uint64_t equalityNote;           // and `=` and `<>`
};

// A message; module null means global, shared by all modules.
struct MessageRecord {
    MessageRecord* next;
    char* name;
    uint32_t bucket;
    ModuleRecord* module;
    int16_t fieldColumn;          // global field column, -1 until assigned
    int16_t methodColumn;         // global method column, -1 until assigned
    FieldEntry* temporaryField;   // flattening: the field entry seen
    MethodEntry* temporaryMethod; // flattening: the method entry seen
    MessageRecord* temporaryLink; // flattening: link of the kernel's field or method list
};

// A named object; its Value lives in the module's reference slot.
struct ObjectRecord {
    ObjectRecord* next;
    char* name;
    uint32_t bucket;
    ModuleRecord* module;
    int16_t file;
    int16_t line;
    int8_t level;
    uint16_t slot; // slot in the module's reference table
};

// A pending run of a program: queued, running, then finished (program cleared). Its
// creator resolves it; the record is a kernel chunk owned by the creator's futures list.
struct FutureRecord {
    Machine* creator;         // the machine that started the run; null once abandoned
    FutureRecord* next;       // next future of the creator's list (Machine::futures)
    ProgramRecord* program;   // set while queued or running, null once finished
    FutureRecord* queueLink;  // next future of the program's queue
    pthread_mutex_t mutex;    // guards program, creator and the outcome
    pthread_cond_t condition; // signalled when the run finishes
    Value value;              // the arguments ARRAY, then NONE, then the result
    HeapSegment* privateHeap; // the copied graph of value, or null
    uint8_t resolve;          // the creator wants it resolved
    uint8_t failed;           // the run ended with an error (error holds its code)
    int32_t error;
};

// A program: byte code run on the machines of its worker pool.
struct ProgramRecord {
    ProgramRecord* next;
    char* name;
    uint32_t bucket;
    ModuleRecord* module;
    int16_t file;
    int16_t line;
    int8_t level;
    uint16_t slot;
    CodeBlock* code;           // the program's byte code (a kernel chunk)
    uint32_t heapSize;         // machine heap segment size of its machines
    uint32_t stackSize;        // stack bytes of its machines
    uint32_t poolSize;         // worker machines wanted (1)
    Machine* pool;             // its worker machines, through Machine::nextInPool
    pthread_mutex_t poolMutex; // guards every field below and the sizes
    pthread_cond_t poolCondition; // signalled when work arrives
    FutureRecord* queue;          // futures waiting for a machine
    uint32_t idle;                // workers waiting for work
    uint32_t workers;             // worker machines alive
    uint32_t queued;              // futures in the queue
    // At the head of the queue while the pool stops: workers that meet it leave; its
    // queueLink saves the queue and its condition tells that the last worker has left.
    FutureRecord stopMarker;
};

// A shared variable: owned by one machine at a time.
struct VariableRecord {
    VariableRecord* next;
    char* name;
    uint32_t bucket;
    ModuleRecord* module;
    int16_t file;
    int16_t line;
    int8_t level;
    uint16_t slot;
    Machine* owner;            // the machine that owns it, or null
    VariableRecord* nextOwned; // link in the owner's list (Machine::variables)
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    Value value;              // its value; while unowned it lies in privateHeap
    HeapSegment* privateHeap; // the copied graph of value while nobody owns it
};

// An own field of a class.
struct FieldEntry {
    FieldEntry* next; // next in the owner's fieldList
    MessageRecord* message;
    ClassRecord* owner;
    int16_t file;
    int16_t line;
    uint16_t slot; // working value of flattening
};

// An own method of a class.
struct MethodEntry {
    MethodEntry* next;
    MessageRecord* message;
    ClassRecord* owner;
    int16_t file;
    int16_t line;
    uint32_t routineForm; // the interpreter's note of the routine's form; 0 until it first runs
    CodeBlock* code;      // the routine's byte code (a kernel chunk), run in owner->module
};

// An own parent of a class.
struct ParentEntry {
    ParentEntry* next;
    ClassRecord* parent;
    ClassRecord* owner;
};

// Everything the kernel knows.
struct KernelRecord {
    Dictionary<ModuleRecord> modules;
    Dictionary<ClassRecord> classes;
    Dictionary<MessageRecord> messages;
    Dictionary<ObjectRecord> objects;
    Dictionary<ProgramRecord> programs;
    Dictionary<VariableRecord> variables;
    ClassRecord** basicClasses;     // kBasicClassCount entries, filled by fqBindKernel
    MessageRecord** kernelMessages; // kKernelMessageCount entries
    int32_t errorCount;             // reported errors since the last fqTestKernelError
    uint8_t debug;                  // debug mode, initially 1
    uint8_t thirdFlag;              // configuration flag 3, read by nothing
    uint8_t secondFlag;             // configuration flag 2, read by nothing
    uint8_t exportByDefault;        // visibility a parsed source file starts with
    char options[kOptionBytes];     // NUL-terminated names, ended by an empty name
    uint32_t codeLength;            // code generator: bytes in codeBuffer
    uint8_t* codeBuffer;            // kCodeBufferSize bytes
    uint32_t labelCount;
    uint32_t* labelTable;         // kLabelCount positions
    uint8_t* columnMap;           // kLargestColumn + 1 bytes of scratch for column searches
    MessageRecord* flattenFields; // temporary lists of one flattening
    MessageRecord* flattenMethods;
    ClassRecord* flattenParents;
    HeapSegment* firstKernelHeap; // the first kernel heap (sized at start-up)
    HeapSegment* kernelHeaps;     // all kernel heaps, newest first, through next
    uint32_t kernelHeapPeak;
    uint32_t kernelHeapUsed;
    uint32_t machineHeapSize; // default heap segment size of new programs
    uint32_t stackSize;       // default stack bytes of new programs
    Machine* mainMachine;     // the main machine while it runs
    Machine* writer;          // the machine holding the kernel writer lock
    int32_t readers;
    int32_t writerDepth;
    pthread_mutex_t lock;
    pthread_cond_t readersGone;
    pthread_cond_t writerGone;
    char* basePath; // always null
};

} // namespace qel

extern "C" {
QEL_API extern qel::KernelRecord* gqKernel;
QEL_API extern const char* const gqKernelMessageNames[qel::kKernelMessageCount];
QEL_API extern const char* const gqKernelClassNames[qel::kBasicClassCount];

// Creates the kernel record (in a kernel chunk), its first kernel heap and the 26 global
// kernel messages; registers the records as roots of the kernel collector.
QEL_API void fqInitializeKernel(uint32_t kernelHeapSize, uint32_t machineHeapSize, uint32_t stackSize);
// Releases the record's locks and forgets it (its memory goes with the blocks).
QEL_API void fqTerminateKernel();
// Binds basic classes 0..19 to the classes of the KERNEL module.
QEL_API void fqBindKernel(qel::ModuleRecord* module);
// Raises kReportedErrors on the writer machine when errors were reported.
QEL_API void fqTestKernelError();

// Classes, named objects, programs and shared variables.
QEL_API qel::ClassRecord* fqCreateClass(char* name, qel::ModuleRecord* module, int8_t level, int16_t file,
                                        int16_t line);
QEL_API qel::ObjectRecord* fqCreateObject(char* name, qel::ModuleRecord* module, int8_t level, int16_t file,
                                          int16_t line, uint16_t slot);
QEL_API qel::ProgramRecord* fqCreateProgram(char* name, qel::ModuleRecord* module, int8_t level, int16_t file,
                                            int16_t line, uint16_t slot, qel::CodeBlock* code);
QEL_API qel::VariableRecord* fqCreateVariable(char* name, qel::ModuleRecord* module, int8_t level,
                                              int16_t file, int16_t line, uint16_t slot);
QEL_API qel::ClassRecord* fqGetClass(const char* name, qel::ModuleRecord* module, int32_t minimumLevel);
QEL_API qel::ObjectRecord* fqGetObject(const char* name, qel::ModuleRecord* module, int32_t minimumLevel);
QEL_API qel::ProgramRecord* fqGetProgram(const char* name, qel::ModuleRecord* module, int32_t minimumLevel);
QEL_API qel::VariableRecord* fqGetVariable(const char* name, qel::ModuleRecord* module, int32_t minimumLevel);
QEL_API int32_t fqCountClasses(const char* name, qel::ClassRecord** record);
QEL_API int32_t fqCountObjects(const char* name, qel::ObjectRecord** record);
QEL_API int32_t fqCountPrograms(const char* name, qel::ProgramRecord** record);
QEL_API int32_t fqCountVariables(const char* name, qel::VariableRecord** record);
QEL_API qel::ClassRecord* fqGetNextClass(qel::ClassRecord* record);
QEL_API qel::ObjectRecord* fqGetNextObject(qel::ObjectRecord* record);
QEL_API qel::ProgramRecord* fqGetNextProgram(qel::ProgramRecord* record);
QEL_API qel::VariableRecord* fqGetNextVariable(qel::VariableRecord* record);
QEL_API void fqDeleteClass(qel::ClassRecord* record);
QEL_API void fqDeleteObject(qel::ObjectRecord* record);
QEL_API void fqDeleteProgram(qel::ProgramRecord* record);
QEL_API void fqDeleteVariable(qel::VariableRecord* record);

// Messages: module null makes and finds global messages.
QEL_API qel::MessageRecord* fqCreateMessage(char* name, qel::ModuleRecord* module);
QEL_API qel::MessageRecord* fqGetMessage(const char* name, qel::ModuleRecord* module);
QEL_API int32_t fqCountMessages(const char* name);
QEL_API qel::MessageRecord* fqGetNextMessage(qel::MessageRecord* record);
QEL_API void fqDeleteMessage(qel::MessageRecord* record);

// Modules.
QEL_API qel::ModuleRecord* fqCreateModule(const char* name);
QEL_API qel::ModuleRecord* fqGetModule(const char* name);
QEL_API qel::ModuleRecord* fqGetNextModule(qel::ModuleRecord* record);
// Deletes a document module (no bundle, no classes, messages, programs or variables) and
// its named objects; any other module is refused with a report and kReportedErrors.
QEL_API void fqDeleteModule(qel::ModuleRecord* module);

// Class building; clashes are reported (fqReportError) and nothing is added.
QEL_API void fqCreateField(qel::ClassRecord* owner, qel::MessageRecord* message, int16_t file, int16_t line);
QEL_API void fqCreateMethod(qel::ClassRecord* owner, qel::MessageRecord* message, int16_t file, int16_t line,
                            qel::CodeBlock* code);
QEL_API void fqCreateParent(qel::ClassRecord* owner, qel::ClassRecord* parent);
// Flattens every class that needs it; fqInheritAll first resets every class.
QEL_API void fqInherit();
QEL_API void fqInheritAll();
// Reports at the class's declaration when it is known.
QEL_API void fqReportClassError(qel::ClassRecord* owner, const char* format, ...) QEL_PRINTF(2, 3);
QEL_API void fqReportClassWarning(qel::ClassRecord* owner, const char* format, ...) QEL_PRINTF(2, 3);
}
