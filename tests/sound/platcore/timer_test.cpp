// Timers on the hand-moved clock: running, finishing, rates, bounds, the running list,
// timed callbacks and the callback queue. No test sleeps.
#include "fake_clock.h"
#include "time_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace platcore {
namespace {

using testing::FakeClock;

// Drives timers with a clock that moves only when a test advances it, so each expected time can be
// worked out exactly. A timer's time follows from its rate and the clock, held between a start and
// a stop; a nonzero rate puts the timer in the running list. Timed callbacks fire only during an
// idle pass, when the timer has swept over their time since the pass before. The fixture frees its
// timers before the base fixture shuts down. The last tests cover the separate queue of deferred
// calls.
class TimerTest : public testing::TimeManagerTest {
  protected:
    void TearDown() override {
        // Timers go first, because the base class teardown may take away the library state that
        // freeing them relies on.
        for (OS_Timer timer : fTimers)
            OS_Timer_Free(timer);
        TimeManagerTest::TearDown();
    }
    OS_Timer MakeTimer() {
        OS_Timer timer = nullptr;
        // A fatal assertion can only be used in a function returning void, so this one merely
        // records the failure.
        EXPECT_EQ(OS_Timer_Allocate(&timer), 0);
        fTimers.push_back(timer);
        return timer;
    }
    // A timer from 0 to duration seconds at the given rate.
    OS_Timer MakeRunningTimer(double duration, float rate) {
        OS_Timer timer = MakeTimer();
        // The duration is given in thousandths, so fractions of a second can be passed. It is set
        // before the rate, so the timer has its stop by the time it starts to run.
        EXPECT_EQ(OS_Timer_SetDuration(timer, MakeTime(duration * 1000, 1000)), 0);
        EXPECT_EQ(OS_Timer_SetRate(timer, rate), 0);
        return timer;
    }
    static double Seconds(OS_Timer timer) { return OS_Timer_GetAsTimeValue(timer, 1); }
    // For a timer the test has freed itself; otherwise TearDown would free it a second time.
    void Forget(OS_Timer timer) { std::erase(fTimers, timer); }

  private:
    std::vector<OS_Timer> fTimers;
};

TEST_F(TimerTest, NewTimerIsStoppedAtZero) {
    OS_Timer timer = MakeTimer();
    EXPECT_EQ(Seconds(timer), 0.0);
    EXPECT_EQ(OS_Timer_Running(timer), 0);
    // Which end counts as finished depends on the rate: the stop when it is positive, the start
    // when it is zero or negative. A new timer rests at its start, so it is finished without
    // having run.
    EXPECT_EQ(OS_Timer_Finished(timer), 1); // rate 0 at its start
    float rate = -1;
    EXPECT_EQ(OS_Timer_GetRate(timer, &rate), 0);
    EXPECT_EQ(rate, 0.0f);
    // Positions in the running list count from 1, and 0 means that the timer is not in it.
    EXPECT_EQ(timer->fActiveIndex, 0);
}

TEST_F(TimerTest, RunsToItsStopAndStaysThere) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    FakeClock::AdvanceSeconds(4);
    EXPECT_DOUBLE_EQ(Seconds(timer), 4.0);
    EXPECT_EQ(OS_Timer_Finished(timer), 0);
    FakeClock::AdvanceSeconds(7);
    EXPECT_EQ(OS_Timer_Finished(timer), 1);
    // Running reports a nonzero rate and not movement, so a timer held at its stop is both
    // finished and running. Code that waits for the end has to ask Finished.
    EXPECT_EQ(OS_Timer_Running(timer), 1);
    EXPECT_DOUBLE_EQ(Seconds(timer), 10.0);
    FakeClock::AdvanceSeconds(5);
    EXPECT_DOUBLE_EQ(Seconds(timer), 10.0);
    EXPECT_DOUBLE_EQ(OS_Timer_GetAsTimeValue(timer, 1000), 10000.0);
}

