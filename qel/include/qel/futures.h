// Shared variables, program runs and futures as the interpreter reaches them.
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
// Queues a run of program with the count and arguments on the stack; accumulator = the FUTURE.
QEL_API void fqThread(qel::Machine* machine, qel::ProgramRecord* program);
// Replaces the FUTURE in the accumulator by its result, waiting for it when needed.
QEL_API void fqEvaluateFuture(qel::Machine* machine, qel::Value future);
}
