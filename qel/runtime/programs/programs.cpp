// Program pools: worker machines on detached threads that take queued runs one by one.
//
// Every field of a pool (counters, machine list, queue) is guarded by the program's
// mutex. A worker holds the kernel reader lock only while it runs a future, and every
// change a worker makes to what the kernel collector walks (its machine record, its heap
// segments, the pool list) happens under that reader hold, so the collector (which runs
// under the writer lock) never sees a list half changed.
//
// A size change stops the pool by putting the program's stop marker at the head of the
// queue: every worker that meets it leaves, and the changer waits on the marker's
// condition until the last one has gone, then starts fresh workers for the queued runs.

#include "programs/programs.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "memory/heaps_internal.h"
#include "programs/futures_internal.h"
#include "programs/machines_internal.h"
#include "programs/shared_variables.h"
#include "programs/threads.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/interpreter.h"
#include "qel/kernel.h"
#include "qel/objects.h"

using namespace qel;

namespace {

// Worker threads alive in the process: shutdown waits for the last one to end before the
// kernel's memory goes; these outlive every kernel.
std::mutex liveMutex;
std::condition_variable liveCondition;
int32_t liveThreads = 0;
bool shuttingDown = false; // new runs are cancelled while the pools stop for good

bool isShuttingDown() {
    std::lock_guard<std::mutex> hold(liveMutex);
    return shuttingDown;
}

void appendToPool(ProgramRecord* program, Machine* worker) {
    Machine** link = &program->pool;
    while (*link != nullptr)
        link = &(*link)->nextInPool;
    *link = worker;
}

void removeFromPool(ProgramRecord* program, Machine* worker) {
    for (Machine** link = &program->pool; *link != nullptr; link = &(*link)->nextInPool)
        if (*link == worker) {
            *link = worker->nextInPool;
            worker->nextInPool = nullptr;
            return;
        }
}

// Runs one future on the worker: arguments in, the program's code, result and variables
// out, the run's heap dropped, the creator woken.
void runFuture(Machine* worker, ProgramRecord* program, FutureRecord* future) {
    fqLockKernelReader(worker);
    bool failed = false;
    int32_t code = 0;
    auto fail = [&](int32_t raised) {
        worker->accumulator = gqVoid;
        worker->stack = worker->stackTop;
        // A cancel unwinds like any error but reads as success.
        if (raised != kCancel) {
            failed = true;
            code = raised;
        }
    };
    fqProtect(
        worker,
        [&] {
            takeArguments(worker, future);
            HeapHeader* arguments = headerOf(worker->accumulator);
            int32_t n = static_cast<int32_t>(arguments->dataSize / sizeof(Value));
            fqOverflow(worker, -(n + 3));
            worker->stack -= n;
            if (n > 0) std::memcpy(worker->stack, slotsOf(arguments), sizeof(Value) * n);
            *--worker->stack = makeInteger(n);
            *--worker->stack = gqVoid; // self
            *--worker->stack = gqVoid; // result
            fqDecode(worker, program->module, nullptr, nullptr, program->code);
            fqOverflow(worker, n + 3);
            worker->accumulator = worker->stack[0];
            worker->stack += n + 3;
            if (worker->stack != worker->stackTop) fqJump(worker, kRuntimeFailure);
            // Futures inside the result and the worker's variables resolve before they leave.
            fqEvaluateMachineHeap(worker, 1);
        },
        fail);
    worker->frame = nullptr;
    storeResult(worker, future, failed, code);
    releaseOwnedVariables(worker);
    releaseMachineFutures(worker);
    // A heap object in the program register keeps the whole heap for the next run.
    if (!refersToMovable(worker->programRegister)) fqDropMachineHeaps(worker);
    markFinished(worker, future);
    fqUnlockKernelReader(worker);
}

// The last steps of a worker that met the stop marker (the program's mutex is held).
void leavePool(Machine* worker, ProgramRecord* program) {
    fqUnlockMutex(&program->poolMutex);
    fqLockKernelReader(worker);
    fqLockMutex(&program->poolMutex);
    removeFromPool(program, worker);
    fqUnlockMutex(&program->poolMutex);
    fqDropMachineHeaps(worker);
    fqDeleteMachineChunk(nullptr, worker);
    fqUnlockKernelReader(nullptr);
    fqLockMutex(&program->poolMutex);
    program->workers -= 1;
    if (program->workers == 0) fqBroadcastCondition(&program->stopMarker.condition);
    fqUnlockMutex(&program->poolMutex);
}

void* loopMachine(void* argument) {
    auto* worker = static_cast<Machine*>(argument);
    ProgramRecord* program = worker->program;
    for (;;) {
        fqLockMutex(&program->poolMutex);
        program->idle += 1;
        while (program->queue == nullptr)
            fqWaitCondition(&program->poolCondition, &program->poolMutex);
        FutureRecord* future = program->queue;
        program->idle -= 1;
        if (future == &program->stopMarker) {
            leavePool(worker, program);
            break;
        }
        program->queue = future->queueLink;
        future->queueLink = nullptr;
        program->queued -= 1;
        fqUnlockMutex(&program->poolMutex);
        runFuture(worker, program, future);
    }
    std::lock_guard<std::mutex> hold(liveMutex);
    liveThreads -= 1;
    liveCondition.notify_all();
    return nullptr;
}

// Makes and starts one worker; the caller holds the program's mutex. Answers 0, or the
// status of a thread that could not start (the worker is undone then). A chunk that
// cannot be had raises on machine.
int32_t addWorker(Machine* machine, ProgramRecord* program) {
    uint64_t bytes = sizeof(Machine) + (uint64_t{program->stackSize} / sizeof(Value)) * sizeof(Value);
    auto* worker = static_cast<Machine*>(fqCreateMachineChunk(machine, bytes));
    std::memset(static_cast<void*>(worker), 0, bytes);
    formatMachine(worker, bytes);
    worker->worker = 1;
    worker->program = program;
    appendToPool(program, worker);
    program->workers += 1;
    {
        std::lock_guard<std::mutex> hold(liveMutex);
        liveThreads += 1;
    }
    pthread_t thread{};
    int32_t status = fqCreateThread(&thread, loopMachine, worker);
    if (status == 0) {
        worker->thread = thread;
        return 0;
    }
    removeFromPool(program, worker);
    program->workers -= 1;
    {
        std::lock_guard<std::mutex> hold(liveMutex);
        liveThreads -= 1;
    }
    fqDeleteMachineChunk(machine, worker);
    return status;
}

// Runs body with the program's mutex held; a raise releases it on the way out.
template <typename Body> void underProgramMutex(Machine* machine, ProgramRecord* program, Body body) {
    fqLockMutex(&program->poolMutex);
    fqProtect(machine, body, [&](int32_t code) {
        fqUnlockMutex(&program->poolMutex);
        fqJump(machine, code);
    });
    fqUnlockMutex(&program->poolMutex);
}

// Removes a future from the program's queue (the mutex is held); false when not queued.
bool unqueue(ProgramRecord* program, FutureRecord* future) {
    for (FutureRecord** link = &program->queue; *link != nullptr; link = &(*link)->queueLink)
        if (*link == future) {
            *link = future->queueLink;
            future->queueLink = nullptr;
            if (future != &program->stopMarker) program->queued -= 1;
            return true;
        }
    return false;
}

} // namespace

