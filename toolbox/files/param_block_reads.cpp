// Asynchronous parameter-block reads on one I/O thread, their completions on the
// interrupt executor, and the classic fork calls (see file_param_blocks.h).
//
// PBReadAsync may be called at interrupt level (a completion that schedules the next
// read), so queuing allocates nothing: requests go into a fixed ring under one mutex.
#include <toolbox/file_param_blocks.h>
#include <toolbox/interrupt_executor.h>

#include <array>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr std::size_t kMostQueuedReads = 1024;

std::atomic<toolbox::files::ReadObserver> gReadObserver{nullptr};

class ReadQueue {
  public:
    // Leaked on purpose, like the executor: detached threads may still use it during exit.
    static ReadQueue& Shared() {
        static ReadQueue* queue = new ReadQueue;
        return *queue;
    }

    // Queues a checked read; ioErr when the ring is full.
    OSErr Queue(ParmBlkPtr block) {
        std::call_once(started_, [this] { std::thread([this] { Loop(); }).detach(); });
        std::lock_guard lock(mutex_);
        if (count_ == kMostQueuedReads) return ioErr;
        ring_[(head_ + count_) % kMostQueuedReads] = block;
        ++count_;
        ++outstanding_[static_cast<UInt16>(block->ioParam.ioRefNum)];
        work_.notify_one();
        return noErr;
    }

    // Waits until every read of the fork has completed.
    void WaitForReadsOf(FSIORefNum refNum) {
        std::unique_lock lock(mutex_);
        completed_.wait(lock, [&] { return outstanding_[static_cast<UInt16>(refNum)] == 0; });
    }

  private:
    // Reads the oldest request, sets its result, and posts its completion.
    void Loop() {
        for (;;) {
            ParmBlkPtr block;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [this] { return count_ > 0; });
                block = ring_[head_];
                head_ = (head_ + 1) % kMostQueuedReads;
                --count_;
            }
            IOParam& io = block->ioParam;
            if (const auto observer = gReadObserver.load())
                observer(io.ioRefNum, io.ioPosOffset, io.ioReqCount);
            ByteCount read = 0;
            const OSErr result = FSReadFork(io.ioRefNum, fsFromStart, io.ioPosOffset,
                                            static_cast<ByteCount>(io.ioReqCount), io.ioBuffer, &read);
            io.ioActCount = static_cast<long>(read);
            io.ioResult = result;
            // The executor's ring is bounded: wait for room rather than drop a completion.
            while (!PostInterruptRoutine(&Completed, reinterpret_cast<std::intptr_t>(block), io.ioRefNum, 0))
                std::this_thread::yield();
        }
    }

    // On the executor: the block's routine, then the fork's count (the block may be
    // reused by its owner once the routine has run, so the refnum comes separately).
    static void Completed(std::intptr_t blockWord, std::intptr_t refNum, std::intptr_t) {
        auto block = reinterpret_cast<ParmBlkPtr>(blockWord);
        if (block->ioParam.ioCompletion != nullptr) block->ioParam.ioCompletion(block);
        ReadQueue& queue = Shared();
        std::lock_guard lock(queue.mutex_);
        --queue.outstanding_[static_cast<UInt16>(refNum)];
        queue.completed_.notify_all();
    }

    std::once_flag started_;
    std::mutex mutex_;
    std::condition_variable work_, completed_;
    std::array<ParmBlkPtr, kMostQueuedReads> ring_{};
    std::size_t head_ = 0, count_ = 0;
    std::array<long, 1 << 16> outstanding_{}; // by refnum's 16 bits
};

} // namespace

IOCompletionUPP NewIOCompletionUPP(IOCompletionProcPtr routine) {
    return routine;
}

void DisposeIOCompletionUPP(IOCompletionUPP) {}

OSErr PBReadAsync(ParmBlkPtr paramBlock) {
    if (paramBlock == nullptr) return paramErr;
    IOParam& io = paramBlock->ioParam;
    OSErr result = noErr;
    SInt64 size = 0;
    if (io.ioPosMode != fsFromStart || io.ioReqCount < 0 || io.ioPosOffset < 0 ||
        (io.ioBuffer == nullptr && io.ioReqCount > 0))
        result = paramErr;
    else if (FSGetForkSize(io.ioRefNum, &size) != noErr)
        result = rfNumErr;
    if (result == noErr) {
        io.ioActCount = 0;
        io.ioResult = 1;
        result = ReadQueue::Shared().Queue(paramBlock);
    }
    if (result != noErr) io.ioResult = result;
    return result;
}

OSErr GetEOF(FSIORefNum refNum, long* logicalEOF) {
    if (logicalEOF == nullptr) return paramErr;
    SInt64 size = 0;
    if (const OSErr result = FSGetForkSize(refNum, &size); result != noErr) return result;
    if (size > INT32_MAX) return paramErr;
    *logicalEOF = static_cast<long>(size);
    return noErr;
}

OSErr FSClose(FSIORefNum refNum) {
    ReadQueue::Shared().WaitForReadsOf(refNum);
    return FSCloseFork(refNum);
}

void toolbox::files::SetReadObserver(ReadObserver observer) {
    gReadObserver.store(observer);
}
