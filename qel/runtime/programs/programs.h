// Program pools inside the kernel: queueing runs, changing a pool's sizes, stopping pools.
#pragma once

#include <cstdint>

#include "qel/futures.h"

namespace qel {

// Which size a change sets.
enum class ProgramSize { heap, stack, pool };

// Appends future to program's queue and wakes an idle worker or starts one (raised on
// machine when a worker cannot be made).
void queueRun(Machine* machine, ProgramRecord* program, FutureRecord* future);
// Sets one size of program, stops every worker of the pool and starts fresh ones.
void changeProgramSize(Machine* machine, ProgramRecord* program, ProgramSize which, int32_t value);
// Stops the pool of every program and waits until the workers have left; the queued runs
// end as cancelled. Called when the kernel shuts down, with no kernel lock held; the
// machine (the main machine, or null) first gives up the shared variables it owns.
void stopWorkerPools(Machine* machine);
// Smallest sizes a program accepts for its machines.
constexpr int32_t kSmallestHeapSize = 4096;
constexpr int32_t kSmallestStackSize = 4096;

} // namespace qel
