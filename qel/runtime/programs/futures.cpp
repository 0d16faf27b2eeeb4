// Futures: queueing a run, waiting for it, and resolving it in place.
//
// A future belongs to the machine that made it (Machine::futures). Resolution waits for
// the futures the machine asked for, brings every finished result into the machine heap
// with one allocation, replaces each FUTURE Value of the machine by its result in one
// pass over the roots and the heap, and frees the records. Because the results come in
// through one allocation, no collection can run while some results are referenced only
// by their records.
//
// A run that failed is not replaced behind the machine's back: evaluating it replaces its
// references by NONE and raises its code; until then its references stay FUTUREs.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "memory/heaps_internal.h"
#include "memory/kernel_roots.h"
#include "programs/futures_internal.h"
#include "programs/programs.h"
#include "programs/threads.h"
#include "qel/errors.h"
#include "qel/objects.h"

using namespace qel;

namespace {

// Futures whose creator gave them up before they finished; their workers free them.
std::mutex abandonedMutex;
FutureRecord* abandoned = nullptr;

void markAbandoned() {
    std::lock_guard<std::mutex> hold(abandonedMutex);
    for (FutureRecord* future = abandoned; future != nullptr; future = future->next) {
        fqMarkChunk(future);
        fqMarkChunk(future->privateHeap);
    }
}
void forgetAbandoned() {
    std::lock_guard<std::mutex> hold(abandonedMutex);
    abandoned = nullptr;
}
const KernelRoot abandonedRoot{markAbandoned, forgetAbandoned};

void addAbandoned(FutureRecord* future) {
    static std::once_flag registered;
    std::call_once(registered, [] { registerKernelRoot(&abandonedRoot); });
    std::lock_guard<std::mutex> hold(abandonedMutex);
    future->next = abandoned;
    abandoned = future;
}

void removeAbandoned(FutureRecord* future) {
    std::lock_guard<std::mutex> hold(abandonedMutex);
    for (FutureRecord** link = &abandoned; *link != nullptr; link = &(*link)->next)
        if (*link == future) {
            *link = future->next;
            return;
        }
}

// Returns a future's private heap, its locks and its chunk.
void freeFuture(Machine* machine, FutureRecord* future) {
    if (future->privateHeap != nullptr) fqDeleteMachineHeap(machine, future->privateHeap);
    fqTerminateCondition(&future->condition);
    fqTerminateMutex(&future->mutex);
    fqDeleteMachineChunk(machine, future);
}

void unlinkFuture(Machine* machine, FutureRecord* future) {
    for (FutureRecord** link = &machine->futures; *link != nullptr; link = &(*link)->next)
        if (*link == future) {
            *link = future->next;
            future->next = nullptr;
            return;
        }
}

// The machine's own future a Value names, or null (stale or default FUTUREs name none).
FutureRecord* ownFuture(Machine* machine, Value value) {
    if (value.tag != kTagFuture || value.payload == 0) return nullptr;
    for (FutureRecord* future = machine->futures; future != nullptr; future = future->next)
        if (kernelOffset(future) == value.payload) return future;
    return nullptr;
}

bool isFinished(FutureRecord* future) {
    MutexHold hold(&future->mutex);
    return future->program == nullptr;
}

// A result that could not be copied out is a failure of the run with the copy's code.
void settle(FutureRecord* future) {
    if (future->value.tag != kTagCopyFailure) return;
    future->failed = 1;
    future->error = static_cast<int32_t>(future->value.payload);
    future->value = gqVoid;
}

// Blocks until the run of future has finished, without the machine's reader hold.
void waitFor(Machine* machine, FutureRecord* future) {
    if (isFinished(future)) return;
    KernelHoldRelease release(machine);
    MutexHold hold(&future->mutex);
    while (future->program != nullptr)
        fqWaitCondition(&future->condition, &future->mutex);
}

void flagValue(Machine* machine, Value value) {
    if (FutureRecord* future = ownFuture(machine, value)) future->resolve = 1;
}

// Flags every future reachable from the roots given, with one marking walk.
void flagReachable(Machine* machine, const std::vector<Value>& roots) {
    bool marked = false;
    for (Value root : roots) {
        flagValue(machine, root);
        if (refersToMovable(root)) {
            fqMarkMachineHeap(headerOf(root));
            marked = true;
        }
    }
    if (!marked) return;
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr; segment = segment->next)
        forEachObject(segment, [&](HeapHeader* header) {
            if (!header->mark) return;
            header->mark = 0;
            header->scan = 0;
            header->link = 0;
            if (!header->holdsValues) return;
            Value* slots = slotsOf(header);
            for (uint32_t i = 0, count = slotCountOf(header); i < count; ++i)
                flagValue(machine, slots[i]);
        });
}

