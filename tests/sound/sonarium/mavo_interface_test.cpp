// The Mavo_ interface without sound: the module's start and stop (also beside another
// Platcore user), the inert channel, channel 0, a dead id, a channel without input, rate
// round trips, scale 0, and the queue kept by new streaming values and cut byte-exactly.
#include <sonarium/mavo.h>

#include <platcore/os.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every call that takes a channel, with arguments that are harmless on any channel.
struct ChannelCall {
    // Shown in failure messages, and compared by the test of a channel without input to leave out
    // the two calls that would add one.
    const char* name;
    std::function<Mavo_Long(Mavo_SoundChannel)> call;
};

// The order matters to a test that runs the list on a live channel: DeleteSoundChannel must stay
// last, because each call after it would answer Mavo_ErrNoChannel. A new call belongs above it.
std::vector<ChannelCall> EveryChannelCall() {
    // Static, so that the lambda can use it without a capture and it still exists when the
    // returned list is run. It is an array because the interface takes a writable char pointer.
    static char url[] = "/nowhere/sound.wav";
    return {
        {"PushURL", [](Mavo_SoundChannel c) { return Mavo_PushURL(c, url, 1, 0, nullptr); }},
        {"PushMediaDB", [](Mavo_SoundChannel c) { return Mavo_PushMediaDB(c, 1, 0, 100, 0); }},
        {"RemoveURL", [](Mavo_SoundChannel c) { return Mavo_RemoveURL(c, 0, nullptr); }},
        {"SetStreamingValues",
         [](Mavo_SoundChannel c) { return Mavo_SetStreamingValues(c, 0, 65536, 3, 32768, 0); }},
        {"SetAudioFormatHints", [](Mavo_SoundChannel c) { return Mavo_SetAudioFormatHints(c, 7); }},
        {"SetOpenOptions", [](Mavo_SoundChannel c) { return Mavo_SetOpenOptions(c, 0, 1, 0); }},
        {"SetCallBackFunctions",
         [](Mavo_SoundChannel c) {
             return Mavo_SetCallBackFunctions(c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr);
         }},
        {"SetYourContext", [](Mavo_SoundChannel c) { return Mavo_SetYourContext(c, nullptr); }},
        {"GetYourContext",
         [](Mavo_SoundChannel c) {
             void* context = nullptr;
             return Mavo_GetYourContext(c, &context);
         }},
        {"Start", [](Mavo_SoundChannel c) { return Mavo_Start(c); }},
        {"Stop", [](Mavo_SoundChannel c) { return Mavo_Stop(c); }},
        {"RunTo", [](Mavo_SoundChannel c) { return Mavo_RunTo(c, 1, 1000); }},
        {"GoTo", [](Mavo_SoundChannel c) { return Mavo_GoTo(c, 1, 1000); }},
        {"GoBy", [](Mavo_SoundChannel c) { return Mavo_GoBy(c, 1, 1000); }},
        {"Mixing", [](Mavo_SoundChannel c) { return Mavo_Mixing(c, 1, 2, 3); }},
        {"FadeTo", [](Mavo_SoundChannel c) { return Mavo_FadeTo(c, 1, 2, 3, 4); }},
        {"Pause", [](Mavo_SoundChannel c) { return Mavo_Pause(c, 1); }},
        {"SetRate", [](Mavo_SoundChannel c) { return Mavo_SetRate(c, 0x10000); }},
        {"GetRate",
         [](Mavo_SoundChannel c) {
             Mavo_Fixed rate = 0;
             return Mavo_GetRate(c, &rate);
         }},
        {"GetDuration",
         [](Mavo_SoundChannel c) {
             Mavo_Long duration = 0;
             return Mavo_GetDuration(c, &duration, 1000);
         }},
        {"GetTime",
         [](Mavo_SoundChannel c) {
             Mavo_Long time = 0;
             return Mavo_GetTime(c, &time, 1000);
         }},
        {"SetVolume", [](Mavo_SoundChannel c) { return Mavo_SetVolume(c, 0x80, 0x80); }},
        {"GetVolume",
         [](Mavo_SoundChannel c) {
             Mavo_Short left = 0, right = 0;
             return Mavo_GetVolume(c, &left, &right);
         }},
        {"SetLooping", [](Mavo_SoundChannel c) { return Mavo_SetLooping(c, 1); }},
        {"Info",
         [](Mavo_SoundChannel c) {
             Mavo_InfoValueType type = 0;
             Mavo_Short s = 0;
             Mavo_Long l = 0;
             long long w = 0;
             // Mavo_Info gets no buffer size; callers provide 1024 bytes, the limit that the test
             // with the long URL checks.
             char text[1024] = {};
             return Mavo_Info(c, 10, &type, &s, &l, &w, text);
         }},
        {"DoIdle", [](Mavo_SoundChannel c) { return Mavo_DoIdle(c); }},
        {"DeleteSoundChannel", [](Mavo_SoundChannel c) { return Mavo_DeleteSoundChannel(c); }},
    };
}

