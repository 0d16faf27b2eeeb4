// The process-wide pool of free audio buffers, shared by every input and channel.
//
// Free buffers are chained oldest to newest through next and walked newest first from
// fTailOfEmpty through prev; they stay locked and sized, ready to be lent again.
//
// The pool is claimed by raising fLockBufferPoolCtr from 0 to 1 (a sequentially
// consistent atomic, so a claim on the caller's thread and one at interrupt time never
// both succeed). Interrupt-time code never waits: GetBuffer and ReleaseBuffer give up
// when the pool is claimed. The caller's thread waits for the claim instead. Everything
// else in the pool is touched only under the claim. Only the caller's thread allocates
// or frees memory: interrupt-time callers pass noAllocate.
#pragma once

#include "audio_buffer.h"

#include <atomic>

// Why GetBuffer answered no buffer.
enum class BufferShortfall {
    none,        // a buffer was answered
    poolBusy,    // the pool was claimed by someone else: try again later
    nothingFree, // no free buffer fits and noAllocate forbids making one
    noMemory     // a buffer could not be made or grown
};

class CBufferPool {
  public:
    // Nothing to set up; 0.
    static long Initialize();
    // Frees every free buffer; 0.
    static long Terminate();

    // Lends a buffer of at least size bytes: a free one of the same type (smallest fit),
    // else of another type, else (unless noAllocate) the biggest smaller one grown, else
    // (unless noAllocate) a new one. Null with the reason in *shortfall otherwise.
    static CAudioBuffer* GetBuffer(long type, unsigned long size, short noAllocate,
                                   BufferShortfall* shortfall = nullptr);
    // The free buffers that would serve a request (see GetBuffer); locked buffers only.
    static void TryToFindBuffer(long type, unsigned long size, CAudioBuffer*& same, CAudioBuffer*& other,
                                CAudioBuffer*& smaller);
    // Takes a buffer back as the newest free one; 1 when taken. At interrupt time a claimed
    // pool makes it give up (0, the caller keeps the buffer); on the caller's thread it
    // waits for the claim. alreadyClaimed: the caller holds the claim.
    static short ReleaseBuffer(CAudioBuffer* buffer, short atInterrupt, short alreadyClaimed);
    // Frees every free buffer (caller's thread only).
    static void FreeAll();
    // Frees the free whole-stream buffers (caller's thread only).
    static void FreeAllAudioTypes();
    // Bytes of every buffer the pool made and has not freed, and of the free ones; 0.
    static long GetMemoryStatistics(unsigned long& inUse, unsigned long& free);
    // Smallest and biggest free buffer sizes (0 and 0 without free buffers); 0.
    static long GetDebugStatistics(unsigned long& smallest, unsigned long& biggest);

    // The claim: TryToClaim succeeds only when nobody holds it; WaitToClaim spins until
    // it succeeds (caller's thread only); ReleaseClaim gives it back.
    static bool TryToClaim();
    static void WaitToClaim();
    static void ReleaseClaim();

    static CAudioBuffer* fTailOfEmpty;           // newest free buffer
    static unsigned long fAllAudioTypesCount;    // free whole-stream buffers
    static unsigned long fTotalPoolMemoryInUse;  // bytes of buffers made and not freed
    static unsigned long fFreePoolMemory;        // bytes of the free buffers
    static std::atomic<long> fLockBufferPoolCtr; // 0 free, 1 claimed
    static unsigned long fFreeBuffersCount;      // free buffers

  private:
    // Unlinks a free buffer and lowers the free totals (claim held).
    static void TakeFromFreeList(CAudioBuffer* buffer);
    // Unlinks, frees and deletes a free buffer (claim held, caller's thread).
    static void FreeFreeBuffer(CAudioBuffer* buffer);
};