extern "C" Machine* fqCreateMachine(Machine* machine, ProgramRecord* program) {
    int32_t status = addWorker(machine, program);
    if (status != 0) fqJump(machine, status);
    Machine* worker = program->pool;
    while (worker->nextInPool != nullptr)
        worker = worker->nextInPool;
    return worker;
}

namespace qel {

void queueRun(Machine* machine, ProgramRecord* program, FutureRecord* future) {
    if (isShuttingDown()) {
        cancelRun(future);
        return;
    }
    int32_t status = 0;
    underProgramMutex(machine, program, [&] {
        FutureRecord** tail = &program->queue;
        while (*tail != nullptr)
            tail = &(*tail)->queueLink;
        *tail = future;
        future->queueLink = nullptr;
        program->queued += 1;
        if (program->queue == &program->stopMarker) return;
        if (program->idle > 0) {
            fqBroadcastCondition(&program->poolCondition);
        } else if (program->workers < program->poolSize) {
            // A thread that cannot start fails this run only when no worker could serve it.
            status = addWorker(machine, program);
            if (status != 0 && program->workers == 0) {
                unqueue(program, future);
                fqJump(machine, status);
            }
        }
    });
}

void changeProgramSize(Machine* machine, ProgramRecord* program, ProgramSize which, int32_t value) {
    int32_t smallest = which == ProgramSize::pool   ? 1
                       : which == ProgramSize::heap ? kSmallestHeapSize
                                                    : kSmallestStackSize;
    if (value < smallest) fqJump(machine, kRuntimeFailure);
    // A worker of this pool would wait for its own departure.
    if (machine->worker && machine->program == program) fqJump(machine, kRuntimeFailure);
    bool stopping = false;
    underProgramMutex(machine, program, [&] {
        if (program->queue == &program->stopMarker) fqJump(machine, kRuntimeFailure);
        // Leaving workers need a reader hold, which the writer would keep from them.
        if (program->workers > 0 && fqHoldsKernelWriter(machine)) fqJump(machine, kRuntimeFailure);
        uint32_t size = static_cast<uint32_t>(value);
        if (which == ProgramSize::heap) program->heapSize = size;
        if (which == ProgramSize::stack) program->stackSize = size;
        if (which == ProgramSize::pool) program->poolSize = size;
        program->stopMarker.queueLink = program->queue;
        program->queue = &program->stopMarker;
        fqBroadcastCondition(&program->poolCondition);
        stopping = program->workers > 0;
    });
    if (stopping) {
        KernelHoldRelease release(machine);
        MutexHold hold(&program->poolMutex);
        while (program->workers > 0)
            fqWaitCondition(&program->stopMarker.condition, &program->poolMutex);
    }
    int32_t status = 0;
    underProgramMutex(machine, program, [&] {
        program->queue = program->stopMarker.queueLink;
        program->stopMarker.queueLink = nullptr;
        while (status == 0 && program->workers < program->poolSize && program->workers < program->queued)
            status = addWorker(machine, program);
    });
    if (status != 0) fqJump(machine, status);
}

void stopWorkerPools(Machine* machine) {
    if (gqKernel == nullptr) return;
    // The main machine's variables go back first: a worker may be waiting for one.
    if (machine != nullptr && machine->variables != nullptr) {
        fqLockKernelReader(machine);
        fqProtect(
            machine, [&] { releaseOwnedVariables(machine); }, [](int32_t) {});
        fqUnlockKernelReader(machine);
    }
    {
        std::lock_guard<std::mutex> hold(liveMutex);
        shuttingDown = true;
    }
    // Runs that have not started end as cancelled, so nobody waits for them.
    std::vector<ProgramRecord*> programs;
    for (ProgramRecord* program = fqGetNextProgram(nullptr); program != nullptr;
         program = fqGetNextProgram(program))
        programs.push_back(program);
    for (ProgramRecord* program : programs) {
        MutexHold hold(&program->poolMutex);
        FutureRecord* queue =
            program->queue == &program->stopMarker ? program->stopMarker.queueLink : program->queue;
        program->stopMarker.queueLink = nullptr;
        program->queue = &program->stopMarker;
        program->queued = 0;
        fqBroadcastCondition(&program->poolCondition);
        while (queue != nullptr) {
            FutureRecord* next = queue->queueLink;
            queue->queueLink = nullptr;
            cancelRun(queue);
            queue = next;
        }
    }
    for (ProgramRecord* program : programs) {
        MutexHold hold(&program->poolMutex);
        while (program->workers > 0)
            fqWaitCondition(&program->stopMarker.condition, &program->poolMutex);
        program->queue = nullptr;
        program->pool = nullptr;
    }
    std::unique_lock<std::mutex> hold(liveMutex);
    liveCondition.wait(hold, [] { return liveThreads == 0; });
    shuttingDown = false;
}

} // namespace qel
