// CQueue: a bounded ring of fixed-size elements for one reader and writers that may
// interrupt each other (a signal handler enqueueing while the same thread enqueues).
//
// Every slot is made up front, so Enqueue never allocates. A slot holds a 32-bit claim
// counter (0 empty, 1 holds an element) and then the element; a writer owns a slot when
// its increment of the counter yields 1. Elements become visible to the reader only when
// the outermost enqueue finishes. Position p maps to slot p mod fCount; positions are
// 64-bit and only grow, so they never wrap in practice. Elements come out in the order
// they were published, except that a slot emptied by RemoveFromQueue may be refilled by
// a later element, which is then read in that slot's turn.
//
// Not thread-safe: no locks and no atomic instructions. One reader; writers on the
// reader's thread or in signal handlers that interrupt it.
#pragma once

#include "array.h"

namespace platcore {

class CQueue : public CArray {
  public:
    using MatchFunction = long (*)(std::intptr_t context, const void* element);

    // Whether a slot count and element size make a queue that fits in one block.
    static bool SizesFit(std::int32_t count, std::uint32_t itemSize);

    CQueue(std::int32_t count, std::uint32_t itemSize);

    // Creates the empty slots; false when their storage cannot be had.
    bool IQueue();
    // Copies an element into a free slot: 0, or OS_ErrQueueFull.
    long Enqueue(const void* element);
    // Copies the oldest element out and frees its slot: 0, or OS_ErrQueueEmpty.
    long Dequeue(void* destination);
    // Empties every queued slot whose element the function answers 0 for.
    long RemoveFromQueue(std::intptr_t context, MatchFunction match);

    std::int32_t Available() const { return fAvailable; }
    std::uint32_t ItemSize() const { return fItemSize; }

  private:
    std::int32_t& ClaimAt(std::int64_t position) const;
    unsigned char* ItemAt(std::int64_t position) const;

    std::int32_t fBusy = 0;              // enqueues in progress, nested by interruption
    std::uint32_t fItemSize = 0;         // bytes per element
    std::int64_t fReadPosition = 0;      // next position to read
    std::int64_t fCommittedPosition = 0; // end of the positions published to the reader
    std::int64_t fWritePosition = 0;     // end of the positions claimed by writers
    std::int32_t fAvailable = 0;         // elements the reader may take
    std::int32_t fReserved = 0;          // elements stored or being stored
};

} // namespace platcore
