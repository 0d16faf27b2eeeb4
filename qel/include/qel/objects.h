// The object model at run time: method look-up, fields, conformance and support, and the
// making of records, arrays, strings and vectors.
//
// Dispatch is by column: a message's methodColumn indexes the receiver class's
// methodTable, and the entry found counts only when it names the same message (columns
// are shared between unrelated classes). Fields go through fieldColumn, fieldMap and
// slotTable the same way, conformance through ownParentColumn and parentTable.
//
// Every operation works on the calling machine: the receiver or object is the Value on
// the stack top, results go to the accumulator, and nothing is popped. A failed look-up
// raises kRuntimeFailure before anything is pushed.
//
// Running a method is the interpreter's business: fqLookupMethod and
// fqLookupInheritedMethod answer the MethodEntry whose code is to run, in the module of
// the entry's owner class, with a NONE result slot pushed above the receiver.
#pragma once

#include <cstdint>

#include "qel/machine.h"
#include "qel/records.h"

extern "C" {
// The class of a Value; raises for a tag that has none (or an unbound basic class).
QEL_API qel::ClassRecord* fqClassOf(qel::Machine* machine, qel::Value value);

// The method the stack-top receiver's class answers for message; raises when none.
QEL_API qel::MethodEntry* fqLookupMethod(qel::Machine* machine, qel::MessageRecord* message);
// Inherited call: the method of ancestor for message, where ancestor must be a proper
// ancestor of the receiver's class; clears the scratch register first.
QEL_API qel::MethodEntry* fqLookupInheritedMethod(qel::Machine* machine, qel::ClassRecord* ancestor,
                                                  qel::MessageRecord* message);

// accumulator = field message of the heap object on the stack top.
QEL_API void fqGet(qel::Machine* machine, qel::MessageRecord* message);
// Field message of the stack-top object := the Value one slot below. A permanent object
// needs the kernel writer lock; the value then moves into the kernel heap.
QEL_API void fqPut(qel::Machine* machine, qel::MessageRecord* message);
// accumulator = BOOLEAN: the stack-top Value's class is ancestor or descends from it.
QEL_API void fqConform(qel::Machine* machine, qel::ClassRecord* ancestor);
// accumulator = BOOLEAN: the stack-top Value's class has message as a field or method.
QEL_API void fqSupply(qel::Machine* machine, qel::MessageRecord* message);
// 0 for an object that is not permanent; 1 for a permanent one when this machine holds
// the kernel writer lock; raises otherwise.
QEL_API int32_t fqTestHeap(qel::Machine* machine, const qel::Value* object);

// accumulator = a default instance of the class.
QEL_API void fqCreateRecord(qel::Machine* machine, qel::ClassRecord* objectClass);
// accumulator = an ARRAY of n Values copied from source (element 0 first), or all NONE.
QEL_API void fqCreateArray(qel::Machine* machine, int32_t n, const qel::Value* source);
// accumulator = a STRING of length bytes copied from bytes (or zero bytes) and a NUL.
QEL_API void fqCreateString(qel::Machine* machine, int32_t length, const char* bytes);
// accumulator = an instance of a vector class holding a copy of size bytes of data.
QEL_API void fqCreateVector(qel::Machine* machine, qel::ClassRecord* vectorClass, int32_t size,
                            const void* data);

// The same through a Q_ identifier of the current frame's module.
QEL_API void fqGetID(qel::Machine* machine, uint16_t id);
QEL_API void fqPutID(qel::Machine* machine, uint16_t id);
QEL_API void fqCreateID(qel::Machine* machine, uint16_t id);
QEL_API void fqConformID(qel::Machine* machine, uint16_t id);
QEL_API void fqSupplyID(qel::Machine* machine, uint16_t id);

// 1 when machine holds the kernel writer lock.
QEL_API int32_t fqHoldsKernelWriter(qel::Machine* machine);
}
