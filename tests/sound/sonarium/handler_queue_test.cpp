// The deferred-task rings and the handlers' interrupt handshake on one thread.
#include "handler_queue.h"
#include "result_codes.h"
#include "test_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class HandlerQueue : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(CIdleHandlerQueue::Initialize(), 0); }
    void TearDown() override { CIdleHandlerQueue::Terminate(); }
};

TEST_F(HandlerQueue, The401stPushFailsAndTheHighestCountStays400) {
    TestHandler handler;
    for (HandlerRing* ring : {CIdleHandlerQueue::gInterruptTimeQueue, CIdleHandlerQueue::gIdleTimeQueue,
                              CIdleHandlerQueue::gTimeSliceQueue}) {
        for (int push = 0; push < kHandlerRingSize; ++push)
            ASSERT_EQ(CIdleHandlerQueue::PushHandler(ring, &handler), 0) << push;
        EXPECT_EQ(CIdleHandlerQueue::PushHandler(ring, &handler), Mavo_ErrQueueFull);
        EXPECT_EQ(CIdleHandlerQueue::CurrentCount(ring), 400);
        EXPECT_EQ(CIdleHandlerQueue::HighestCount(ring), 400);
        // The ring wraps: popping one makes room for exactly one more.
        EXPECT_EQ(CIdleHandlerQueue::PopHandler(ring), &handler);
        EXPECT_EQ(CIdleHandlerQueue::PushHandler(ring, &handler), 0);
        EXPECT_EQ(CIdleHandlerQueue::PushHandler(ring, &handler), Mavo_ErrQueueFull);
        EXPECT_EQ(CIdleHandlerQueue::HighestCount(ring), 400);
    }
}

TEST_F(HandlerQueue, CallAllQueuesAnswersZeroAndKeepsTheFailureInTheHandler) {
    TestHandler failing, healthy;
    failing.idleAnswer = -36;
    failing.AddTo_IdleQueue();
    healthy.AddTo_IdleQueue();
    EXPECT_EQ(CIdleHandlerQueue::Do_CallAllQueues(), 0);
    EXPECT_EQ(failing.GetError(), -36);
    EXPECT_EQ(failing.idleTasks, 1);
    // The idle drain stopped at the failure; the next one reaches the other handler.
    EXPECT_EQ(healthy.idleTasks, 0);
    EXPECT_EQ(CIdleHandlerQueue::Do_CallAllQueues(), 0);
    EXPECT_EQ(healthy.idleTasks, 1);
    // A handler with an error gets no further work.
    failing.AddTo_IdleQueue();
    CIdleHandlerQueue::Do_CallAllQueues();
    EXPECT_EQ(failing.idleTasks, 1);
}

TEST_F(HandlerQueue, ASelfDeferringHandlerWaitsForTheNextDrain) {
    TestHandler idle, interrupt;
    idle.deferAgainFromIdle = true;
    interrupt.deferAgainFromInterrupt = true;
    idle.AddTo_IdleQueue();
    interrupt.AddTo_InterruptQueue();
    for (long drain = 1; drain <= 3; ++drain) {
        CIdleHandlerQueue::Do_CallAllQueues();
        EXPECT_EQ(idle.idleTasks, drain);
        EXPECT_EQ(interrupt.interruptTasks.load(), drain);
    }
    // At interrupt time the drain after a task runs the two entries it finds (the queued
    // one and the one the task just pushed); what those push again waits.
    interrupt.DoInterrupt(1);
    EXPECT_EQ(interrupt.interruptTasks.load(), 6);
    EXPECT_EQ(CIdleHandlerQueue::CurrentCount(CIdleHandlerQueue::gInterruptTimeQueue), 2);
}

