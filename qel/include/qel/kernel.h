// Kernel start-up, the kernel lock and shutdown.
//
// A host hands its whole run to fqRunMain: memory, the kernel record, the main machine,
// KERNEL and the main module are set up, the main module's main program runs on the
// calling thread, and everything is torn down again when it ends.
//
// The kernel lock is a readers/writer lock with upgrade. Every machine running byte code
// holds a reader hold; loading, compiling and linking upgrade the caller's reader hold to
// the writer side, re-entrantly. The writer also holds the chunk allocator's mutex for its
// whole writer section, so kernel chunks are made only by the writer. Writers are
// preferred: while one waits, new readers wait behind it.
#pragma once

#include <cstdint>

#include "qel/module.h"

extern "C" {
// Runs the host's main module; answers the main machine's error code at the end of the
// run, or an early failure (kRuntimeFailure for less than 512 KB of memory, kOutOfMemory
// when the first memory block cannot be made).
QEL_API int32_t fqRunMain(uint32_t memory, uint32_t nextMemory, uint32_t kernelHeapSize,
                          uint32_t machineHeapSize, uint32_t stackSize, const char* mainModule,
                          const char* mainBundlePath, qel::Dispatcher mainDispatcher, int32_t argc,
                          const char* const* argv);

// The main machine: a kernel chunk with its stack and one machine-heap segment.
QEL_API qel::Machine* fqCreateMainMachine();
QEL_API void fqDeleteMainMachine(qel::Machine* machine);

// The kernel lock. A writer must already hold a reader hold, which it gives up while it
// writes and gets back when its last writer hold is released.
QEL_API void fqLockKernelReader(qel::Machine* machine);
QEL_API void fqUnlockKernelReader(qel::Machine* machine);
QEL_API void fqLockKernelWriter(qel::Machine* machine);
QEL_API void fqUnlockKernelWriter(qel::Machine* machine);
// Releases every writer hold machine has (the error path of an outermost handler, and a
// KERNEL.Lock that was never unlocked); answers 1 when it held the writer side.
QEL_API int32_t fqReleaseKernelWriter(qel::Machine* machine);

// A thread that is not running byte code takes a reader hold before it touches kernel
// records (fqEnterContext) and gives it back afterwards (fqLeaveContext); natives release
// their machine's hold around blocking calls the same way.
QEL_API void fqEnterContext(qel::Machine* machine);
QEL_API void fqLeaveContext(qel::Machine* machine);
}