uint32_t privateSize(const FutureRecord* future) {
    if (future->privateHeap == nullptr || !isHeapObject(future->value)) return 0;
    return static_cast<uint32_t>(future->privateHeap->freePointer - future->privateHeap->start);
}

// Copies a future's private heap to room, points its value at the copy of the root, and
// frees the private heap. The copies carry no collector words of the source.
char* bringIn(Machine* machine, FutureRecord* future, char* room) {
    HeapSegment* heap = future->privateHeap;
    char* end = room + (heap->freePointer - heap->start);
    copyPrivateObjects(heap, room);
    future->value.payload = headerOf(future->value)->link;
    for (char* at = room; at < end; at += reinterpret_cast<HeapHeader*>(at)->size) {
        auto* copy = reinterpret_cast<HeapHeader*>(at);
        if (!copy->holdsValues) continue;
        Value* slots = slotsOf(copy);
        for (uint32_t i = 0, count = slotCountOf(copy); i < count; ++i)
            if (isHeapObject(slots[i]) && slots[i].payload != 0 && headerOf(slots[i])->permanent == 0)
                slots[i].payload = headerOf(slots[i])->link;
    }
    for (char* at = room; at < end; at += reinterpret_cast<HeapHeader*>(at)->size) {
        auto* copy = reinterpret_cast<HeapHeader*>(at);
        copy->mark = 0;
        copy->checkMark = 0;
        copy->scan = 0;
        copy->link = 0;
        copy->permanent = 0;
    }
    fqDeleteMachineHeap(machine, heap);
    future->privateHeap = nullptr;
    return end;
}

// Replaces a FUTURE Value by the result of a flagged future.
void replace(Value& value, const std::vector<FutureRecord*>& flagged) {
    if (value.tag != kTagFuture) return;
    for (FutureRecord* future : flagged)
        if (kernelOffset(future) == value.payload) {
            value = future->value;
            return;
        }
}

void replaceEverywhere(Machine* machine, const std::vector<FutureRecord*>& flagged) {
    for (VariableRecord* variable = machine->variables; variable != nullptr; variable = variable->nextOwned)
        replace(variable->value, flagged);
    replace(machine->programRegister, flagged);
    for (Value* slot = machine->stack; slot < machine->stackTop; ++slot)
        replace(*slot, flagged);
    replace(machine->accumulator, flagged);
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr; segment = segment->next)
        forEachObject(segment, [&](HeapHeader* header) {
            if (!header->holdsValues) return;
            Value* slots = slotsOf(header);
            for (uint32_t i = 0, count = slotCountOf(header); i < count; ++i)
                replace(slots[i], flagged);
        });
}

} // namespace

namespace qel {

void takeArguments(Machine* worker, FutureRecord* future) {
    fqPutHeap(worker, &future->value, &future->privateHeap);
    worker->accumulator = future->value;
    future->value = gqVoid;
}

void storeResult(Machine* worker, FutureRecord* future, bool failed, int32_t code) {
    Value result = failed ? gqVoid : worker->accumulator;
    worker->accumulator = gqVoid;
    fqGetHeap(worker, &result, &future->privateHeap);
    future->value = result;
    future->failed = failed ? 1 : 0;
    future->error = failed ? code : 0;
}

void markFinished(Machine* worker, FutureRecord* future) {
    bool orphan = false;
    {
        MutexHold hold(&future->mutex);
        future->program = nullptr;
        orphan = future->creator == nullptr;
        fqBroadcastCondition(&future->condition);
    }
    if (orphan) {
        removeAbandoned(future);
        freeFuture(worker, future);
    }
}

void cancelRun(FutureRecord* future) {
    future->failed = 1;
    future->error = kCancel;
    markFinished(nullptr, future);
}

void releaseMachineFutures(Machine* machine) {
    while (machine->futures != nullptr)
        fqDeleteFuture(machine, machine->futures);
}

void markMachineFutures(Machine* machine) {
    for (FutureRecord* future = machine->futures; future != nullptr; future = future->next) {
        fqMarkChunk(future);
        fqMarkChunk(future->privateHeap);
    }
}

} // namespace qel

