// The sound channel's idle pass: the order in which it turns pending events into
// callbacks, underflows counted between passes and reported once, and a stop that drops
// whatever was pending.
#include "sound_handler.h"
#include "sound_input_handler.h"

#include <sonarium/mavo.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The callbacks set in SetUp capture nothing and ignore their context, so they need a log outside
// the fixture. It outlives each test, which is why SetUp clears it.
std::vector<std::string> gLog;

void Note(const std::string& event) {
    gLog.push_back(event);
}

class ChannelEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(Mavo_InitializeModule(), 0);
        gLog.clear();
        channel = new CSoundHandler;
        channel->fBegunProc = [](void*) { Note("begun"); };
        channel->fUnderflowProc = [](void*, Mavo_Long count) { Note("underflow " + std::to_string(count)); };
        channel->fLoopedProc = [](void*) { Note("looped"); };
        channel->fFinishedProc = [](void*, Mavo_Long one) { Note("finished " + std::to_string(one)); };
        channel->fStreamOpenProc = [](void*, char* url) { Note(std::string("streamOpen ") + url); };
        channel->fStreamReadyProc = [](void*) { Note("streamReady"); };
        channel->fStreamDoneProc = [](void*) { Note("streamDone"); };
        channel->fFadeBegunProc = [](void*) { Note("fadeBegun"); };
        channel->fFadeFinishedProc = [](void*) { Note("fadeFinished"); };
    }
    void TearDown() override {
        // The channel goes before the module stops. TearDown also runs when SetUp fails at its
        // ASSERT; the channel is still null then, and deleting null does nothing.
        delete channel;
        EXPECT_EQ(Mavo_TerminateModule(), 0);
    }

    // Raises every event the inputs and outputs raise, streamOpen for a queued input.
    void RaiseAll() {
        // The raise order is the exact reverse of the order the idle pass reports, so a pass that
        // replayed events as they arrived would fail the first test.
        channel->SendStreamUnderflowEvent();
        channel->SendBegunEvent();
        channel->SendStreamReadyEvent();
        channel->SendStreamDoneEvent();
        channel->SendLoopedEvent();
        // Dereferences the queue, so a test must have an input queued before it calls RaiseAll.
        channel->fQueue->fStreamOpenFlag = 1;
        channel->SendStreamOpenEvent();
        channel->SendFinishedEvent();
    }

    // Hands back the long value and drops the type and the short one, and passes null for the
    // text. Use it for requests that answer with a long, such as 12 and 13.
    long Info(long request) {
        long type = 0, value = 0;
        short shortValue = 0;
        channel->Info(request, type, shortValue, value, nullptr);
        return value;
    }

    CSoundHandler* channel = nullptr;
};

TEST_F(ChannelEvents, TheIdlePassReportsInItsOwnOrder) {
    ASSERT_EQ(channel->AddURL("/x/queued.wav", 1, 0, nullptr), 0);
    RaiseAll();
    ASSERT_EQ(channel->DoIdle(), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"finished 1", "streamOpen /x/queued.wav", "looped",
                                              "streamDone", "streamReady", "begun", "underflow 1"}));
    gLog.clear();
    ASSERT_EQ(channel->DoIdle(), 0);
    EXPECT_TRUE(gLog.empty()) << "each event once";
}

TEST_F(ChannelEvents, UnderflowsBetweenPassesGiveOneCallbackWithTheirCount) {
    for (int underflow = 0; underflow < 5; ++underflow)
        channel->SendStreamUnderflowEvent();
    // Request 12 counts underflows since the last idle pass and request 13 counts them since the
    // start: after 5, a pass and 2 more, the passes report 5 and 2 while 13 answers 7.
    EXPECT_EQ(Info(12), 5);
    EXPECT_EQ(Info(13), 5);
    ASSERT_EQ(channel->DoIdle(), 0);
    EXPECT_EQ(gLog, std::vector<std::string>{"underflow 5"});
    EXPECT_EQ(Info(12), 0);
    channel->SendStreamUnderflowEvent();
    channel->SendStreamUnderflowEvent();
    ASSERT_EQ(channel->DoIdle(), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"underflow 5", "underflow 2"}));
    EXPECT_EQ(Info(13), 7) << "the total keeps counting across passes";
}

TEST_F(ChannelEvents, AStopDropsPendingEventsAndNullProceduresAreSkipped) {
    ASSERT_EQ(channel->AddURL("/x/current.wav", 1, 0, nullptr), 0);
    // This takes the first input out of the queue, so a second one must be added before RaiseAll
    // can set its flag.
    ASSERT_EQ(channel->TryToOpenNextInput(false), 0); // current, not opened
    ASSERT_EQ(channel->AddURL("/x/queued.wav", 1, 0, nullptr), 0);
    RaiseAll();
    ASSERT_EQ(channel->Stop(), 0);
    EXPECT_TRUE(gLog.empty()) << ::testing::PrintToString(gLog);
    EXPECT_EQ(Info(13), 1) << "the total stays";

    channel->fBegunProc = nullptr;
    channel->fUnderflowProc = nullptr;
    channel->SendBegunEvent();
    channel->SendStreamUnderflowEvent();
    // The other five callbacks are still set, so an empty log after this pass also shows that Stop
    // discarded the events raised before it and did not merely delay them.
    ASSERT_EQ(channel->DoIdle(), 0);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(Info(12), 0) << "the count is cleared all the same";
}

} // namespace