TEST_F(TimerTest, GoToStartLoopsAFinishedTimer) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    FakeClock::AdvanceSeconds(12);
    ASSERT_EQ(OS_Timer_Finished(timer), 1);
    // 0 goes to the start and 1 to the stop. The rate is kept, and elapsed time counts anew from
    // here, so the 2 seconds of overrun are not carried into the next round.
    ASSERT_EQ(OS_Timer_GoTo(timer, 0), 0);
    EXPECT_EQ(Seconds(timer), 0.0);
    FakeClock::AdvanceSeconds(3);
    EXPECT_DOUBLE_EQ(Seconds(timer), 3.0);
    EXPECT_EQ(OS_Timer_Finished(timer), 0);
    ASSERT_EQ(OS_Timer_GoTo(timer, 1), 0);
    EXPECT_EQ(OS_Timer_Finished(timer), 1);
}

TEST_F(TimerTest, RateZeroStopsTheClockWhereItIs) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    FakeClock::AdvanceSeconds(3);
    ASSERT_EQ(OS_Timer_SetRate(timer, 0.0f), 0);
    FakeClock::AdvanceSeconds(5);
    // The time reached under the old rate is kept: 3 seconds at rate 1, then nothing for the 5
    // seconds at rate 0.
    EXPECT_DOUBLE_EQ(Seconds(timer), 3.0);
    EXPECT_EQ(OS_Timer_Running(timer), 0);
    EXPECT_EQ(OS_Timer_Finished(timer), 0); // tests the start
    ASSERT_EQ(OS_Timer_GoTo(timer, 0), 0);
    EXPECT_EQ(OS_Timer_Finished(timer), 1);
}

TEST_F(TimerTest, RateChangeContinuesFromTheCurrentTime) {
    OS_Timer timer = MakeRunningTimer(20, 1.0f);
    FakeClock::AdvanceSeconds(3);
    // The time run so far has to be settled before the new rate applies: 3 * 1 + 1 * 2 = 5, then 5
    // + 2 * 0.5 = 6. Applying rate 2 to the whole span would give 8 after the first change.
    ASSERT_EQ(OS_Timer_SetRate(timer, 2.0f), 0);
    FakeClock::AdvanceSeconds(1);
    EXPECT_DOUBLE_EQ(Seconds(timer), 5.0);
    ASSERT_EQ(OS_Timer_SetRate(timer, 0.5f), 0);
    FakeClock::AdvanceSeconds(2);
    EXPECT_DOUBLE_EQ(Seconds(timer), 6.0);
    // Rates that are not finite would spoil each later time calculation, so they are refused and
    // the old rate stays.
    EXPECT_EQ(OS_Timer_SetRate(timer, std::numeric_limits<float>::quiet_NaN()), OS_ErrBadArgument);
    EXPECT_EQ(OS_Timer_SetRate(timer, std::numeric_limits<float>::infinity()), OS_ErrBadArgument);
}

TEST_F(TimerTest, BackwardClockFinishesAtItsStart) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    // A backward timer has to be put at its stop first; at its start it would already be finished.
    ASSERT_EQ(OS_Timer_GoTo(timer, 1), 0);
    ASSERT_EQ(OS_Timer_SetRate(timer, -2.0f), 0);
    FakeClock::AdvanceSeconds(2);
    // 10 - 2 * 2 = 6. Four more seconds would lead to -2, which is held at the start, 0.
    EXPECT_DOUBLE_EQ(Seconds(timer), 6.0);
    EXPECT_EQ(OS_Timer_Finished(timer), 0);
    // For a backward clock a time has passed once the clock is at or below it, so at 6 the time 7
    // has passed and 5 has not.
    EXPECT_EQ(OS_Timer_TimePassed(timer, MakeTime(7)), 1);
    EXPECT_EQ(OS_Timer_TimePassed(timer, MakeTime(5)), 0);
    FakeClock::AdvanceSeconds(4);
    EXPECT_EQ(Seconds(timer), 0.0);
    EXPECT_EQ(OS_Timer_Finished(timer), 1);
    EXPECT_EQ(OS_Timer_Running(timer), 1);
}