TEST_F(HandlerQueue, TimeSliceHandlersStayOnTheirRingUntilRemoved) {
    std::vector<std::unique_ptr<TestHandler>> handlers;
    for (int index = 0; index < 4; ++index) {
        handlers.push_back(std::make_unique<TestHandler>());
        handlers.back()->AddTo_TimeSliceQueue();
    }
    CIdleHandlerQueue::Do_CallAllQueues();
    CIdleHandlerQueue::Do_CallAllQueues();
    for (const auto& handler : handlers)
        EXPECT_EQ(handler->timeSliceTasks, 2);
    handlers[1]->RemoveFrom_TimeSliceQueue();
    HandlerRing* ring = CIdleHandlerQueue::gTimeSliceQueue;
    ASSERT_EQ(CIdleHandlerQueue::CurrentCount(ring), 3);
    // The others keep their order around the ring (its head moves with the rotation).
    const auto orderFromFirst = [&] {
        std::vector<CInterruptableHandler*> order;
        long start = 0;
        while (ring->handlers[(ring->head + start) % kHandlerRingSize] != handlers[0].get())
            ++start;
        for (long index = 0; index < ring->count; ++index)
            order.push_back(ring->handlers[(ring->head + (start + index) % ring->count) % kHandlerRingSize]);
        return order;
    };
    const std::vector<CInterruptableHandler*> expected{handlers[0].get(), handlers[2].get(),
                                                       handlers[3].get()};
    EXPECT_EQ(orderFromFirst(), expected);
    // Removing one that is not there turns the ring and keeps every handler.
    TestHandler stranger;
    stranger.RemoveFrom_TimeSliceQueue();
    EXPECT_EQ(CIdleHandlerQueue::CurrentCount(ring), 3);
    EXPECT_EQ(orderFromFirst(), expected);
    // A failing time-slice task stops the walk and stays on the ring, skipped from then on.
    handlers[0]->timeSliceAnswer = -43;
    CIdleHandlerQueue::DoTimeSlice();
    CIdleHandlerQueue::DoTimeSlice();
    EXPECT_EQ(handlers[0]->timeSliceTasks, 3);
    EXPECT_EQ(handlers[0]->GetError(), -43);
    EXPECT_GE(handlers[2]->timeSliceTasks, 3);
    EXPECT_GE(handlers[3]->timeSliceTasks, 3);
    EXPECT_EQ(CIdleHandlerQueue::CurrentCount(ring), 3);
    for (const auto& handler : handlers)
        handler->RemoveFrom_TimeSliceQueue();
}

TEST_F(HandlerQueue, ACompletionWhileTheCallerHoldsTheHandlerRunsAtTheNextDrain) {
    TestHandler handler;
    handler.LockAtIdle();
    EXPECT_EQ(handler.DoInterrupt(1), 0);
    EXPECT_EQ(handler.interruptTasks.load(), 0);
    EXPECT_EQ(handler.fBusy.load(), 0);
    EXPECT_EQ(CIdleHandlerQueue::CurrentCount(CIdleHandlerQueue::gInterruptTimeQueue), 1);
    handler.UnlockAtIdle();
    CIdleHandlerQueue::Do_CallAllQueues();
    EXPECT_EQ(handler.interruptTasks.load(), 1);

    // A dependence that cannot be locked defers the work as well, here and at idle time.
    handler.dependenceFree = 0;
    handler.DoInterrupt(1);
    handler.DoInterrupt(0);
    EXPECT_EQ(handler.interruptTasks.load(), 1);
    EXPECT_EQ(CIdleHandlerQueue::CurrentCount(CIdleHandlerQueue::gInterruptTimeQueue), 2);
    handler.dependenceFree = 1;
    CIdleHandlerQueue::Do_CallAllQueues();
    EXPECT_EQ(handler.interruptTasks.load(), 3);

    // Disabled or failed handlers do nothing.
    handler.fDisabled = 1;
    handler.DoInterrupt(1);
    handler.fDisabled = 0;
    handler.interruptAnswer = -39;
    EXPECT_EQ(handler.DoInterrupt(1), -39);
    handler.interruptAnswer = 0;
    handler.DoInterrupt(1);
    EXPECT_EQ(handler.interruptTasks.load(), 4);
    EXPECT_EQ(handler.GetError(), -39);
}

TEST_F(HandlerQueue, TryToLockDependance) {
    struct Case {
        const char* name;
        long busy;
        short lock;
        short atInterrupt;
        short taken;
    };
    const Case cases[] = {
        {"interrupt time, nobody holds it", 0, 0, 1, 1},
        {"interrupt time, another entry in progress", 1, 0, 1, 0},
        {"interrupt time, the caller holds it", 0, 1, 1, 0},
        {"caller, no entry in progress", 0, 0, 0, 1},
        {"caller, another caller holds it too", 0, 1, 0, 1},
        {"caller, an entry in progress", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TestHandler handler;
        handler.fBusy = c.busy;
        handler.fLock = c.lock;
        EXPECT_EQ(handler.TryToLockDependance(c.atInterrupt), c.taken) << c.name;
        // Taken raises the side's own counter by one; refused leaves both as they were.
        EXPECT_EQ(handler.fBusy.load(), c.busy + (c.taken && c.atInterrupt ? 1 : 0)) << c.name;
        EXPECT_EQ(handler.fLock.load(), c.lock + (c.taken && !c.atInterrupt ? 1 : 0)) << c.name;
    }
}

} // namespace
