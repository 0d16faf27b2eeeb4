// POSIX thread wrappers and the reader-hold release of waiting machines.

#include "programs/threads.h"

#include <atomic>
#include <cstring>

#include "qel/errors.h"
#include "qel/kernel.h"
#include "qel/objects.h"

namespace {

std::atomic<int32_t> forcedFailure{0};

} // namespace

extern "C" {

int32_t fqCreateThread(pthread_t* thread, void* (*function)(void*), void* argument) {
    // The status stays set until failThreadCreation(0), so every call fails meanwhile, leaving
    // *thread unwritten.
    if (int32_t status = forcedFailure.load(); status != 0) return status;
    int32_t status = pthread_create(thread, nullptr, function, argument);
    // A detached thread cannot be joined; the pools count live threads to learn when the last one
    // ends.
    if (status == 0) pthread_detach(*thread);
    return status;
}

void fqCurrentThread(pthread_t* thread) {
    *thread = pthread_self();
}

void fqInitializeMutex(pthread_mutex_t* mutex) {
    std::memset(static_cast<void*>(mutex), 0, sizeof(*mutex));
    pthread_mutex_init(mutex, nullptr);
}
void fqLockMutex(pthread_mutex_t* mutex) {
    pthread_mutex_lock(mutex);
}
void fqUnlockMutex(pthread_mutex_t* mutex) {
    pthread_mutex_unlock(mutex);
}
void fqTerminateMutex(pthread_mutex_t* mutex) {
    pthread_mutex_destroy(mutex);
    std::memset(static_cast<void*>(mutex), 0, sizeof(*mutex));
}
void fqInitializeCondition(pthread_cond_t* condition) {
    std::memset(static_cast<void*>(condition), 0, sizeof(*condition));
    pthread_cond_init(condition, nullptr);
}
// The caller holds the mutex; it is released while blocked and held again on return. Wake-ups can
// be spurious, so callers retest their condition in a loop.
void fqWaitCondition(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    pthread_cond_wait(condition, mutex);
}
void fqSignalCondition(pthread_cond_t* condition) {
    pthread_cond_signal(condition);
}
void fqBroadcastCondition(pthread_cond_t* condition) {
    pthread_cond_broadcast(condition);
}
void fqTerminateCondition(pthread_cond_t* condition) {
    pthread_cond_destroy(condition);
    std::memset(static_cast<void*>(condition), 0, sizeof(*condition));
}

} // extern "C"

namespace qel {

void failThreadCreation(int32_t status) {
    forcedFailure.store(status);
}

KernelHoldRelease::KernelHoldRelease(Machine* machine) : machine(machine) {
    // Checked before the unlock, so a raise leaves the machine's hold as it was.
    if (fqHoldsKernelWriter(machine)) fqJump(machine, kRuntimeFailure);
    fqUnlockKernelReader(machine);
}

KernelHoldRelease::~KernelHoldRelease() {
    // May block behind a writer. Callers declare this guard before their MutexHold, so the mutex
    // is released first and is not held during this wait.
    fqLockKernelReader(machine);
}

} // namespace qel
