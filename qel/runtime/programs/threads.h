// Threads, mutexes and conditions: thin wrappers over POSIX threads, and the guard a
// machine uses to give up its kernel reader hold while it blocks.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "qel/machine.h"

extern "C" {
// Starts function(argument) on a new detached thread; answers 0 or the POSIX status.
QEL_API int32_t fqCreateThread(pthread_t* thread, void* (*function)(void*), void* argument);
// Stores the calling thread's handle.
QEL_API void fqCurrentThread(pthread_t* thread);
// Default (non-recursive) mutexes and conditions; initialisation and termination clear
// the object, so a terminated one is never mistaken for a live one.
QEL_API void fqInitializeMutex(pthread_mutex_t* mutex);
QEL_API void fqLockMutex(pthread_mutex_t* mutex);
QEL_API void fqUnlockMutex(pthread_mutex_t* mutex);
QEL_API void fqTerminateMutex(pthread_mutex_t* mutex);
QEL_API void fqInitializeCondition(pthread_cond_t* condition);
QEL_API void fqWaitCondition(pthread_cond_t* condition, pthread_mutex_t* mutex);
QEL_API void fqSignalCondition(pthread_cond_t* condition);
QEL_API void fqBroadcastCondition(pthread_cond_t* condition);
QEL_API void fqTerminateCondition(pthread_cond_t* condition);
}

namespace qel {

// Makes the next fqCreateThread calls fail with status (0 stops failing); for tests.
void failThreadCreation(int32_t status);

// Gives up the machine's kernel reader hold for the life of the guard, so that a writer
// (a load inside a run this machine waits for) can go ahead; takes it back afterwards.
// A machine holding the writer side cannot wait for other machines: nothing it waits
// for could run, so it raises kRuntimeFailure instead of blocking for ever.
class KernelHoldRelease {
  public:
    explicit KernelHoldRelease(Machine* machine);
    ~KernelHoldRelease();
    KernelHoldRelease(const KernelHoldRelease&) = delete;
    KernelHoldRelease& operator=(const KernelHoldRelease&) = delete;

  private:
    Machine* machine;
};

// Scoped hold of a pthread mutex.
class MutexHold {
  public:
    explicit MutexHold(pthread_mutex_t* mutex) : mutex(mutex) { fqLockMutex(mutex); }
    ~MutexHold() {
        if (mutex != nullptr) fqUnlockMutex(mutex);
    }
    // Gives the mutex up before the end of the scope.
    void release() {
        fqUnlockMutex(mutex);
        mutex = nullptr;
    }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

  private:
    pthread_mutex_t* mutex;
};

} // namespace qel