TEST_F(TimerTest, TimePassedFollowsTheRate) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    FakeClock::AdvanceSeconds(5);
    // Reaching the time exactly counts as passed, while one thousandth of a second more does not.
    EXPECT_EQ(OS_Timer_TimePassed(timer, MakeTime(5)), 1);
    EXPECT_EQ(OS_Timer_TimePassed(timer, MakeTime(5001, 1000)), 0);
    EXPECT_EQ(OS_Timer_TimePassed(timer, nullptr), 0);
    EXPECT_EQ(OS_Timer_TimePassed(nullptr, MakeTime(1)), 0);
}

TEST_F(TimerTest, StartTimeMovesTheClockForward) {
    OS_Timer timer = MakeRunningTimer(10, 0.0f);
    ASSERT_EQ(OS_Timer_SetTime(timer, MakeTime(2)), 0);
    // The clock stood at 2, before the new start, and is pushed up to 4. It never rests outside
    // the range from start to stop.
    ASSERT_EQ(OS_Timer_SetStartTime(timer, MakeTime(4)), 0);
    EXPECT_DOUBLE_EQ(Seconds(timer), 4.0);
    // A start past the stop drags the stop along.
    ASSERT_EQ(OS_Timer_SetStartTime(timer, MakeTime(12)), 0);
    // The scale of the receiving record is kept, so 12 seconds come back as 12000 at scale 1000.
    OS_Time stop = MakeTime(0, 1000);
    ASSERT_EQ(OS_Timer_GetStopTime(timer, stop), 0);
    EXPECT_DOUBLE_EQ(stop->fSeconds, 12.0);
    EXPECT_DOUBLE_EQ(stop->fValue, 12000.0);
    EXPECT_EQ(stop->fScale, 1000u);
    EXPECT_DOUBLE_EQ(Seconds(timer), 12.0);
}

TEST_F(TimerTest, StopTimeMovesTheClockBack) {
    OS_Timer timer = MakeRunningTimer(10, 0.0f);
    ASSERT_EQ(OS_Timer_SetTime(timer, MakeTime(8)), 0);
    // The mirror case: the clock at 8 is pulled back to the new stop at 6.
    ASSERT_EQ(OS_Timer_SetStopTime(timer, MakeTime(6)), 0);
    EXPECT_DOUBLE_EQ(Seconds(timer), 6.0);
    ASSERT_EQ(OS_Timer_SetStartTime(timer, MakeTime(2)), 0);
    ASSERT_EQ(OS_Timer_SetStopTime(timer, MakeTime(1)), 0); // before the start: drags it along
    OS_Time start = MakeTime(0);
    ASSERT_EQ(OS_Timer_GetStartTime(timer, start), 0);
    EXPECT_DOUBLE_EQ(start->fSeconds, 1.0);
    // The stop at 1 took the start down from 2, and the clock, held between the two, can only be
    // at 1.
    EXPECT_DOUBLE_EQ(Seconds(timer), 1.0);
}

TEST_F(TimerTest, SettersSeeTheTimeOfARunningClock) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    FakeClock::AdvanceSeconds(6);
    // The setter has to compare with the current time, not with the one last stored. Judged by the
    // stored 0, the clock would lie before the new start and be moved to 4.
    ASSERT_EQ(OS_Timer_SetStartTime(timer, MakeTime(4)), 0); // the clock is at 6, past the new start
    EXPECT_DOUBLE_EQ(Seconds(timer), 6.0);
    ASSERT_EQ(OS_Timer_GoBy(timer, MakeTime(1)), 0);
    EXPECT_DOUBLE_EQ(Seconds(timer), 7.0);
    // 7 - 100 would be far below the range, so the timer goes to its start, which is 4 since the
    // change above.
    ASSERT_EQ(OS_Timer_GoBy(timer, MakeTime(-100)), 0);
    EXPECT_DOUBLE_EQ(Seconds(timer), 4.0); // clamped to the start
}

