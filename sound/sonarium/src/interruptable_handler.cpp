// The interrupt-time handshake of handlers (see the header).
#include "interruptable_handler.h"

#include <thread>

std::atomic<long> CInterruptableHandler::gInterrupt_HandledInInterruptCtr{0};
std::atomic<long> CInterruptableHandler::gInterrupt_HandledInCooperativeCtr{0};
std::atomic<long> CInterruptableHandler::gInterrupt_AddedToQueueCtr{0};

namespace {

// Interrupt-time entries running on this thread. Read on the thread itself only, so that
// another thread's passing entry (which raises a handler's busy counter for a moment)
// is never taken for this thread's own. In static TLS: the library is loaded by plug-ins
// with dlopen, and a dynamic TLS block made on a long-lived thread outlives any use of it
// (LeakSanitizer's exit scan misreads such blocks). ThreadSanitizer builds, which only
// link the library into its own tests, keep the default model.
#if defined(__SANITIZE_THREAD__)
thread_local int tInterruptDepth = 0;
#else
thread_local int tInterruptDepth __attribute__((tls_model("initial-exec"))) = 0;
#endif

// Counts this thread into interrupt time for a scope.
struct InterruptTimeScope {
    InterruptTimeScope() { ++tInterruptDepth; }
    ~InterruptTimeScope() { --tInterruptDepth; }
};

} // namespace

bool CInterruptableHandler::AtInterruptTime() {
    return tInterruptDepth > 0;
}

long CInterruptableHandler::GetError() {
    return fError.load();
}

long CInterruptableHandler::DoTimeSliceTask() {
    return 0;
}

void CInterruptableHandler::NoteError(long answer) {
    long none = 0;
    if (answer != 0) fError.compare_exchange_strong(none, answer);
}

void CInterruptableHandler::LockAtIdle() {
    fLock.fetch_add(1);
    while (fBusy.load() > 0)
        std::this_thread::yield();
}

void CInterruptableHandler::UnlockAtIdle() {
    fLock.fetch_sub(1);
}

long CInterruptableHandler::DoInterrupt(short atInterrupt) {
    if (fDisabled.load() != 0 || fError.load() != 0) return 0;
    long answer = 0;
    if (!atInterrupt) {
        LockAtIdle();
        gInterrupt_HandledInCooperativeCtr.fetch_add(1, std::memory_order_relaxed);
        if (MyDependanceMustBeLocked(0) == 0) {
            AddTo_InterruptQueue();
            gInterrupt_AddedToQueueCtr.fetch_add(1, std::memory_order_relaxed);
        } else {
            answer = DoInterruptTask();
            UnlockMyDependance(0);
        }
        UnlockAtIdle();
    } else {
        InterruptTimeScope scope;
        if (fBusy.fetch_add(1) + 1 == 1 && fLock.load() == 0) {
            if (MyDependanceMustBeLocked(1) == 0) {
                AddTo_InterruptQueue();
                fBusy.fetch_sub(1);
            } else {
                answer = DoInterruptTask();
                fBusy.fetch_sub(1);
                UnlockMyDependance(1);
                if (answer == 0) CIdleHandlerQueue::DoInterrupt(1);
            }
        } else {
            AddTo_InterruptQueue();
            fBusy.fetch_sub(1);
            gInterrupt_AddedToQueueCtr.fetch_add(1, std::memory_order_relaxed);
        }
        gInterrupt_HandledInInterruptCtr.fetch_add(1, std::memory_order_relaxed);
    }
    NoteError(answer);
    return answer;
}

long CInterruptableHandler::DoIdle() {
    if (fError.load() != 0) return 0;
    const long answer = DoIdleTask();
    NoteError(answer);
    return answer;
}

long CInterruptableHandler::DoTimeSlice() {
    if (fError.load() != 0) return 0;
    const long answer = DoTimeSliceTask();
    NoteError(answer);
    return answer;
}

short CInterruptableHandler::TryToLockDependance(short atInterrupt) {
    if (atInterrupt) {
        if (fBusy.fetch_add(1) + 1 == 1 && fLock.load() == 0) return 1;
        fBusy.fetch_sub(1);
        return 0;
    }
    fLock.fetch_add(1);
    if (fBusy.load() == 0) return 1;
    fLock.fetch_sub(1);
    return 0;
}
