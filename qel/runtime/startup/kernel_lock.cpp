// The kernel lock: readers/writer with upgrade, re-entrant for the writer, preferring
// writers, and carrying the chunk allocator's mutex for the whole writer section.
//
// State lives in the KernelRecord (writer, readers, writerDepth, guarded by `lock`) plus
// the number of machines waiting for the writer side, which lets new readers queue
// behind a pending writer instead of starving it. A reader hold is not re-entrant: a
// machine that asks for a second one while a writer waits would wait for itself.

#include "qel/kernel.h"

#include "memory/chunks_internal.h"
#include "qel/memory.h"
#include "qel/records.h"

using namespace qel;

namespace {

// Machines waiting in fqLockKernelWriter; guarded by KernelRecord::lock.
int32_t pendingWriters = 0;

// Scoped hold of the kernel record's mutex.
class StateGuard {
  public:
    StateGuard() { pthread_mutex_lock(&gqKernel->lock); }
    ~StateGuard() { pthread_mutex_unlock(&gqKernel->lock); }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;
};

// Drops the last writer hold: the writer's reader hold comes back and waiters wake.
// Called with the state mutex held.
void endWriterSection(KernelRecord* kernel) {
    kernel->writerDepth = 0;
    kernel->writer = nullptr;
    kernel->readers += 1;
    pthread_cond_broadcast(&kernel->writerGone);
}

} // namespace

extern "C" {

void fqLockKernelReader(Machine* machine) {
    KernelRecord* kernel = gqKernel;
    StateGuard guard;
    while (kernel->writer != nullptr || pendingWriters > 0)
        pthread_cond_wait(&kernel->writerGone, &kernel->lock);
    kernel->readers += 1;
}

void fqUnlockKernelReader(Machine* machine) {
    KernelRecord* kernel = gqKernel;
    StateGuard guard;
    if (kernel->readers > 0) kernel->readers -= 1;
    if (kernel->readers == 0) pthread_cond_broadcast(&kernel->readersGone);
}

void fqLockKernelWriter(Machine* machine) {
    KernelRecord* kernel = gqKernel;
    {
        StateGuard guard;
        if (kernel->writer == machine) {
            kernel->writerDepth += 1;
            return;
        }
        pendingWriters += 1;
        while (kernel->writer != nullptr)
            pthread_cond_wait(&kernel->writerGone, &kernel->lock);
        // The upgrade: this machine's reader hold no longer keeps the writer out.
        kernel->readers -= 1;
        if (kernel->readers == 0) pthread_cond_broadcast(&kernel->readersGone);
        while (kernel->readers > 0 || kernel->writer != nullptr) {
            if (kernel->writer != nullptr)
                pthread_cond_wait(&kernel->writerGone, &kernel->lock);
            else
                pthread_cond_wait(&kernel->readersGone, &kernel->lock);
        }
        pendingWriters -= 1;
        kernel->writer = machine;
        kernel->writerDepth = 1;
    }
    // Outside the state mutex: the chunk mutex comes last in the lock order.
    fqLockChunk(machine);
}

void fqUnlockKernelWriter(Machine* machine) {
    KernelRecord* kernel = gqKernel;
    pthread_mutex_lock(&kernel->lock);
    if (kernel->writer != machine) {
        pthread_mutex_unlock(&kernel->lock);
        return;
    }
    if (kernel->writerDepth > 1) {
        kernel->writerDepth -= 1;
        pthread_mutex_unlock(&kernel->lock);
        return;
    }
    pthread_mutex_unlock(&kernel->lock);
    // Only this machine changes writerDepth while it is the writer, so the outermost
    // release can drop the chunk mutex before the state changes hands.
    fqUnlockChunk(machine);
    StateGuard guard;
    endWriterSection(kernel);
}

int32_t fqReleaseKernelWriter(Machine* machine) {
    KernelRecord* kernel = gqKernel;
    if (kernel == nullptr) return 0;
    pthread_mutex_lock(&kernel->lock);
    bool holds = kernel->writer == machine;
    pthread_mutex_unlock(&kernel->lock);
    if (!holds) return 0;
    // KERNEL.Lock gives the chunk mutex up while qel code holds the writer side.
    if (gqChunkMachine == machine) fqUnlockChunk(machine);
    StateGuard guard;
    endWriterSection(kernel);
    return 1;
}

void fqEnterContext(Machine* machine) {
    fqLockKernelReader(machine);
}

void fqLeaveContext(Machine* machine) {
    fqUnlockKernelReader(machine);
}

} // extern "C"