TEST_F(TimerTest, MovingARunningClockOntoItsStopHoldsIt) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    FakeClock::AdvanceSeconds(3);
    // 10000 at scale 1000 is 10 seconds, exactly the stop. The rate is still 1, but the clock must
    // not run past it in the next second.
    ASSERT_EQ(OS_Timer_SetAsTimeValue(timer, 1000, 10000), 0);
    FakeClock::AdvanceSeconds(1);
    EXPECT_DOUBLE_EQ(Seconds(timer), 10.0);
    EXPECT_EQ(OS_Timer_Finished(timer), 1);
    EXPECT_EQ(OS_Timer_SetAsTimeValue(timer, 0, 1), OS_ErrBadArgument);
}

TEST_F(TimerTest, ShorterDurationClampsTheClock) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    FakeClock::AdvanceSeconds(8);
    // The clock is at 8, beyond the new end, and is moved back to 5. The timer counts as finished
    // from then on although the rate is unchanged.
    ASSERT_EQ(OS_Timer_SetDuration(timer, MakeTime(5)), 0);
    EXPECT_DOUBLE_EQ(Seconds(timer), 5.0);
    EXPECT_EQ(OS_Timer_Finished(timer), 1);
    ASSERT_EQ(OS_Timer_SetDuration(timer, MakeTime(-3)), 0); // ignored
    OS_Time stop = MakeTime(0);
    OS_Timer_GetStopTime(timer, stop);
    EXPECT_DOUBLE_EQ(stop->fSeconds, 5.0);
    // A longer duration lets the clock run on.
    ASSERT_EQ(OS_Timer_SetDuration(timer, MakeTime(9)), 0);
    FakeClock::AdvanceSeconds(2);
    // The clock goes on from 5, where it was held, and reaches 7 two seconds later without a new
    // call to SetRate.
    EXPECT_DOUBLE_EQ(Seconds(timer), 7.0);
}

TEST_F(TimerTest, GetTimeKeepsTheRecordsScale) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    FakeClock::AdvanceSeconds(1.5);
    OS_Time time = MakeTime(0, 600);
    ASSERT_EQ(OS_Timer_GetTime(timer, time), 0);
    EXPECT_EQ(time->fScale, 600u);
    EXPECT_DOUBLE_EQ(time->fSeconds, 1.5);
    // 1.5 seconds at 600 units per second are 900.
    EXPECT_DOUBLE_EQ(time->fValue, 900.0);
}

TEST_F(TimerTest, RunningListFollowsTheRates) {
    OS_Timer a = MakeRunningTimer(10, 1.0f);
    OS_Timer b = MakeRunningTimer(10, 1.0f);
    OS_Timer c = MakeRunningTimer(10, 1.0f);
    EXPECT_EQ(gOS_Timer_Array->Count(), 3);
    EXPECT_EQ(b->fActiveIndex, 2);
    // Taking a out closes the gap: b moves from 2 to 1 and c from 3 to 2. The index stored in each
    // timer has to follow, since it is used to find the timer's place in the list.
    ASSERT_EQ(OS_Timer_SetRate(a, 0.0f), 0);
    EXPECT_EQ(a->fActiveIndex, 0);
    EXPECT_EQ(b->fActiveIndex, 1);
    EXPECT_EQ(c->fActiveIndex, 2);
    ASSERT_EQ(OS_Timer_SetRate(b, 0.0f), 0);
    // Freeing a running timer also removes it from the list, so no idle pass can reach it
    // afterwards.
    ASSERT_EQ(OS_Timer_Free(c), 0);
    Forget(c);
    EXPECT_EQ(gOS_Timer_Array->Count(), 0);
    FakeClock::AdvanceSeconds(1);
    EXPECT_DOUBLE_EQ(Seconds(a), 0.0);
    EXPECT_EQ(OS_Timer_SetRate(a, 1.0f), 0);
    // A timer that starts again joins as a new entry, and in the empty list that is position 1.
    EXPECT_EQ(a->fActiveIndex, 1);
}

