// Waiting without polling: a post from another thread, an Apple Event sent from another
// thread and SIGTERM each wake a loop that would otherwise sleep for ten seconds; posts
// from many threads all arrive. Runs on real time (no input script).
#include "../appleevents/appleevent_support.h"
#include "event_support.h"

#include <toolbox/launch_events.h>

#include <chrono>
#include <csignal>
#include <thread>

using namespace test;

namespace {

// The tests here share one pattern: note the time, start a helper thread that sleeps 50 ms and
// then acts, block in a wait of ten seconds, and require that the wait ended early. The test of
// many posting threads measures no time and counts arrivals instead. The Apple Event and signal
// tests also drain the queue first, so that a leftover event can't end the wait, and again at the
// end.
class Waking : public EventTest {};

using Clock = std::chrono::steady_clock;
constexpr EventClass kTestClass = MakeFourCharCode("wake");
// A working wake-up ends the wait after about 50 ms, while one that ran to its timeout would take
// about 10 s, so 5 s tells them apart even on a slow machine.
constexpr auto kLongerThanAWake = std::chrono::seconds(5); // the waits below are of 10 s

// Posts one event of the test class.
void PostTestEvent(UInt32 kind) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kTestClass, kind, 0, 0, &event);
    // The queue keeps its own reference to a posted event, so the caller still has to release the
    // one from CreateEvent.
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
}

} // namespace

TEST_F(Waking, APostFromAnotherThreadEndsTheWait) {
    Clock::time_point start = Clock::now();
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostTestEvent(1);
    });
    EventRef event = nullptr;
    // No type list means that whatever event comes ends the wait; true takes it off the queue, so
    // the test must release it.
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, 10.0, true, &event), noErr);
    poster.join();
    EXPECT_LT(Clock::now() - start, kLongerThanAWake);
    EXPECT_EQ(GetEventClass(event), kTestClass);
    ReleaseEvent(event);
}

TEST_F(Waking, PostsFromManyThreadsAllArrive) {
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> posters;
    for (int thread = 0; thread < kThreads; ++thread)
        posters.emplace_back([thread] {
            // The event's kind carries the number of the posting thread, which lets the receiver
            // count per thread.
            for (int index = 0; index < kEach; ++index)
                PostTestEvent(static_cast<UInt32>(thread));
        });
    std::vector<int> counts(kThreads, 0);
    // One entry per thread: kinds 0 to 3 for kThreads = 4. This list and the count passed below
    // must change together with kThreads.
    const EventTypeSpec types[] = {{kTestClass, 0}, {kTestClass, 1}, {kTestClass, 2}, {kTestClass, 3}};
    for (int received = 0; received < kThreads * kEach; ++received) {
        EventRef event = nullptr;
        // Receiving overlaps with posting, so the loop takes 4 * 200 = 800 events while the queue
        // is still being filled.
        ASSERT_EQ(ReceiveNextEvent(4, types, 10.0, true, &event), noErr);
        ++counts[GetEventKind(event)];
        ReleaseEvent(event);
    }
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(counts, std::vector<int>(kThreads, kEach));
}

TEST_F(Waking, AnAppleEventFromAnotherThreadEndsTheWait) {
    aetest::DrainQueue();
    EventRecord record;
    GetNextEvent(highLevelEventMask, &record); // the wait's first turn sets up the wake-up
    Clock::time_point start = Clock::now();
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        aetest::Owned event;
        aetest::MakeEvent(aetest::kSelf, kCoreEventClass, kAEOpenApplication, event);
        AESend(event.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    });
    // The timeout is in ticks of a sixtieth of a second, so 600 is ten seconds.
    EXPECT_TRUE(WaitNextEvent(highLevelEventMask, &record, 600, nullptr));
    sender.join();
    EXPECT_LT(Clock::now() - start, kLongerThanAWake);
    EXPECT_EQ(record.what, kHighLevelEvent);
    aetest::DrainQueue();
}

TEST_F(Waking, SigtermEndsTheWaitAsAQuit) {
    aetest::DrainQueue();
    // This has to come before the signal is sent, because the default action of SIGTERM would end
    // the test process.
    ASSERT_EQ(toolbox::events::InstallTerminationHandler(), noErr);
    Clock::time_point start = Clock::now();
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(getpid(), SIGTERM);
    });
    EventRecord record;
    EXPECT_TRUE(WaitNextEvent(highLevelEventMask, &record, 600, nullptr));
    signaller.join();
    EXPECT_LT(Clock::now() - start, kLongerThanAWake);
    EXPECT_EQ(record.what, kHighLevelEvent);
    // A high-level event carries its event ID in the where field, upper half in v and lower half
    // in h. For 'quit' (0x71756974) v is 0x7175 and h is 0x6974. The casts to UInt16 keep a
    // negative half from spreading its sign over the other.
    EXPECT_EQ(UInt32(UInt16(record.where.v)) << 16 | UInt16(record.where.h), kAEQuitApplication);
    aetest::DrainQueue();
}
