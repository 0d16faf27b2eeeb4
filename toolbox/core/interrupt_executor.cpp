// The interrupt executor: a lock-free ring of posted routines and the thread that runs
// them (see the header).
#include <toolbox/interrupt_executor.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct PostedRoutine {
    InterruptRoutine routine = nullptr;
    std::intptr_t a = 0, b = 0, c = 0;
};

static_assert((kInterruptQueueCapacity & (kInterruptQueueCapacity - 1)) == 0, "capacity is a power of two");

// A bounded queue for many posters and one taker at a time, without locks. Each cell
// carries a sequence number: equal to a position when the cell is free for the post at
// that position, position + 1 once that post is published, and position + capacity when
// the taker has emptied it for the next round. Posts claim positions with one
// compare-and-swap, so posting never waits for another thread.
class PostedRing {
  public:
    PostedRing() {
        for (std::size_t index = 0; index < kInterruptQueueCapacity; ++index)
            cells_[index].sequence.store(index, std::memory_order_relaxed);
    }

    // Appends an entry; false when the ring is full.
    bool Push(const PostedRoutine& entry) {
        std::size_t position = tail_.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;) {
            cell = &cells_[position & (kInterruptQueueCapacity - 1)];
            const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<std::intptr_t>(sequence - position);
            if (lag == 0) {
                if (tail_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
            } else if (lag < 0) {
                return false;
            } else {
                position = tail_.load(std::memory_order_relaxed);
            }
        }
        cell->entry = entry;
        cell->sequence.store(position + 1, std::memory_order_release);
        return true;
    }

    // Takes the oldest published entry; false when there is none yet.
    bool Pop(PostedRoutine& entry) {
        std::size_t position = head_.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;) {
            cell = &cells_[position & (kInterruptQueueCapacity - 1)];
            const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<std::intptr_t>(sequence - (position + 1));
            if (lag == 0) {
                if (head_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
            } else if (lag < 0) {
                return false;
            } else {
                position = head_.load(std::memory_order_relaxed);
            }
        }
        entry = cell->entry;
        cell->sequence.store(position + kInterruptQueueCapacity, std::memory_order_release);
        return true;
    }

    // Entries claimed and not yet taken.
    std::size_t Count() const {
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        return tail > head ? tail - head : 0;
    }

  private:
    struct Cell {
        std::atomic<std::size_t> sequence;
        PostedRoutine entry;
    };
    Cell cells_[kInterruptQueueCapacity];
    alignas(64) std::atomic<std::size_t> tail_{0}; // next position to post at
    alignas(64) std::atomic<std::size_t> head_{0}; // next position to take
};

// Depth of posted routines running on this thread (a routine may run a held step).
thread_local int tInterruptDepth = 0;

// Runs one entry as interrupt-level code.
void RunEntry(const PostedRoutine& entry) {
    ++tInterruptDepth;
    entry.routine(entry.a, entry.b, entry.c);
    --tInterruptDepth;
}

class Executor {
  public:
    // The process's executor; made on first use and never destroyed, so routines posted
    // by other threads during exit find it still there.
    static Executor& Shared() {
        static Executor* executor = new Executor;
        return *executor;
    }

    bool Post(const PostedRoutine& entry) {
        StartOnce();
        if (!ring_.Push(entry)) return false;
        Wake();
        return true;
    }

    bool Hold() {
        if (tInterruptDepth > 0) return false;
        StartOnce();
        std::unique_lock lock(mutex_);
        ++holds_;
        changed_.wait(lock, [this] { return !running_; });
        return true;
    }

    void Release() {
        {
            std::lock_guard lock(mutex_);
            if (holds_ > 0) --holds_;
        }
        Wake();
    }

    bool RunHeld() {
        if (tInterruptDepth > 0) return false; // a routine cannot wait for itself
        PostedRoutine entry;
        {
            std::unique_lock lock(mutex_);
            if (holds_ == 0) return false;
            changed_.wait(lock, [this] { return !running_; });
            if (!ring_.Pop(entry)) return false;
            running_ = true;
        }
        RunEntry(entry);
        Finished();
        return true;
    }

    void WaitForIdle() {
        if (tInterruptDepth > 0) return;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !running_ && (holds_ > 0 || ring_.Count() == 0); });
    }

    std::size_t Pending() const { return ring_.Count(); }

  private:
    Executor() = default;

    void StartOnce() {
        std::call_once(started_, [this] { std::thread([this] { Loop(); }).detach(); });
    }

    // Wakes the thread after a post or a release; never blocks.
    void Wake() {
        wakes_.fetch_add(1, std::memory_order_release);
        wakes_.notify_one();
    }

    // Marks the running routine done and tells the waiters.
    void Finished() {
        std::lock_guard lock(mutex_);
        running_ = false;
        changed_.notify_all();
    }

    // Runs routines while not held; sleeps on the wake counter when there is nothing to do.
    void Loop() {
        for (;;) {
            const std::uint32_t seen = wakes_.load(std::memory_order_acquire);
            PostedRoutine entry;
            bool took = false;
            {
                std::lock_guard lock(mutex_);
                if (holds_ == 0 && ring_.Pop(entry)) {
                    running_ = true;
                    took = true;
                } else {
                    changed_.notify_all(); // idle or held: WaitForIdle may be waiting
                }
            }
            if (!took) {
                wakes_.wait(seen, std::memory_order_acquire);
                continue;
            }
            RunEntry(entry);
            Finished();
        }
    }

    PostedRing ring_;
    std::once_flag started_;
    std::atomic<std::uint32_t> wakes_{0}; // bumped by every post and release
    std::mutex mutex_;                    // guards holds_ and running_, never taken by a post
    std::condition_variable changed_;     // running_ fell, or the thread went idle
    int holds_ = 0;                       // holds not yet released
    bool running_ = false;                // a routine is running (on the thread or a held step)
};

} // namespace

bool PostInterruptRoutine(InterruptRoutine routine, std::intptr_t a, std::intptr_t b, std::intptr_t c) {
    if (routine == nullptr) return false;
    return Executor::Shared().Post(PostedRoutine{routine, a, b, c});
}

bool HoldInterruptExecutor() {
    return Executor::Shared().Hold();
}

void ReleaseInterruptExecutor() {
    Executor::Shared().Release();
}

bool RunHeldInterruptRoutine() {
    return Executor::Shared().RunHeld();
}

void WaitForInterruptExecutorIdle() {
    Executor::Shared().WaitForIdle();
}

std::size_t PendingInterruptRoutines() {
    return Executor::Shared().Pending();
}

bool AtInterruptLevel() {
    return tInterruptDepth > 0;
}