// One Mavo_Info answer, with sentinels in every out-parameter so that what was not
// written shows.
struct Answer {
    // The value -7 differs from 0, 1 and -1, the numbers these tests expect as real answers, so a
    // field that was written cannot pass for one that was not.
    Mavo_Long result = 12345;
    Mavo_InfoValueType type = -7;
    Mavo_Short shortValue = -7;
    Mavo_Long longValue = -7;
    long long wideValue = -7;
    std::string text = "untouched";
};

Answer Ask(Mavo_SoundChannel channel, Mavo_InfoRequestType request);

std::string InfoText(Mavo_SoundChannel channel, Mavo_InfoRequestType request);

// Collects all outputs of one request, whatever its type, so that a test can check both the value
// that was written and those that had to stay alone.
Answer Ask(Mavo_SoundChannel channel, Mavo_InfoRequestType request) {
    Answer answer;
    char text[1024];
    // The buffer starts with the same word as the sentinel in Answer, which also keeps it a
    // terminated string for the copy below when the call writes no text.
    std::strcpy(text, "untouched");
    answer.result = Mavo_Info(channel, request, &answer.type, &answer.shortValue, &answer.longValue,
                              &answer.wideValue, text);
    answer.text = text;
    return answer;
}

// Drops the result and the type. A request that writes no text comes back as "untouched", not as
// an empty string.
std::string InfoText(Mavo_SoundChannel channel, Mavo_InfoRequestType request) {
    return Ask(channel, request).text;
}

// The module started for one test and stopped after it.
class Module : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(Mavo_InitializeModule(), 0); }
    void TearDown() override { EXPECT_EQ(Mavo_TerminateModule(), 0); }

    // Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one. If creation fails without writing an id, the caller gets 0. The
    // caller deletes the channel.
    Mavo_SoundChannel NewChannel() {
        Mavo_SoundChannel channel = 0;
        EXPECT_EQ(Mavo_NewSoundChannel(&channel), 0);
        return channel;
    }
    // Request 10 counts the current input together with the queued ones: after option 2 has
    // emptied the queue, the removal test still reads 1.
    static Mavo_Long QueueCount(Mavo_SoundChannel channel) { return Ask(channel, 10).longValue; }
};

TEST(MavoModule, BeforeStartEveryChannelIsInertAndStoppingDoesNothing) {
    EXPECT_EQ(Mavo_IsModuleInitialized(), 0);
    EXPECT_EQ(Mavo_TerminateModule(), 0);
    Mavo_SoundChannel channel = 0;
    // Creating a channel before the module starts is not an error: the result is 0 and the id is
    // the inert one, on which later calls also answer 0.
    EXPECT_EQ(Mavo_NewSoundChannel(&channel), 0);
    EXPECT_EQ(channel, kMavo_InertChannel);
}

TEST(MavoModule, StartsTwiceAndStopsBesideAnotherPlatcoreUser) {
    // Platcore is started here first, so that the module's stop further down can be seen to leave
    // another user's start in place.
    ASSERT_EQ(OS_Kernel_Initialize(), 0); // another user of Platcore
    ASSERT_EQ(Mavo_InitializeModule(), 0);
    EXPECT_EQ(Mavo_IsModuleInitialized(), 1);
    // Starts are not counted: the single TerminateModule below brings IsModuleInitialized back to
    // 0 despite this second call.
    EXPECT_EQ(Mavo_InitializeModule(), 0) << "a second start does nothing";
    Mavo_SoundChannel channel = 0;
    ASSERT_EQ(Mavo_NewSoundChannel(&channel), 0);
    EXPECT_NE(channel, kMavo_InertChannel);
    EXPECT_NE(channel, kMavo_NoChannel);
    EXPECT_EQ(Mavo_TerminateModule(), 0) << "stops with a live channel, which it deletes";
    EXPECT_EQ(Mavo_IsModuleInitialized(), 0);
    // An ordinary id does not turn inert when the module stops. It answers Mavo_ErrNoChannel,
    // whereas kMavo_InertChannel answers 0 in either state.
    EXPECT_EQ(Mavo_Start(channel), Mavo_ErrNoChannel) << "the channel went with the module";

    // Platcore still serves its other user.
    OS_Pointer block = OS_Block_AllocateClear(64, 0);
    EXPECT_NE(block, nullptr);
    OS_Block_Free(block);
    // Balances the start at the top of the test. The restart that follows therefore cannot lean on
    // that other user's start.
    EXPECT_EQ(OS_Kernel_Terminate(), 0);

    ASSERT_EQ(Mavo_InitializeModule(), 0) << "and the module starts again";
    EXPECT_EQ(Mavo_TerminateModule(), 0);
}

