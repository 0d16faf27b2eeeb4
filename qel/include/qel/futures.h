// Shared variables, program runs and futures.
//
// Machines never share heap objects. A future is the pending result of a run of a program
// on a worker machine; its creator resolves it in place, replacing every reference to it
// by the result. A shared variable belongs to at most one machine at a time; reading or
// assigning it takes ownership (waiting while another machine owns it) and `share` gives
// it up. Values cross machines only as copies in private heaps, after every future inside
// them was resolved.
#pragma once

#include <cstdint>

#include "qel/machine.h"
#include "qel/records.h"

extern "C" {
// accumulator = reference slot `slot` of the running module; a shared variable is
// taken over and its value moved into this machine's heap.
QEL_API void fqFetch(qel::Machine* machine, uint16_t slot);
// Gives up this machine's ownership of the shared variable in slot.
QEL_API void fqShare(qel::Machine* machine, uint16_t slot);
// Takes ownership of the shared variable in slot and sets its value to the accumulator.
QEL_API void fqStore(qel::Machine* machine, uint16_t slot);
// The same three by a native's identifier (a reference slot of the frame's module).
QEL_API void fqStoreID(qel::Machine* machine, uint16_t id);
QEL_API void fqShareID(qel::Machine* machine, uint16_t id);
// Takes ownership of variable and puts its value in the accumulator.
QEL_API void fqFetchVariable(qel::Machine* machine, qel::VariableRecord* variable);
// Takes ownership of variable and makes the accumulator its value.
QEL_API void fqStoreVariable(qel::Machine* machine, qel::VariableRecord* variable);
// Gives variable up when this machine owns it; nothing otherwise.
QEL_API void fqShareVariable(qel::Machine* machine, qel::VariableRecord* variable);

// Queues a run of program with the count and arguments on the stack; accumulator = the FUTURE.
QEL_API void fqThread(qel::Machine* machine, qel::ProgramRecord* program);
// Queues a run with the INTEGER count on the stack top and the arguments below it (first
// argument nearest; nothing is popped) and answers its future.
QEL_API qel::FutureRecord* fqCreateFuture(qel::Machine* machine, qel::ProgramRecord* program);
// Replaces the FUTURE in the accumulator by its result, waiting for it when needed; a run
// that failed raises its code here.
QEL_API void fqEvaluateFuture(qel::Machine* machine, qel::Value future);
// Waits for every future the machine flagged and replaces all finished ones everywhere.
QEL_API void fqEvaluateFutures(qel::Machine* machine);
// Resolves every future reachable from the accumulator (and, withVariables, from the
// values of the machine's owned variables).
QEL_API void fqEvaluateMachineHeap(qel::Machine* machine, int32_t withVariables);
// 1 once the run of future has finished.
QEL_API int32_t fqAvailableFuture(qel::Machine* machine, qel::FutureRecord* future);
// Forgets a future of the machine without waiting for it; its record and result are
// freed when the run ends.
QEL_API void fqDeleteFuture(qel::Machine* machine, qel::FutureRecord* future);

// A worker machine for program (its chunk on behalf of machine), appended to the pool and
// started on its own thread. The caller holds the program's mutex.
QEL_API qel::Machine* fqCreateMachine(qel::Machine* machine, qel::ProgramRecord* program);
}
