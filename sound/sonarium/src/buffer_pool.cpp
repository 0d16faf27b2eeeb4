// The process-wide pool of free audio buffers.
#include "buffer_pool.h"

#include <thread>

// Keeps released audio buffers in one chain and lends them out again, so that a request is met
// without allocating when a free buffer is big enough. GetBuffer claims the pool, has
// TryToFindBuffer choose among the free buffers, and either unlinks the choice or makes a new
// buffer; ReleaseBuffer puts a buffer back at the chain's tail. The counters change under the same
// claim as the chain, and a lent buffer counts in fTotalPoolMemoryInUse but not in
// fFreePoolMemory.
CAudioBuffer* CBufferPool::fTailOfEmpty = nullptr;
unsigned long CBufferPool::fAllAudioTypesCount = 0;
unsigned long CBufferPool::fTotalPoolMemoryInUse = 0;
unsigned long CBufferPool::fFreePoolMemory = 0;
std::atomic<long> CBufferPool::fLockBufferPoolCtr{0};
unsigned long CBufferPool::fFreeBuffersCount = 0;

// ---- The claim ----

bool CBufferPool::TryToClaim() {
    // Only the caller that raises the counter from 0 owns the pool. A loser takes its own
    // increment back, so the counter can briefly stand above 1, and an attempt made in that moment
    // fails even if the owner has just let go.
    if (fLockBufferPoolCtr.fetch_add(1) == 0) return true;
    fLockBufferPoolCtr.fetch_sub(1);
    return false;
}

void CBufferPool::WaitToClaim() {
    while (!TryToClaim())
        std::this_thread::yield();
}

void CBufferPool::ReleaseClaim() {
    fLockBufferPoolCtr.fetch_sub(1);
}

// ---- The free list ----

void CBufferPool::TakeFromFreeList(CAudioBuffer* buffer) {
    // The tail moves to the next older buffer before Unlink, while prev still names it. The totals
    // use the buffer's current fSize and fType, so a change to either while it is free must be
    // matched in the totals, as GetBuffer does when it grows one.
    if (fTailOfEmpty == buffer) fTailOfEmpty = static_cast<CAudioBuffer*>(buffer->prev);
    buffer->Unlink();
    --fFreeBuffersCount;
    fFreePoolMemory -= buffer->fSize;
    if (buffer->fType == kWholeStreamAudioBuffer) --fAllAudioTypesCount;
}

void CBufferPool::FreeFreeBuffer(CAudioBuffer* buffer) {
    TakeFromFreeList(buffer);
    fTotalPoolMemoryInUse -= buffer->fSize;
    buffer->ReleaseBuffer(0);
    delete buffer;
}

long CBufferPool::Initialize() {
    return 0;
}

long CBufferPool::Terminate() {
    FreeAll();
    return 0;
}

void CBufferPool::TryToFindBuffer(long type, unsigned long size, CAudioBuffer*& same, CAudioBuffer*& other,
                                  CAudioBuffer*& smaller) {
    // Strict comparisons let the newest of equally sized buffers win. With free sizes 3000, 4000,
    // 6000 and 8000 of the wanted type, a request for 5000 gives same = 6000 and smaller = 4000.
    same = other = smaller = nullptr;
    for (auto* buffer = fTailOfEmpty; buffer != nullptr; buffer = static_cast<CAudioBuffer*>(buffer->prev)) {
        if (!buffer->fLocked) continue;
        if (buffer->fSize < size) {
            if (smaller == nullptr || buffer->fSize > smaller->fSize) smaller = buffer;
        } else {
            CAudioBuffer*& best = buffer->fType == type ? same : other;
            if (best == nullptr || buffer->fSize < best->fSize) best = buffer;
        }
    }
}