TEST(MavoModule, SupportsEveryURLWithoutAChannel) {
    // Starts at 0 so that the 1 expected below must have been written by the call. The module is
    // not started here, and the gopher scheme is accepted all the same.
    Mavo_Short supported = 0;
    char url[] = "gopher://example.org/x";
    EXPECT_EQ(Mavo_SupportURL(url, &supported), 0);
    EXPECT_EQ(supported, 1);
}

TEST(MavoInert, EveryCallAnswersZeroAndChangesNothing) {
    // The first round runs with the module stopped and the second with it started; the inert
    // channel has to answer alike in both.
    for (bool started : {false, true}) {
        if (started) {
            ASSERT_EQ(Mavo_InitializeModule(), 0);
        }
        // The list ends with DeleteSoundChannel, yet the calls after it and the whole second round
        // still expect 0: the inert channel cannot be used up.
        for (const ChannelCall& call : EveryChannelCall())
            EXPECT_EQ(call.call(kMavo_InertChannel), 0) << call.name << (started ? " (started)" : "");
        EXPECT_EQ(Mavo_PushURL(kMavo_InertChannel, nullptr, 1, 0, nullptr), 0) << "no URL";
        int mine = 0;
        // Holds a real address beforehand, so that a null written by GetYourContext would show as
        // a change.
        void* context = &mine;
        EXPECT_EQ(Mavo_GetYourContext(kMavo_InertChannel, &context), 0);
        EXPECT_EQ(context, &mine) << "left unwritten";
        if (started) {
            EXPECT_EQ(Mavo_TerminateModule(), 0);
        }
    }
}

TEST(MavoInert, InfoAnswersZeroValues) {
    // Goes one past 30, the last request the inert channel answers. Even there the result is 0,
    // and the type keeps its sentinel.
    for (Mavo_InfoRequestType request = 0; request <= 31; ++request) {
        const Answer answer = Ask(kMavo_InertChannel, request);
        EXPECT_EQ(answer.result, 0) << request;
        // None of these requests uses the wide out-parameter, so its sentinel must survive each of
        // them.
        EXPECT_EQ(answer.wideValue, -7) << request;
        // A live channel differs here: for requests 31 to 40 it writes type Mavo_InfoLong and the
        // value -1, as the test of a channel without input expects.
        if (request == 31) {
            EXPECT_EQ(answer.type, -7) << "nothing written above 30";
        } else if (request == 14 || request == 15 || request == 16 || request == 30) {
            EXPECT_EQ(answer.type, Mavo_InfoShort) << request;
            EXPECT_EQ(answer.shortValue, 0) << request;
        } else if (request == 17 || request == 18) {
            EXPECT_EQ(answer.type, Mavo_InfoText) << request;
            EXPECT_EQ(answer.text, "") << request;
        } else {
            EXPECT_EQ(answer.type, Mavo_InfoLong) << request;
            EXPECT_EQ(answer.longValue, 0) << request;
        }
    }
}

TEST_F(Module, ChannelZeroAndADeadIdAnswerNoChannel) {
    // Created and deleted first, so that the next channel can take over its slot and the stale id
    // is tried against a slot that is in use again.
    const Mavo_SoundChannel dead = NewChannel();
    ASSERT_EQ(Mavo_DeleteSoundChannel(dead), 0);
    const Mavo_SoundChannel reused = NewChannel(); // takes the freed slot: a new generation
    EXPECT_NE(reused, dead);
    // The four ids are channel 0, a stale one and two that match no live channel. None of them may
    // equal the inert id, for which the same calls answer 0.
    for (Mavo_SoundChannel channel :
         {kMavo_NoChannel, dead, Mavo_SoundChannel{0x12345}, Mavo_SoundChannel{-5}})
        for (const ChannelCall& call : EveryChannelCall())
            EXPECT_EQ(call.call(channel), Mavo_ErrNoChannel) << call.name << " on " << channel;
    EXPECT_EQ(Ask(kMavo_NoChannel, 10).result, Mavo_ErrNoChannel);
    EXPECT_EQ(Ask(kMavo_NoChannel, 10).type, -7) << "nothing written";
    // The loop above also ran DeleteSoundChannel and Stop with the dead id. Had the lookup gone by
    // slot alone, they would have hit this channel and Start would now fail.
    EXPECT_EQ(Mavo_Start(reused), 0) << "the live channel in that slot is untouched";
    EXPECT_EQ(Mavo_DeleteSoundChannel(reused), 0);
}

