// A handler for tests: counts its tasks, answers chosen results, and can defer itself.
#pragma once

#include "interruptable_handler.h"

#include <atomic>

// Each task adds to its counter, puts the handler back on its queue when the test asked for that,
// and returns the answer the test set. The time-slice task has no such flag. Nothing here clears a
// flag, so a handler keeps requeueing until the test does.
class TestHandler : public CInterruptableHandler {
  public:
    short MyDependanceMustBeLocked(short) override { return dependenceFree.load(); }
    void UnlockMyDependance(short) override {}
    long DoInterruptTask() override {
        interruptTasks.fetch_add(1);
        if (deferAgainFromInterrupt) AddTo_InterruptQueue();
        return interruptAnswer;
    }
    long DoIdleTask() override {
        ++idleTasks;
        if (deferAgainFromIdle) AddTo_IdleQueue();
        return idleAnswer;
    }
    long DoTimeSliceTask() override {
        ++timeSliceTasks;
        return timeSliceAnswer;
    }

    std::atomic<long> interruptTasks{0};
    long idleTasks = 0, timeSliceTasks = 0;
    long interruptAnswer = 0, idleAnswer = 0, timeSliceAnswer = 0;
    bool deferAgainFromInterrupt = false, deferAgainFromIdle = false;
    std::atomic<short> dependenceFree{1};
};
