// Events sent to this process from many threads at once: none is lost, each wakes the
// hook, and the order of one thread's events is kept. Runs under ThreadSanitizer too.
#include "appleevent_support.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

TEST(QueueConcurrency, PostsFromManyThreadsAllArriveInTheirOrder) {
    constexpr int kThreads = 4;
    constexpr int kEventsPerThread = 200;
    aetest::DrainQueue();
    std::mutex mutex;
    std::condition_variable posted;
    int wakes = 0;
    toolbox::appleevents::SetAppleEventPostedHook([&] {
        std::lock_guard lock(mutex);
        ++wakes;
        posted.notify_one();
    });

    std::vector<std::thread> senders;
    for (int thread = 0; thread < kThreads; ++thread) {
        senders.emplace_back([thread] {
            for (int number = 0; number < kEventsPerThread; ++number) {
                aetest::Owned event;
                aetest::MakeEvent(aetest::kSelf, kCoreEventClass, kAEOpenApplication, event);
                SInt32 stamp = thread * 100000 + number;
                AEPutParamPtr(event.get(), keyDirectObject, typeSInt32, &stamp, sizeof stamp);
                AESend(event.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                       nullptr);
            }
        });
    }

    // The main thread waits on the hook and takes events out while they arrive.
    std::vector<int> next(kThreads, 0);
    int taken = 0;
    while (taken < kThreads * kEventsPerThread) {
        {
            std::unique_lock lock(mutex);
            posted.wait(lock, [&] { return toolbox::appleevents::HasQueuedAppleEvent(); });
        }
        AppleEvent event;
        while (toolbox::appleevents::PopQueuedAppleEvent(&event) == noErr) {
            SInt32 stamp = -1;
            ASSERT_EQ(AEGetParamPtr(&event, keyDirectObject, typeSInt32, nullptr, &stamp, 4, nullptr), noErr);
            int thread = stamp / 100000;
            EXPECT_EQ(stamp % 100000, next[thread]++);
            AEDisposeDesc(&event);
            ++taken;
        }
    }
    for (std::thread& sender : senders)
        sender.join();
    toolbox::appleevents::SetAppleEventPostedHook(nullptr);
    EXPECT_EQ(wakes, kThreads * kEventsPerThread);
    EXPECT_FALSE(toolbox::appleevents::HasQueuedAppleEvent());
}

} // namespace