TEST_F(Module, PushWithoutAURLFailsAfterTheInertTestBeforeChannelZero) {
    const Mavo_SoundChannel channel = NewChannel();
    // Both the URL and the channel are bad here, and the answer names the URL, so that check comes
    // before the channel lookup. On the inert channel the same null URL answers 0, so the inert
    // test comes earlier still.
    EXPECT_EQ(Mavo_PushURL(kMavo_NoChannel, nullptr, 1, 0, nullptr), Mavo_ErrNoURL);
    EXPECT_EQ(Mavo_PushURL(channel, nullptr, 0, 0, nullptr), Mavo_ErrNoURL);
    EXPECT_EQ(QueueCount(channel), 0);
    EXPECT_EQ(Mavo_DeleteSoundChannel(channel), 0);
}

TEST_F(Module, AChannelWithoutInputAnswersItsDefaults) {
    const Mavo_SoundChannel channel = NewChannel();
    // Set to 1 so that the answer to request 16 can be told from the zeros that the other short
    // requests give without an input.
    ASSERT_EQ(Mavo_SetLooping(channel, 1), 0);
    for (Mavo_InfoRequestType request = 10; request <= 40; ++request) {
        const Answer answer = Ask(channel, request);
        EXPECT_EQ(answer.result, 0) << request;
        EXPECT_EQ(answer.wideValue, -7) << request;
        if (request == 14 || request == 15 || request == 30) {
            EXPECT_EQ(answer.type, Mavo_InfoShort) << request;
            EXPECT_EQ(answer.shortValue, 0) << request;
        } else if (request == 16) {
            EXPECT_EQ(answer.type, Mavo_InfoShort);
            EXPECT_EQ(answer.shortValue, 1) << "the looping flag, also without an input";
        } else if (request == 17 || request == 18) {
            EXPECT_EQ(answer.type, Mavo_InfoText) << request;
            // Request 17 is the current input's URL, empty when there is none. Request 18 is a
            // state text, and an input that is current but unopened gives the same "Doing
            // Nothing".
            EXPECT_EQ(answer.text, request == 17 ? "" : "Doing Nothing");
        } else {
            EXPECT_EQ(answer.type, Mavo_InfoLong) << request;
            // The long requests from 10 to 13 are counts and start at 0; the remaining ones answer
            // -1 without an input. Request 12, for example, gives 0 and request 19 gives -1.
            EXPECT_EQ(answer.longValue, request <= 13 ? 0 : -1) << request;
        }
    }
    // Preset to -1 so that the zeros checked below must have been written by the calls.
    Mavo_Long time = -1, duration = -1;
    EXPECT_EQ(Mavo_GetTime(channel, &time, 1000), 0);
    EXPECT_EQ(Mavo_GetDuration(channel, &duration, 600), 0);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(duration, 0);
    Mavo_Short left = 0, right = 0;
    EXPECT_EQ(Mavo_GetVolume(channel, &left, &right), 0);
    EXPECT_EQ(left, 0x100);
    EXPECT_EQ(right, 0x100);
    Mavo_Fixed rate = 0;
    EXPECT_EQ(Mavo_GetRate(channel, &rate), 0);
    // Rates are 16.16 fixed point, so 0x10000 is 1.0, normal speed.
    EXPECT_EQ(rate, 0x10000);
    int mine = 0;
    void* context = nullptr;
    EXPECT_EQ(Mavo_SetYourContext(channel, &mine), 0);
    EXPECT_EQ(Mavo_GetYourContext(channel, &context), 0);
    EXPECT_EQ(context, &mine);
    // The two pushes are skipped because they would give the channel an input. The rest run in
    // list order on one channel, which the final DeleteSoundChannel removes.
    for (const ChannelCall& call : EveryChannelCall())
        if (std::strcmp(call.name, "PushURL") != 0 && std::strcmp(call.name, "PushMediaDB") != 0) {
            EXPECT_EQ(call.call(channel), 0) << call.name;
        }
    EXPECT_EQ(Mavo_Start(channel), Mavo_ErrNoChannel) << "DeleteSoundChannel was the last call";
}

