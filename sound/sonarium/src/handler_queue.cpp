// The deferred-task rings and their drains.
#include "handler_queue.h"

#include "interruptable_handler.h"
#include "result_codes.h"

#include <platcore/os.h>

#include <atomic>
#include <mutex>

// Parks handlers that cannot work now in fixed rings and runs them later from the drains. Ring
// indexes and slots are touched under gRingMutex, but handlers are called outside it, since the
// mutex is not recursive and a handler may push itself again. The idle and interrupt drains pop
// handlers up to a push count taken at the start, while the time-slice walk leaves its handlers on
// the ring. Initialize has to succeed first: without a ring a push answers kEngineBadArgument and
// a drain answers 0.
HandlerRing* CIdleHandlerQueue::gInterruptTimeQueue = nullptr;
HandlerRing* CIdleHandlerQueue::gIdleTimeQueue = nullptr;
HandlerRing* CIdleHandlerQueue::gTimeSliceQueue = nullptr;

namespace {

// Guards every ring's indexes, counts and slots.
std::mutex gRingMutex;

// Interrupt-time drains in progress on the executor thread (there is one executor).
std::atomic<int> gInterruptDrainDepth{0};

// ---- Ring steps; the caller holds gRingMutex ----

long PushLocked(HandlerRing* ring, CInterruptableHandler* h) {
    // When the ring is full, tail equals head, just as when it is empty, so count and not the
    // indexes decides. A full ring is left untouched.
    if (ring->count >= kHandlerRingSize) return Mavo_ErrQueueFull;
    ring->handlers[ring->tail] = h;
    ring->tail = (ring->tail + 1) % kHandlerRingSize;
    ++ring->count;
    ++ring->pushes;
    if (ring->count > ring->highest) ring->highest = ring->count;
    return 0;
}

// Null can only mean an empty ring, because PushHandler refuses a null handler.
CInterruptableHandler* PopLocked(HandlerRing* ring) {
    if (ring->count == 0) return nullptr;
    CInterruptableHandler* h = ring->handlers[ring->head];
    ring->handlers[ring->head] = nullptr;
    ring->head = (ring->head + 1) % kHandlerRingSize;
    --ring->count;
    ++ring->pops;
    return h;
}

// Where a drain that begins now stops: the number of pushes made so far.
std::uint64_t DrainEnd(HandlerRing* ring) {
    std::lock_guard lock(gRingMutex);
    return ring->pushes;
}

// Pops the oldest handler when it was pushed before the drain's end.
CInterruptableHandler* PopBefore(HandlerRing* ring, std::uint64_t end) {
    std::lock_guard lock(gRingMutex);
    // With 12 pushes and 9 pops at the start, end is 12 and three handlers run. One that pushes
    // itself again is push 13, and by then pops is 12, so it waits for the next drain.
    if (ring->pops >= end) return nullptr;
    return PopLocked(ring);
}

// Makes one ring, zero-filled, from the block heap.
HandlerRing* MakeRing() {
    return static_cast<HandlerRing*>(OS_Block_AllocateClear(sizeof(HandlerRing), 0));
}

// Frees a ring and clears the pointer to it.
void FreeRing(HandlerRing*& ring) {
    if (ring != nullptr) OS_Block_Free(ring);
    ring = nullptr;
}

} // namespace

long CIdleHandlerQueue::Initialize() {
    gInterruptTimeQueue = MakeRing();
    gIdleTimeQueue = MakeRing();
    gTimeSliceQueue = MakeRing();
    if (gInterruptTimeQueue != nullptr && gIdleTimeQueue != nullptr && gTimeSliceQueue != nullptr) return 0;
    // FreeRing skips a null ring, so this frees whichever rings were made and leaves all three
    // pointers null.
    Terminate();
    return kEngineNoMemory;
}

// Frees only the rings, not the handlers on them. No push or drain may be running, because each
// works on its own copy of the ring pointer.
long CIdleHandlerQueue::Terminate() {
    FreeRing(gInterruptTimeQueue);
    FreeRing(gIdleTimeQueue);
    FreeRing(gTimeSliceQueue);
    return 0;
}

long CIdleHandlerQueue::PushHandler(HandlerRing* ring, CInterruptableHandler* h) {
    if (ring == nullptr || h == nullptr) return kEngineBadArgument;
    long result;
    {
        std::lock_guard lock(gRingMutex);
        result = PushLocked(ring, h);
    }
    if (result != 0) OS_Debug_ReportError(result);
    return result;
}