TEST_F(TimerTest, NullAndForeignTimersAreRefused) {
    float rate = 0;
    EXPECT_EQ(OS_Timer_Allocate(nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_Timer_Free(nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_Timer_SetRate(nullptr, 1.0f), OS_ErrNullObject);
    EXPECT_EQ(OS_Timer_SetDuration(nullptr, MakeTime(1)), OS_ErrNullObject);
    EXPECT_EQ(OS_Timer_SetDuration(MakeTimer(), nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_Timer_GoTo(nullptr, 0), OS_ErrNullObject);
    EXPECT_EQ(OS_Timer_GetRate(nullptr, &rate), OS_ErrNullObject);
    EXPECT_EQ(OS_Timer_GetAsTimeValue(nullptr, 1), 0.0);
    EXPECT_EQ(OS_Timer_Finished(nullptr), 0);
    EXPECT_EQ(OS_Timer_Running(nullptr), 0);
    // This timer belongs to the library and is shared, so clients may not free it.
    EXPECT_EQ(OS_Timer_Free(gOS_Timer_Zero), OS_ErrBadArgument);
    EXPECT_EQ(OS_Timer_AddCallback(MakeTimer(), 1, MakeTime(1), 0, nullptr), OS_ErrNullObject);
}

// Records every callback fired.
struct Fired {
    // Keeps copies of what the callback received. The seconds are read during the call, so no
    // entry depends on how long the library keeps its time record.
    std::uint32_t identifier;
    double seconds;
    std::intptr_t context;
};
std::vector<Fired> gFired;

void RecordCallback(std::uint32_t identifier, OS_Time time, std::intptr_t context) {
    gFired.push_back(Fired{identifier, time->fSeconds, context});
}

class TimerCallbackTest : public TimerTest {
  protected:
    void SetUp() override {
        TimerTest::SetUp();
        // The list is global because callbacks are plain functions. It is emptied here so that
        // entries from an earlier test are not counted.
        gFired.clear();
    }
    // Moves the clock and runs one idle pass.
    static void Pass(double seconds) {
        // Moving the clock alone fires nothing. The idle pass compares the timer's present time
        // with that of the pass before, so the size of each step decides what has been crossed.
        FakeClock::AdvanceSeconds(seconds);
        ASSERT_EQ(OS_TimeManager_DoIdle(), 0);
    }
    static std::vector<std::uint32_t> FiredIdentifiers() {
        std::vector<std::uint32_t> identifiers;
        for (const Fired& fired : gFired)
            identifiers.push_back(fired.identifier);
        return identifiers;
    }
};

TEST_F(TimerCallbackTest, FiresOncePerSweep) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    ASSERT_EQ(OS_Timer_AddCallback(timer, 7, MakeTime(5), 42, RecordCallback), 0);
    Pass(4.9);
    EXPECT_TRUE(gFired.empty());
    // The clock goes from 4.9 to 5.1 and so crosses 5. The callback is handed its own time, 5.0,
    // and not the 5.1 at which the pass ran.
    Pass(0.2);
    ASSERT_EQ(gFired.size(), 1u);
    EXPECT_EQ(gFired[0].identifier, 7u);
    EXPECT_EQ(gFired[0].context, 42);
    EXPECT_DOUBLE_EQ(gFired[0].seconds, 5.0);
    Pass(3);
    Pass(5); // runs on to the stop
    EXPECT_EQ(gFired.size(), 1u);
    // Going back to the start arms the callback again, so the next sweep over 5 fires it a second
    // time.
    ASSERT_EQ(OS_Timer_GoTo(timer, 0), 0);
    Pass(6);
    EXPECT_EQ(gFired.size(), 2u);
}

TEST_F(TimerCallbackTest, JumpingOverACallbackDoesNotFireIt) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    ASSERT_EQ(OS_Timer_AddCallback(timer, 1, MakeTime(5), 0, RecordCallback), 0);
    Pass(2);
    // The jump moves the starting point of the next sweep as well. The pass then covers 8 to 8.5
    // only, and the callback at 5 is neither fired nor kept for later.
    ASSERT_EQ(OS_Timer_SetTime(timer, MakeTime(8)), 0);
    Pass(0.5);
    EXPECT_TRUE(gFired.empty());
}

TEST_F(TimerCallbackTest, FiresInTimeOrderInBothDirections) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    // Added out of order at 6, 2 and 4 seconds. The order of firing must come from the times and
    // not from the order of the calls.
    for (std::uint32_t identifier : {3u, 1u, 2u})
        ASSERT_EQ(OS_Timer_AddCallback(timer, identifier, MakeTime(identifier * 2), 0, RecordCallback), 0);
    Pass(7);
    EXPECT_EQ(FiredIdentifiers(), (std::vector<std::uint32_t>{1, 2, 3}));
    gFired.clear();
    // The direction changes at 7, with all three callbacks behind the clock. Each can fire again
    // on the way down, the latest time first.
    ASSERT_EQ(OS_Timer_SetRate(timer, -1.0f), 0);
    Pass(2.5); // 7 down to 4.5: passes 6
    EXPECT_EQ(FiredIdentifiers(), (std::vector<std::uint32_t>{3}));
    Pass(4); // down to 0.5: passes 4 and 2
    EXPECT_EQ(FiredIdentifiers(), (std::vector<std::uint32_t>{3, 2, 1}));
}

