// A handler that completion routines wake at interrupt time, and that the caller's
// thread also drives: the base of inputs and outputs.
//
// Exclusion between the two sides is a Dekker-style handshake on two sequentially
// consistent counters. Interrupt-time code raises fBusy and goes ahead only when it was
// the first entry and fLock is 0; otherwise it defers itself to the interrupt ring and
// never waits. The caller's thread raises fLock and then spins until fBusy falls to 0.
// Because both sides raise their own counter before reading the other's, at most one of
// them runs the handler's work at a time.
//
// The interrupt executor is one thread running one completion at a time: interrupt-time
// code never allocates, and never calls the block heap, timers or the Movie Toolbox.
#pragma once

#include "handler_queue.h"
#include "linked_list.h"

#include <atomic>

class CInterruptableHandler : public CDTLinkedList {
  public:
    CInterruptableHandler() = default;
    ~CInterruptableHandler() override = default;

    // The handler's first error; 0 while healthy.
    virtual long GetError();
    // Tries to lock what the handler's work depends on; 0 when it cannot now.
    virtual short MyDependanceMustBeLocked(short atInterrupt) = 0;
    // Gives back what MyDependanceMustBeLocked locked.
    virtual void UnlockMyDependance(short atInterrupt) = 0;
    // The work of a completion.
    virtual long DoInterruptTask() = 0;
    // The work deferred to the caller's thread.
    virtual long DoIdleTask() = 0;
    // The work of every drain while on the time-slice ring; 0 here.
    virtual long DoTimeSliceTask();

    // Entry of every completion (atInterrupt 1) and of the interrupt ring's drain (0):
    // runs DoInterruptTask now when nobody holds the handler and its dependence, else
    // defers the handler to the interrupt ring. Nothing happens while the handler is
    // disabled or has an error. A non-zero answer becomes the error when there was none.
    long DoInterrupt(short atInterrupt);
    // Runs DoIdleTask (caller's thread, handler locked) when there is no error yet.
    long DoIdle();
    // Runs DoTimeSliceTask when there is no error yet.
    long DoTimeSlice();

    long AddTo_InterruptQueue() { return CIdleHandlerQueue::AddTo_InterruptQueue(this); }
    long AddTo_IdleQueue() { return CIdleHandlerQueue::AddTo_IdleQueue(this); }
    long AddTo_TimeSliceQueue() { return CIdleHandlerQueue::AddTo_TimeSliceQueue(this); }
    long RemoveFrom_TimeSliceQueue() { return CIdleHandlerQueue::RemoveFrom_TimeSliceQueue(this); }

    // Takes the handler for its dependant; 1 when taken, else the counter is lowered again.
    // At interrupt time: taken when this is the only entry and nobody holds the lock. On
    // the caller's thread: taken when no interrupt-time entry is in progress.
    short TryToLockDependance(short atInterrupt);
    // Holds the handler on the caller's thread: raises fLock, then waits for fBusy to fall to 0.
    void LockAtIdle();
    // Lets go of a hold taken with LockAtIdle.
    void UnlockAtIdle();

    // Records answer as the error when there is none yet.
    void NoteError(long answer);
    // True while this thread runs interrupt-time work (inside some handler's
    // DoInterrupt(1)): such code may not allocate, call timers or open and close devices.
    static bool AtInterruptTime();

    std::atomic<long> fError{0};     // first error of the handler; 0 = healthy
    std::atomic<short> fDisabled{0}; // set while closing or stopping: interrupt work refused
    std::atomic<long> fBusy{0};      // interrupt-time entries in progress
    std::atomic<short> fLock{0};     // holders on the caller's thread

    // Diagnostic counts of entries run at interrupt time, run on the caller's thread, and
    // deferred to the interrupt ring.
    static std::atomic<long> gInterrupt_HandledInInterruptCtr;
    static std::atomic<long> gInterrupt_HandledInCooperativeCtr;
    static std::atomic<long> gInterrupt_AddedToQueueCtr;
};
