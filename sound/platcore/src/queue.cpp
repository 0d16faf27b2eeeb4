// CQueue: slot claims, publication and the reader's walk.
#include "queue.h"

#include "block_layout.h"
#include "platcore/os.h"

#include <algorithm>
#include <cassert>

namespace platcore {

namespace {

constexpr std::uint32_t kClaimSize = sizeof(std::int32_t);

// Bytes per slot: claim counter then element, at least 8, keeping the counters aligned.
std::uint64_t SlotSizeFor(std::uint32_t itemSize) {
    const std::uint64_t size = std::max<std::uint64_t>(std::uint64_t{itemSize} + kClaimSize, 8);
    return (size + kClaimSize - 1) & ~std::uint64_t{kClaimSize - 1};
}

} // namespace

bool CQueue::SizesFit(std::int32_t count, std::uint32_t itemSize) {
    return count > 0 && static_cast<std::uint64_t>(count) * SlotSizeFor(itemSize) <= kMaximumUsableSize;
}

// Callers check SizesFit first, so the slot size fits 32 bits.
CQueue::CQueue(std::int32_t count, std::uint32_t itemSize)
    : CArray(count, static_cast<std::uint32_t>(SlotSizeFor(itemSize))), fItemSize(itemSize) {}

// The storage comes cleared from the heap, so every claim counter starts at 0.
bool CQueue::IQueue() {
    return SetCount(fInitialCount);
}

std::int32_t& CQueue::ClaimAt(std::int64_t position) const {
    return *reinterpret_cast<std::int32_t*>(ElementAt(static_cast<std::int32_t>(position % fCount) + 1));
}

unsigned char* CQueue::ItemAt(std::int64_t position) const {
    return ElementAt(static_cast<std::int32_t>(position % fCount) + 1) + kClaimSize;
}

// Probes from the committed position for a slot whose claim yields 1. The probe may
// go round the whole ring: a slot emptied by RemoveFromQueue can lie anywhere, and a
// free slot always exists because fReserved was below fCount.
long CQueue::Enqueue(const void* element) {
    if (fReserved >= fCount) return OS_ErrQueueFull;
    ++fBusy;
    ++fWritePosition;
    ++fReserved;
    std::int64_t position = fCommittedPosition;
    for (std::int32_t probes = 0;; ++probes, ++position) {
        assert(probes < fCount);
        std::int32_t& claim = ClaimAt(position);
        if (++claim == 1) break;
        --claim;
    }
    OS_Memory_memcpy(ItemAt(position), element, fItemSize);
    if (--fBusy == 0) {
        fCommittedPosition = fWritePosition;
        fAvailable = fReserved;
    }
    return 0;
}

// Skips emptied slots, copies the element out and only then releases the slot.
long CQueue::Dequeue(void* destination) {
    if (fAvailable == 0) return OS_ErrQueueEmpty;
    while (ClaimAt(fReadPosition) == 0)
        ++fReadPosition;
    const std::int64_t position = fReadPosition++;
    --fAvailable;
    --fReserved;
    OS_Memory_memcpy(destination, ItemAt(position), fItemSize);
    --ClaimAt(position);
    return 0;
}

// Visits the queued elements from the read position without moving it.
long CQueue::RemoveFromQueue(std::intptr_t context, MatchFunction match) {
    std::int32_t remaining = fAvailable;
    for (std::int64_t position = fReadPosition; remaining > 0 && position < fReadPosition + fCount;
         ++position) {
        std::int32_t& claim = ClaimAt(position);
        if (claim == 0) continue;
        --remaining;
        if (match(context, ItemAt(position)) == 0) {
            claim = 0;
            --fAvailable;
            --fReserved;
        }
    }
    return 0;
}

} // namespace platcore