TEST_F(TimerCallbackTest, SameIdentifierReplacesAndRemoveWorks) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    ASSERT_EQ(OS_Timer_AddCallback(timer, 1, MakeTime(2), 0, RecordCallback), 0);
    ASSERT_EQ(OS_Timer_AddCallback(timer, 1, MakeTime(6), 0, RecordCallback), 0);
    ASSERT_EQ(OS_Timer_AddCallback(timer, 2, MakeTime(3), 0, RecordCallback), 0);
    // The second call with identifier 1 moved that callback from 2 to 6 seconds instead of adding
    // another, so there are two entries and not three.
    EXPECT_EQ(timer->fCallbacks->Count(), 2);
    ASSERT_EQ(OS_Timer_RemoveCallback(timer, 2), 0);
    // Removing an identifier that is not there counts as success.
    ASSERT_EQ(OS_Timer_RemoveCallback(timer, 99), 0);
    Pass(7);
    ASSERT_EQ(gFired.size(), 1u);
    EXPECT_DOUBLE_EQ(gFired[0].seconds, 6.0);
    // Removal leaves the timer itself as it was: it can be rewound and runs on, but has nothing
    // left to fire.
    ASSERT_EQ(OS_Timer_RemoveAllCallbacks(timer), 0);
    EXPECT_EQ(timer->fCallbacks->Count(), 0);
    ASSERT_EQ(OS_Timer_GoTo(timer, 0), 0);
    Pass(9);
    EXPECT_EQ(gFired.size(), 1u);
}

TEST_F(TimerCallbackTest, BackwardPassAfterRemovalStaysInsideTheList) {
    OS_Timer timer = MakeRunningTimer(10, 1.0f);
    for (std::uint32_t identifier = 1; identifier <= 4; ++identifier)
        ASSERT_EQ(OS_Timer_AddCallback(timer, identifier, MakeTime(identifier * 2), 0, RecordCallback), 0);
    ASSERT_EQ(OS_Timer_GoTo(timer, 1), 0);
    ASSERT_EQ(OS_Timer_SetRate(timer, -1.0f), 0);
    Pass(1.5); // 10 down to 8.5: the cursor stops at the callback at 8
    // The callbacks lie at 2, 4, 6 and 8 seconds, and the position kept from the last pass points
    // at the fourth. After two removals only two entries remain, so the next pass has to check
    // that position before using it.
    ASSERT_EQ(OS_Timer_RemoveCallback(timer, 4), 0);
    ASSERT_EQ(OS_Timer_RemoveCallback(timer, 3), 0);
    Pass(5); // the stale cursor lies past the end of the list now
    // The clock went from 8.5 down to 3.5. Of the remaining callbacks at 2 and 4, only the one at
    // 4 was crossed.
    EXPECT_EQ(FiredIdentifiers(), (std::vector<std::uint32_t>{2}));
}