extern "C" {

FutureRecord* fqCreateFuture(Machine* machine, ProgramRecord* program) {
    if (program == nullptr || program->code == nullptr) fqJump(machine, kRuntimeFailure);
    fqOverflow(machine, 1);
    Value count = machine->stack[0];
    if (count.tag != kTagInteger || integerOf(count) < 0) fqJump(machine, kRuntimeFailure);
    int32_t n = integerOf(count);
    fqOverflow(machine, n + 1);
    fqCreateArray(machine, n, machine->stack + 1);
    fqEvaluateMachineHeap(machine, 0);

    auto* future = static_cast<FutureRecord*>(fqCreateMachineChunk(machine, sizeof(FutureRecord)));
    std::memset(static_cast<void*>(future), 0, sizeof(FutureRecord));
    fqInitializeMutex(&future->mutex);
    fqInitializeCondition(&future->condition);
    future->creator = machine;
    FutureRecord** tail = &machine->futures;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = future;

    future->value = machine->accumulator;
    machine->accumulator = gqVoid;
    fqGetHeap(machine, &future->value, &future->privateHeap);
    future->program = program;
    fqProtect(
        machine, [&] { queueRun(machine, program, future); },
        [&](int32_t code) {
            unlinkFuture(machine, future);
            freeFuture(machine, future);
            fqJump(machine, code);
        });
    return future;
}

void fqThread(Machine* machine, ProgramRecord* program) {
    machine->scratch = gqVoid;
    FutureRecord* future = fqCreateFuture(machine, program);
    machine->accumulator = makeValue(kTagFuture, kernelOffset(future));
}

void fqEvaluateFuture(Machine* machine, Value value) {
    FutureRecord* future = ownFuture(machine, value);
    if (future == nullptr) fqJump(machine, kRuntimeFailure);
    future->resolve = 1;
    fqEvaluateFutures(machine);
}

void fqEvaluateFutures(Machine* machine) {
    // 1. Wait for the futures asked for; remember those whose runs failed.
    std::vector<FutureRecord*> wantedFailures;
    for (FutureRecord* future = machine->futures; future != nullptr; future = future->next) {
        if (!future->resolve) continue;
        future->resolve = 0;
        waitFor(machine, future);
        settle(future);
        if (future->failed) wantedFailures.push_back(future);
    }
    // 2. Flag every finished run that can be replaced, and measure their results.
    std::vector<FutureRecord*> flagged;
    uint64_t total = 0;
    for (FutureRecord* future = machine->futures; future != nullptr; future = future->next) {
        if (!isFinished(future)) continue;
        settle(future);
        bool wanted = std::find(wantedFailures.begin(), wantedFailures.end(), future) != wantedFailures.end();
        if (future->failed && !wanted) continue;
        future->resolve = 1;
        flagged.push_back(future);
        total += privateSize(future);
    }
    if (flagged.empty()) return;
    if (total > 0x7FFF0000u) fqJump(machine, kOutOfMemory);
    if (total > 0) {
        // One allocation for all results: a collection can only run before any comes in.
        auto* room = static_cast<char*>(fqFindMachineHeap(machine, static_cast<uint32_t>(total), 1));
        for (FutureRecord* future : flagged)
            if (privateSize(future) > 0) room = bringIn(machine, future, room);
    }
    // 3. Replace every reference; 4. free the records.
    bool failing = !wantedFailures.empty();
    int32_t failure = failing ? wantedFailures.front()->error : 0;
    replaceEverywhere(machine, flagged);
    for (FutureRecord* future : flagged) {
        unlinkFuture(machine, future);
        freeFuture(machine, future);
    }
    if (failing) fqJump(machine, failure);
}

void fqEvaluateMachineHeap(Machine* machine, int32_t withVariables) {
    std::vector<Value> roots{machine->accumulator};
    if (withVariables)
        for (VariableRecord* variable = machine->variables; variable != nullptr;
             variable = variable->nextOwned)
            roots.push_back(variable->value);
    flagReachable(machine, roots);
    fqEvaluateFutures(machine);
}

int32_t fqAvailableFuture(Machine* machine, FutureRecord* future) {
    (void)machine;
    return future != nullptr && isFinished(future) ? 1 : 0;
}

void fqDeleteFuture(Machine* machine, FutureRecord* future) {
    unlinkFuture(machine, future);
    {
        MutexHold hold(&future->mutex);
        if (future->program != nullptr) {
            future->creator = nullptr;
            addAbandoned(future);
            return;
        }
    }
    freeFuture(machine, future);
}

} // extern "C"