TEST_F(Module, RatesSurviveTheRoundTripWhenSinglePrecisionHoldsThem) {
    const Mavo_SoundChannel channel = NewChannel();
    const struct {
        // A float holds 24 significant bits. 0x1000001 is 2^24 + 1, halfway between the neighbours
        // 2^24 and 2^24 + 2, and rounding to even picks 0x1000000. Values of up to 24 bits come
        // back unchanged.
        Mavo_Fixed set, got;
    } cases[] = {
        {0x8000, 0x8000},       // 0.5
        {0x18000, 0x18000},     // 1.5
        {-0x8000, -0x8000},     // -0.5
        {0x10001, 0x10001},     // 1 + 1/65536: 17 significant bits
        {0x1000001, 0x1000000}, // 256 + 1/65536 needs 25 bits: rounded to 256
        {0, 0},
    };
    for (const auto& rate : cases) {
        ASSERT_EQ(Mavo_SetRate(channel, rate.set), 0);
        Mavo_Fixed got = 0;
        ASSERT_EQ(Mavo_GetRate(channel, &got), 0);
        EXPECT_EQ(got, rate.got) << std::hex << rate.set;
    }
    EXPECT_EQ(Mavo_DeleteSoundChannel(channel), 0);
}

TEST_F(Module, ScaleZeroIsRefusedAndChangesNothing) {
    const Mavo_SoundChannel channel = NewChannel();
    char path[] = "/nowhere/a.wav";
    // With an input queued the three calls have something to act on, so the unchanged count and
    // state below show that they were refused before touching it.
    ASSERT_EQ(Mavo_PushURL(channel, path, 1, 0, nullptr), 0);
    // -50 is paramErr. It is returned directly as the result, unlike errors of an input, which go
    // to the error callback.
    EXPECT_EQ(Mavo_GoTo(channel, 10, 0), -50);
    EXPECT_EQ(Mavo_GoBy(channel, 10, 0), -50);
    EXPECT_EQ(Mavo_RunTo(channel, 10, 0), -50);
    EXPECT_EQ(QueueCount(channel), 1);
    EXPECT_EQ(Ask(channel, 18).text, "Doing Nothing") << "RunTo opened nothing";
    EXPECT_EQ(Mavo_DeleteSoundChannel(channel), 0);
}

TEST_F(Module, NewStreamingValuesKeepTheQueueAndRemovalByURLIsByteExact) {
    const Mavo_SoundChannel channel = NewChannel();
    // Two entries are equal, and each of the others misses that URL by one detail, so a comparison
    // that folds case, trims or matches a prefix would remove too many.
    std::vector<std::string> urls = {"/x/a.wav", "/x/A.wav", "/x/a.wav", "/x/a.wav ", "/x/a.wa"};
    for (std::string& url : urls)
        ASSERT_EQ(Mavo_PushURL(channel, url.data(), 1, 0, nullptr), 0) << url;
    ASSERT_EQ(QueueCount(channel), 5);
    EXPECT_EQ(Mavo_SetStreamingValues(channel, 2, 8192, 5, 4096, 3), 0);
    EXPECT_EQ(QueueCount(channel), 5);

    char none[] = "/x/b.wav";
    // Finding no match is not an error. The call still promotes the first queued input to current,
    // which leaves the count at 5 because the current input is counted too.
    EXPECT_EQ(Mavo_RemoveURL(channel, 3, none), 0);
    EXPECT_EQ(Mavo_RemoveURL(channel, 3, nullptr), 0) << "option 3 without a URL selects none";
    EXPECT_EQ(QueueCount(channel), 5);
    char exact[] = "/x/a.wav";
    // The first /x/a.wav is current by now and the third entry is still queued, so option 3 has to
    // look at both places: 5 - 2 = 3.
    EXPECT_EQ(Mavo_RemoveURL(channel, 3, exact), 0);
    EXPECT_EQ(QueueCount(channel), 3) << "the two equal URLs go; case, a space or a byte less keep theirs";

    // Removal promotes the first queued input to current (unopened).
    EXPECT_EQ(InfoText(channel, 17), "/x/A.wav");
    // Of the three inputs left, /x/A.wav is current and two are queued; option 2 drops those two.
    EXPECT_EQ(Mavo_RemoveURL(channel, 2, nullptr), 0);
    EXPECT_EQ(QueueCount(channel), 1) << "option 2 takes the queue, not the current input";
    // Five more behind the current one make 6, so that option 1 can be seen to remove exactly one.
    for (std::string& url : urls)
        ASSERT_EQ(Mavo_PushURL(channel, url.data(), 1, 0, nullptr), 0);
    EXPECT_EQ(Mavo_RemoveURL(channel, 1, nullptr), 0);
    EXPECT_EQ(QueueCount(channel), 5) << "the current input went, the first queued one took its place";
    EXPECT_EQ(InfoText(channel, 17), "/x/a.wav");
    // Option 0 takes the current input and the queue together, 5 down to 0.
    EXPECT_EQ(Mavo_RemoveURL(channel, 0, nullptr), 0);
    EXPECT_EQ(QueueCount(channel), 0);
    EXPECT_EQ(Mavo_DeleteSoundChannel(channel), 0);
}