CAudioBuffer* CBufferPool::GetBuffer(long type, unsigned long size, short noAllocate,
                                     BufferShortfall* shortfall) {
    BufferShortfall ignored;
    BufferShortfall& why = shortfall != nullptr ? *shortfall : ignored;
    why = BufferShortfall::none;
    if (!TryToClaim()) {
        why = BufferShortfall::poolBusy;
        return nullptr;
    }
    CAudioBuffer *same, *other, *smaller;
    TryToFindBuffer(type, size, same, other, smaller);
    CAudioBuffer* taken = same != nullptr ? same : other;

    if (taken == nullptr && !noAllocate && smaller != nullptr) {
        // Grow the biggest smaller buffer in place; a failed grow leaves it free and intact.
        fTotalPoolMemoryInUse -= smaller->fSize;
        // The buffer is still in the chain, so its old size leaves both totals and its new size
        // enters them. Growing 4000 to 6000 raises both by 2000; TakeFromFreeList then takes 6000
        // off the free total.
        fFreePoolMemory -= smaller->fSize;
        const long grown = smaller->SetSize(size, 0);
        fTotalPoolMemoryInUse += smaller->fSize;
        fFreePoolMemory += smaller->fSize;
        // After a failed grow taken stays null, and a new buffer is tried below.
        if (grown == 0) taken = smaller;
    }

    if (taken == nullptr) {
        if (noAllocate) {
            ReleaseClaim();
            why = BufferShortfall::nothingFree;
            return nullptr;
        }
        auto* made = new CAudioBuffer(type);
        if (made != nullptr && made->SetSize(size, 0) != 0) {
            delete made; // a buffer without memory is of no use to anyone
            made = nullptr;
        }
        // A new buffer goes straight to the caller without entering the chain, so the free totals
        // stay as they are.
        if (made != nullptr) fTotalPoolMemoryInUse += made->fSize;
        ReleaseClaim();
        if (made == nullptr) why = BufferShortfall::noMemory;
        return made;
    }

    TakeFromFreeList(taken);
    ReleaseClaim();
    return taken;
}

short CBufferPool::ReleaseBuffer(CAudioBuffer* buffer, short atInterrupt, short alreadyClaimed) {
    if (buffer == nullptr) return 0;
    if (!alreadyClaimed) {
        if (atInterrupt) {
            if (!TryToClaim()) return 0;
        } else {
            WaitToClaim();
        }
    }
    if (buffer->fType == kWholeStreamAudioBuffer) ++fAllAudioTypesCount;
    buffer->fState = kBufferFree;
    buffer->next = nullptr;
    buffer->prev = fTailOfEmpty;
    if (fTailOfEmpty != nullptr) fTailOfEmpty->next = buffer;
    fTailOfEmpty = buffer;
    fFreePoolMemory += buffer->fSize;
    ++fFreeBuffersCount;
    if (!alreadyClaimed) ReleaseClaim();
    return 1;
}

void CBufferPool::FreeAll() {
    WaitToClaim();
    while (fTailOfEmpty != nullptr)
        FreeFreeBuffer(fTailOfEmpty);
    ReleaseClaim();
}

void CBufferPool::FreeAllAudioTypes() {
    WaitToClaim();
    for (CAudioBuffer* buffer = fTailOfEmpty; buffer != nullptr && fAllAudioTypesCount != 0;) {
        // Read before FreeFreeBuffer deletes the buffer and its links.
        auto* older = static_cast<CAudioBuffer*>(buffer->prev);
        if (buffer->fType == kWholeStreamAudioBuffer) FreeFreeBuffer(buffer);
        buffer = older;
    }
    ReleaseClaim();
}

long CBufferPool::GetMemoryStatistics(unsigned long& inUse, unsigned long& free) {
    WaitToClaim();
    inUse = fTotalPoolMemoryInUse;
    free = fFreePoolMemory;
    ReleaseClaim();
    return 0;
}

long CBufferPool::GetDebugStatistics(unsigned long& smallest, unsigned long& biggest) {
    WaitToClaim();
    smallest = biggest = 0;
    for (auto* buffer = fTailOfEmpty; buffer != nullptr; buffer = static_cast<CAudioBuffer*>(buffer->prev)) {
        if (buffer == fTailOfEmpty || buffer->fSize < smallest) smallest = buffer->fSize;
        if (buffer->fSize > biggest) biggest = buffer->fSize;
    }
    ReleaseClaim();
    return 0;
}