CInterruptableHandler* CIdleHandlerQueue::PopHandler(HandlerRing* ring) {
    if (ring == nullptr) return nullptr;
    std::lock_guard lock(gRingMutex);
    return PopLocked(ring);
}

long CIdleHandlerQueue::AddTo_InterruptQueue(CInterruptableHandler* h) {
    return PushHandler(gInterruptTimeQueue, h);
}

long CIdleHandlerQueue::AddTo_IdleQueue(CInterruptableHandler* h) {
    return PushHandler(gIdleTimeQueue, h);
}

long CIdleHandlerQueue::AddTo_TimeSliceQueue(CInterruptableHandler* h) {
    return PushHandler(gTimeSliceQueue, h);
}

long CIdleHandlerQueue::RemoveFrom_TimeSliceQueue(CInterruptableHandler* h) {
    HandlerRing* ring = gTimeSliceQueue;
    if (ring == nullptr) return 0;
    // The whole rotation holds the mutex, so no push or walk sees the ring half turned.
    std::lock_guard lock(gRingMutex);
    const long rotations = ring->count + 1;
    for (long turned = 0; turned < rotations && ring->count > 0; ++turned) {
        CInterruptableHandler* popped = PopLocked(ring);
        if (popped == h) break;
        // This push cannot fail: the pop just before it freed a slot under the same lock.
        PushLocked(ring, popped);
    }
    return 0;
}

long CIdleHandlerQueue::DoInterrupt(short atInterrupt) {
    HandlerRing* ring = gInterruptTimeQueue;
    if (ring == nullptr) return 0;
    // Only interrupt-time drains check and raise the depth. A drain with atInterrupt 0 may run
    // beside one, and the locked pop gives a queued entry to just one of them.
    if (atInterrupt && gInterruptDrainDepth.load() > 0) return 0;
    if (atInterrupt) gInterruptDrainDepth.fetch_add(1);
    long answer = 0;
    const std::uint64_t end = DrainEnd(ring);
    while (CInterruptableHandler* h = PopBefore(ring, end)) {
        // A handler with an error is already off the ring here, so skipping it drops it until
        // something pushes it again.
        if (h->GetError() != 0) continue;
        answer = h->DoInterrupt(atInterrupt);
        // Leaves by break so that the depth is lowered below. Handlers not yet popped stay on the
        // ring for a later drain.
        if (answer != 0) break;
    }
    if (atInterrupt) gInterruptDrainDepth.fetch_sub(1);
    return answer;
}

long CIdleHandlerQueue::DoIdle() {
    HandlerRing* ring = gIdleTimeQueue;
    if (ring == nullptr) return 0;
    const std::uint64_t end = DrainEnd(ring);
    while (CInterruptableHandler* h = PopBefore(ring, end)) {
        if (h->GetError() != 0) continue;
        h->LockAtIdle();
        const long answer = h->DoIdle();
        // Unlocks before the answer is tested, so the early return does not leave the handler
        // locked.
        h->UnlockAtIdle();
        if (answer != 0) return answer;
    }
    return 0;
}

long CIdleHandlerQueue::DoTimeSlice() {
    HandlerRing* ring = gTimeSliceQueue;
    if (ring == nullptr) return 0;
    long walked;
    {
        std::lock_guard lock(gRingMutex);
        walked = ring->count;
    }
    for (long index = 0; index < walked; ++index) {
        CInterruptableHandler* h;
        {
            std::lock_guard lock(gRingMutex);
            // The lock is not held while a handler runs, so the ring may have shrunk since walked
            // was read. Slots past the live count hold null.
            if (index >= ring->count) break;
            // index counts from the oldest handler: with head 398, index 3 is slot 401 % 400 = 1.
            h = ring->handlers[(ring->head + index) % kHandlerRingSize];
        }
        if (h->GetError() != 0) continue;
        if (const long answer = h->DoTimeSlice(); answer != 0) return answer;
    }
    return 0;
}

long CIdleHandlerQueue::Do_CallAllQueues() {
    // Idle work goes first, so interrupt work it defers still runs in this call. Idle work
    // deferred by the two later drains waits for the next call.
    DoIdle();
    DoInterrupt(0);
    DoTimeSlice();
    return 0;
}

long CIdleHandlerQueue::CurrentCount(HandlerRing* ring) {
    if (ring == nullptr) return 0;
    std::lock_guard lock(gRingMutex);
    return ring->count;
}

long CIdleHandlerQueue::HighestCount(HandlerRing* ring) {
    if (ring == nullptr) return 0;
    std::lock_guard lock(gRingMutex);
    return ring->highest;
}
