// Futures inside the kernel: the worker's side of a run and the collector's view.
#pragma once

#include "qel/futures.h"

namespace qel {

// Moves a run's arguments into the worker's heap: accumulator = the ARRAY, value = NONE.
void takeArguments(Machine* worker, FutureRecord* future);
// Copies the accumulator out as the run's result (NONE and the code when failed is set).
void storeResult(Machine* worker, FutureRecord* future, bool failed, int32_t code);
// Marks the run finished and wakes its creator; an abandoned future is freed here.
void markFinished(Machine* worker, FutureRecord* future);
// Ends a run that never starts (its pool stopped): it finishes as cancelled.
void cancelRun(FutureRecord* future);
// Frees the finished futures the machine made and abandons the unfinished ones, which
// their workers free when they end.
void releaseMachineFutures(Machine* machine);
// Marks the records and private heaps of the machine's futures for the kernel collector.
void markMachineFutures(Machine* machine);

} // namespace qel