// A callback that stops its own timer during the idle pass.
OS_Timer gSelfStopping = nullptr;
void StopOwnTimer(std::uint32_t identifier, OS_Time, std::intptr_t) {
    gFired.push_back(Fired{identifier, 0, 0});
    // Rate 0 takes the timer out of the running list while the idle pass is still going through
    // it.
    OS_Timer_SetRate(gSelfStopping, 0.0f);
}

TEST_F(TimerCallbackTest, CallbackMayTakeItsTimerOutOfTheRunningList) {
    // Started first, so it stands at position 1 and other at 2. When its callback stops it, other
    // moves down to 1, and a pass that simply went on to position 2 would skip it.
    gSelfStopping = MakeRunningTimer(10, 1.0f);
    OS_Timer other = MakeRunningTimer(10, 1.0f);
    ASSERT_EQ(OS_Timer_AddCallback(gSelfStopping, 1, MakeTime(1), 0, StopOwnTimer), 0);
    ASSERT_EQ(OS_Timer_AddCallback(other, 2, MakeTime(1), 0, RecordCallback), 0);
    Pass(2);
    EXPECT_EQ(FiredIdentifiers(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(gOS_Timer_Array->Count(), 1);
    EXPECT_EQ(other->fActiveIndex, 1);
}

// Deferred calls.
std::vector<std::intptr_t> gCalls;
void RecordCall(std::intptr_t a, std::intptr_t b, std::intptr_t c) {
    // Packs the three arguments into one number so that their order shows: 1, 2, 3 becomes 123,
    // and swapped arguments would give another value.
    gCalls.push_back(a * 100 + b * 10 + c);
}

TEST_F(TimerTest, CallbackQueueRunsCallsInOrder) {
    gCalls.clear();
    short empty = 0;
    ASSERT_EQ(OS_CallBackQueue_IsEmpty(&empty), 0);
    EXPECT_EQ(empty, 1);
    // Dequeuing from an empty queue is no error, so the result does not tell whether a call was
    // made.
    EXPECT_EQ(OS_CallBackQueue_Dequeue(), 0); // nothing to call
    EXPECT_TRUE(gCalls.empty());
    ASSERT_EQ(OS_CallBackQueue_Enqueue(1, 2, 3, RecordCall), 0);
    ASSERT_EQ(OS_CallBackQueue_Enqueue(4, 5, 6, RecordCall), 0);
    ASSERT_EQ(OS_CallBackQueue_IsEmpty(&empty), 0);
    EXPECT_EQ(empty, 0);
    // Each Dequeue makes one stored call, the oldest first, so two are needed here.
    EXPECT_EQ(OS_CallBackQueue_Dequeue(), 0);
    EXPECT_EQ(OS_CallBackQueue_Dequeue(), 0);
    EXPECT_EQ(gCalls, (std::vector<std::intptr_t>{123, 456}));
    EXPECT_EQ(OS_CallBackQueue_Enqueue(1, 2, 3, nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_CallBackQueue_IsEmpty(nullptr), OS_ErrNullObject);
}

TEST_F(TimerTest, FullCallbackQueueDropsCalls) {
    gCalls.clear();
    // The last five calls find the queue full. Enqueue still returns 0 for them, so a dropped call
    // goes unreported.
    for (std::int32_t index = 0; index < kTimeManagerCapacity + 5; ++index)
        ASSERT_EQ(OS_CallBackQueue_Enqueue(index, 0, 0, RecordCall), 0);
    while (true) {
        short empty = 0;
        // The loop has to ask whether the queue is empty, since Dequeue returns 0 either way and
        // could not end it.
        OS_CallBackQueue_IsEmpty(&empty);
        if (empty) break;
        OS_CallBackQueue_Dequeue();
    }
    EXPECT_EQ(gCalls.size(), static_cast<std::size_t>(kTimeManagerCapacity));
    // The newest calls are the ones dropped, so the last one made carries the index
    // kTimeManagerCapacity - 1, recorded as a hundred times that.
    EXPECT_EQ(gCalls.back(), (kTimeManagerCapacity - 1) * 100);
}

} // namespace
} // namespace platcore