TEST_F(Module, AMissingFileReachesTheErrorCallbackOnceAndInfoTextsAreCut) {
    const Mavo_SoundChannel channel = NewChannel();
    // 9 + 3000 = 3009 bytes, well over the 1023 that an Info text can carry.
    std::string url = "/nowhere/" + std::string(3000, 'u');
    ASSERT_EQ(Mavo_PushURL(channel, url.data(), 1, 0, nullptr), 0);
    char nothing[] = "nothing";
    // Request 17 answers with the current input's URL, so the input must be promoted first. A
    // removal that matches nothing does this without opening the file, which keeps the error for
    // Start further down.
    ASSERT_EQ(Mavo_RemoveURL(channel, 3, nothing), 0) << "removes none, promotes the first queued input";

    // Six bytes more than the interface may use, all set to 'x', so that a NUL or a character
    // written past the limit shows at index 1024.
    char text[1030];
    std::memset(text, 'x', sizeof text);
    Mavo_InfoValueType type = 0;
    Mavo_Short s = 0;
    Mavo_Long l = 0;
    long long w = 0;
    EXPECT_EQ(Mavo_Info(channel, 17, &type, &s, &l, &w, text), 0);
    EXPECT_EQ(type, Mavo_InfoText);
    EXPECT_EQ(std::string(text), url.substr(0, 1023)) << "1023 bytes and a NUL";
    EXPECT_EQ(text[1024], 'x') << "nothing written past the caller's 1024 bytes";
    EXPECT_EQ(Ask(channel, 18).text, "Doing Nothing");
    EXPECT_EQ(Ask(channel, 11).longValue, 0) << "not past state 3";

    // The error callback captures nothing, so it reaches these lists through the channel's
    // context. Each URL is copied into a string, so the checks do not depend on how long the
    // callback's pointer stays valid.
    struct Reports {
        std::vector<Mavo_Long> errors;
        std::vector<std::string> urls;
    } reports;
    // The channel keeps this pointer to a local variable, so the context must be set before Start
    // can report, and the channel is deleted while reports still exists.
    ASSERT_EQ(Mavo_SetYourContext(channel, &reports), 0);
    ASSERT_EQ(Mavo_SetCallBackFunctions(
                  channel, nullptr, nullptr, nullptr, nullptr,
                  [](void* context, Mavo_Long error, char* failed) {
                      static_cast<Reports*>(context)->errors.push_back(error);
                      static_cast<Reports*>(context)->urls.push_back(failed);
                  },
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(Mavo_Start(channel), 0) << "errors of an input never come back as a result";
    // The checks come after both Start and an idle pass, so they hold whichever of the two makes
    // the callback; a second report from the other would fail them.
    EXPECT_EQ(Mavo_DoIdle(channel), 0);
    EXPECT_EQ(reports.errors, std::vector<Mavo_Long>{-43}) << "once, fnfErr";
    ASSERT_EQ(reports.urls.size(), 1u);
    // The callback receives all 3009 bytes; the cut to 1023 applies to the Info text, not to the
    // stored URL.
    EXPECT_EQ(reports.urls[0], url);
    // The failed input is dropped after its report and does not stay current, so nothing is left
    // to be tried again.
    EXPECT_EQ(QueueCount(channel), 0);
    EXPECT_EQ(Mavo_DeleteSoundChannel(channel), 0);
}

} // namespace
