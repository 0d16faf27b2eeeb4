// What the channel natives hand the engine and answer, with a recording engine: the
// opening, the context swap around every native, the value conversions, the pushes and
// their error statuses, Info by type, and failures raised with the context given back.
#include "chime_support.h"

namespace {

using namespace chime_test;

// A test drives the element with send() and then compares engine->calls, which includes the
// context swaps, or engineCalls(), which leaves them out. The engine pointer refers to the shared
// recorder, so writing engine->results or engine->time sets what the natives get back.
class SoundEngineCalls : public ChimeTest {
  protected:
    void SetUp() override {
        ChimeTest::SetUp();
        // Must follow the base SetUp, which resets the recorder and so leaves it inactive.
        engine = &record();
    }
    // Opens the channel and forgets the calls so far.
    void open() {
        ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
        engine->calls.clear();
    }
    // The engine calls of one send (context swaps left out), expecting no raise.
    std::vector<std::string> callsOf(uint16_t message, std::initializer_list<Value> arguments = {}) {
        // Just the log is emptied, so the answer covers this one send; results set earlier stay in
        // force.
        engine->calls.clear();
        EXPECT_EQ(send(message, arguments), 0);
        return engine->engineCalls();
    }
    Recorder* engine = nullptr;
};

TEST_F(SoundEngineCalls, OpeningStartsTheEngineOnceAndCopiesTheOptions) {
    // The five numbers all differ, so a swapped pair would show: the engine takes BUFFERSSIZE,
    // 2222, before FIRSTBUFFERSIZE, 1111. CLOSEATSTOP and FILLALLBUFFERS keep SetUp's true and
    // false, hence "SetOpenOptions 1 1 0".
    setField(ch::Q_STREAMINGOPTION, integer(2));
    setField(ch::Q_FIRSTBUFFERSIZE, integer(1111));
    setField(ch::Q_NUMBEROFBUFFERS, integer(5));
    setField(ch::Q_BUFFERSSIZE, integer(2222));
    setField(ch::Q_BUFFERATLEAST, integer(7));
    setField(ch::Q_OPENATSTART, boolean(true));
    setField(ch::Q_LOOPING, boolean(true));
    ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
    // Sizes are handed as (option, buffer size, count, first size, seconds).
    EXPECT_EQ(engine->calls,
              (std::vector<std::string>{"InitializeModule", "NewSoundChannel", "SetCallBackFunctions",
                                        "SetStreamingValues 2 2222 5 1111 7", "SetLooping 1",
                                        "SetOpenOptions 1 1 0"}));
    EXPECT_EQ(field(ch::Q_SOUNDDATA).tag, qel::kTagPointer);
    // This is the last of the eleven procedures handed over, checked as a sample of the set.
    EXPECT_NE(engine->fadeFinished, nullptr);
    // No context is installed by the opening.
    EXPECT_EQ(engine->context, nullptr);
    // Closing ends the channel but not the engine, so the second opening begins at NewSoundChannel
    // without another InitializeModule.
    ASSERT_EQ(send(ch::Q_CLOSESOUNDDATA), 0);
    engine->calls.clear();
    ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
    EXPECT_EQ(engine->calls.front(), "NewSoundChannel");
}

TEST_F(SoundEngineCalls, StreamingOptionsOtherThanOneAndTwoAreZero) {
    const std::pair<int32_t, const char*> cases[] = {{5, "0"}, {-1, "0"}, {0, "0"}, {1, "1"}, {2, "2"}};
    open();
    for (auto [option, expected] : cases) {
        setField(ch::Q_STREAMINGOPTION, integer(option));
        // The numbers after the option are SetUp's field values, sent again to the open channel:
        // option 5 gives "SetStreamingValues 0 65536 3 32768 0".
        EXPECT_EQ(
            callsOf(ch::Q_SETSTREAMINGOPTIONDATA),
            std::vector<std::string>{std::string("SetStreamingValues ") + expected + " 65536 3 32768 0"})
            << option;
    }
}

TEST_F(SoundEngineCalls, EveryNativeRunsWithTheMachineAsContextAndGivesTheOldOneBack) {
    open();
    // Its address serves as a pointer that is neither null nor the machine, so the recorder logs
    // it as "other".
    int marker = 0;
    engine->context = &marker; // whatever the channel held before
    engine->calls.clear();
    ASSERT_EQ(send(ch::Q_IDLEDATA), 0);
    EXPECT_EQ(engine->calls, (std::vector<std::string>{"GetYourContext", "SetYourContext machine", "DoIdle",
                                                       "SetYourContext other"}));
    // The log says just "other", so the pointer itself is compared to show that the very same
    // context came back.
    EXPECT_EQ(engine->context, &marker);
}

// Going in, the percentage is multiplied by 256, divided by 100 and cut towards zero: 33 gives
// 84.48 and so 84. Coming back, the value is multiplied by 100, divided by 256 and rounded down:
// 84 gives 32.8 and so 32. The -1 row shows that the two round differently: -2.56 becomes -2 on
// the way in, and -0.78 becomes -1 on the way back.
struct VolumeCase {
    int32_t percent;
    int32_t engine;
    int32_t readBack;
};

TEST_F(SoundEngineCalls, VolumesArePercentOutsideAndEightDotEightInside) {
    const VolumeCase cases[] = {{33, 84, 32}, {50, 128, 50}, {-1, -2, -1}, {100, 256, 100}, {0, 0, 0}};
    open();
    for (const VolumeCase& entry : cases) {
        SCOPED_TRACE(entry.percent);
        Value answer{};
        engine->calls.clear();
        // Right is one percent above left, so the answer tells which side came back. One engine
        // call sets both sides.
        ASSERT_EQ(
            send(ch::Q_SETVOLUMELEFTRIGHT, {integer(entry.percent), integer(entry.percent + 1)}, &answer), 0);
        EXPECT_TRUE(answer == integer(entry.percent + 1)); // right, as given
        ASSERT_EQ(engine->engineCalls().size(), 1u);
        EXPECT_EQ(engine->left, entry.engine);
        EXPECT_TRUE(ask(ch::Q_GETLEFTVOLUME) == integer(entry.readBack));
    }
    // The right side separately.
    engine->left = 0x100;
    engine->right = 84;
    EXPECT_TRUE(ask(ch::Q_GETRIGHTVOLUME) == integer(32));
    EXPECT_TRUE(ask(ch::Q_GETLEFTVOLUME) == integer(100));
}

struct RateCase {
    int32_t given;
    int32_t stored;
    const char* engineCall;
};

TEST_F(SoundEngineCalls, SetRateStoresTheLowSixteenBitsClampedAtZero) {
    const RateCase cases[] = {{-5, 0, "SetRate 0"},
                              {65536 + 100, 100, "SetRate 65536"},
                              {50, 50, "SetRate 32768"},
                              {33, 33, "SetRate 21626"},
                              {0x18000, 0, "SetRate 0"}}; // low bits 0x8000: negative
    open();
    for (const RateCase& entry : cases) {
        EXPECT_EQ(callsOf(ch::Q_SETRATE, {integer(entry.given)}), std::vector<std::string>{entry.engineCall})
            << entry.given;
        EXPECT_TRUE(field(ch::Q_RATE) == integer(entry.stored)) << entry.given;
    }
    // Stored first: a failing engine call leaves the new rate.
    engine->results["SetRate"] = -50;
    EXPECT_EQ(send(ch::Q_SETRATE, {integer(70)}), -50);
    EXPECT_TRUE(field(ch::Q_RATE) == integer(70));
}

TEST_F(SoundEngineCalls, TransportHandsTheElementsRateAndTimeScale) {
    open();
    // Neither value is SetUp's, so the 32768 and 1000 expected below show that the natives read
    // the fields at the time of the call.
    setField(ch::Q_RATE, integer(50));
    setField(ch::Q_TIMESCALE, integer(1000));
    struct Case {
        const char* name;
        uint16_t message;
        std::vector<Value> arguments;
        std::vector<std::string> calls;
    };
    // Starting, pausing and resuming send the rate first; stopping does not. RunTo passes on the
    // scale it was given, 600, where the durations and the time use the field's 1000. In the fade,
    // 1000 is again the field's scale, and 50 and 33 percent become 128 and 84. Purge option 7 is
    // handed on as 0.
    const Case cases[] = {
        {"start", ch::Q_START, {boolean(true)}, {"SetRate 32768", "Start"}},
        {"stop", ch::Q_START, {boolean(false)}, {"Stop"}},
        {"pause", ch::Q_PAUSE, {boolean(true)}, {"SetRate 32768", "Pause 1"}},
        {"resume", ch::Q_PAUSE, {boolean(false)}, {"SetRate 32768", "Pause 0"}},
        {"run to", ch::Q_RUNTO, {integer(300), integer(600)}, {"RunTo 300 600"}},
        {"mixing", ch::Q_MIXING, {boolean(true), boolean(false), boolean(true)}, {"Mixing 1 0 1"}},
        // The second argument is never read: a STRING there changes nothing.
        {"fade",
         ch::Q_FADETO,
         {integer(2000), gqVoid, integer(50), integer(33)},
         {"FadeTo 2000 1000 128 84"}},
        {"looping", ch::Q_SETLOOPING, {boolean(true)}, {"SetLooping 1"}},
        {"duration", ch::Q_GETDURATION, {}, {"GetDuration 1000"}},
        {"media duration", ch::Q_GETMEDIADURATION, {}, {"GetDuration 1000"}},
        {"media time", ch::Q_GETMEDIATIME, {}, {"GetTime 1000"}},
        {"purge 7", ch::Q_PURGE, {integer(7), gqVoid}, {"RemoveURL 0 null"}},
        {"purge 2", ch::Q_PURGE, {integer(2), gqVoid}, {"RemoveURL 2 null"}},
        {"open options", ch::Q_SETOPENOPTIONDATA, {}, {"SetOpenOptions 0 1 0"}},
    };
    for (const Case& entry : cases) {
        engine->calls.clear();
        // fqSend is called directly because send() takes an initializer_list and the table holds
        // vectors.
        EXPECT_EQ(runIn(kChime,
                        [&] {
                            qel::fqSend(
                                machine, entry.message, roots[0],
                                std::span<const Value>(entry.arguments.data(), entry.arguments.size()));
                        }),
                  0)
            << entry.name;
        EXPECT_EQ(engine->engineCalls(), entry.calls) << entry.name;
    }
    // The "looping" row also has to write the element's field, which SetUp left false.
    EXPECT_TRUE(field(ch::Q_LOOPING) == boolean(true));
    EXPECT_EQ(callsOf(ch::Q_PURGE, {integer(3), text("file:///gone.aiff")}),
              std::vector<std::string>{"RemoveURL 3 file:///gone.aiff"});
    EXPECT_EQ(send(ch::Q_PURGE, {integer(3), integer(4)}), qel::kRuntimeFailure); // option 3 reads a STRING
}

TEST_F(SoundEngineCalls, MovesReportTheNewTimeWhileStillTheContext) {
    open();
    // This is neither the 900 nor the -60 asked for below, so TimeChanged has to carry the time
    // read back from the engine and not the requested one.
    engine->time = 1234;
    EXPECT_EQ(callsOf(ch::Q_SETTIME, {integer(900)}),
              (std::vector<std::string>{"GoTo 900 600", "GetTime 600"}));
    EXPECT_EQ(callsOf(ch::Q_STEPBY, {integer(-60)}),
              (std::vector<std::string>{"GoBy -60 600", "GetTime 600"}));
    EXPECT_EQ(eventLog(),
              (std::vector<std::vector<std::string>>{{"TimeChanged", "1234"}, {"TimeChanged", "1234"}}));
    // The nested GetTime swapped the context too (installing the machine and giving the
    // machine back), and the outer native gave the old one back last.
    engine->calls.clear();
    ASSERT_EQ(send(ch::Q_SETTIME, {integer(1)}), 0);
    EXPECT_EQ(engine->calls,
              (std::vector<std::string>{"GetYourContext", "SetYourContext machine", "GoTo 1 600", "GetYourContext",
                                        "SetYourContext machine", "GetTime 600", "SetYourContext machine",
                                        "SetYourContext null"}));
}

TEST_F(SoundEngineCalls, PushesHandTheStagesWorldAndTheSchedule) {
    open();
    // Schedule 1 passes through and the other three become 0. In the URL's call the 1 before the
    // schedule is the local-file flag, and "port" shows that the engine was given a world to draw
    // in.
    const std::pair<int32_t, const char*> schedules[] = {{1, "1"}, {2, "0"}, {0, "0"}, {-1, "0"}};
    for (auto [schedule, expected] : schedules) {
        Value answer{};
        engine->calls.clear();
        ASSERT_EQ(send(ch::Q_PUSHURL, {text("/sounds/a.aiff"), boolean(true), integer(schedule)}, &answer),
                  0);
        EXPECT_EQ(answer.tag, qel::kTagNone);
        EXPECT_EQ(engine->engineCalls(),
                  std::vector<std::string>{std::string("PushURL /sounds/a.aiff 1 ") + expected + " port"});
        engine->calls.clear();
        ASSERT_EQ(send(ch::Q_PUSHMEDIADB, {integer(12), integer(1000), integer(5000), integer(schedule)}), 0);
        EXPECT_EQ(engine->engineCalls(),
                  std::vector<std::string>{std::string("PushMediaDB 12 1000 5000 ") + expected});
    }
    // A stage that is not running opens inputs at once, keeps buffers and does not fill all.
    setRunning(false);
    // The element's own fields would give "0 1 0", so "1 0 0" shows that a stage that is not
    // running overrides them. The pushes on the running stage above set no open options at all.
    EXPECT_EQ(callsOf(ch::Q_PUSHURL, {text("http://x/a.mp3"), boolean(false), integer(0)}),
              (std::vector<std::string>{"SetOpenOptions 1 0 0", "PushURL http://x/a.mp3 0 0 port"}));
    EXPECT_EQ(callsOf(ch::Q_PUSHMEDIADB, {integer(1), integer(2), integer(3), integer(0)}),
              (std::vector<std::string>{"SetOpenOptions 1 0 0", "PushMediaDB 1 2 3 0"}));
}

TEST_F(SoundEngineCalls, PushFailuresAnswerAnErrorStatusAndClearTheError) {
    open();
    struct Case {
        const char* name;
        uint16_t message;
        std::vector<Value> arguments;
        const char* failing; // the engine function told to fail, or null
        int32_t code;
    };
    // Two rows fail on an argument of the wrong type and two on a code from the engine; all four
    // must come back as a status object and not as a raise.
    const Case cases[] = {
        {"url not a STRING",
         ch::Q_PUSHURL,
         {integer(5), boolean(true), integer(0)},
         nullptr,
         qel::kRuntimeFailure},
        {"engine refuses", ch::Q_PUSHURL, {gqVoid, boolean(true), integer(0)}, "PushURL", -24002},
        {"archive item",
         ch::Q_PUSHMEDIADB,
         {integer(1), integer(2), integer(3), integer(0)},
         "PushMediaDB",
         -39},
        {"length not an INTEGER",
         ch::Q_PUSHMEDIADB,
         {integer(1), integer(2), gqVoid, integer(0)},
         nullptr,
         qel::kRuntimeFailure},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        engine->results.clear();
        if (entry.failing != nullptr) engine->results[entry.failing] = entry.code;
        std::vector<Value> arguments = entry.arguments;
        // The table holds void in place of the URL. The STRING is made here, just before its send,
        // because text() keeps it in a single root.
        if (entry.failing != nullptr && entry.message == ch::Q_PUSHURL) arguments[0] = text("/a.wav");
        Value answer{};
        engine->calls.clear();
        // The error field is checked inside the lambda, right after the send, so that nothing done
        // while leaving runIn can hide an error still set.
        const int32_t raised = runIn(kChime, [&] {
            answer = qel::fqSend(machine, entry.message, roots[0],
                                 std::span<const Value>(arguments.data(), arguments.size()));
            EXPECT_EQ(machine->error, 0);
        });
        EXPECT_EQ(raised, 0);
        EXPECT_EQ(statusCode(answer), entry.code);
        // Opening installs no context, so null is what the native found and has to put back, also
        // when its arguments were wrong.
        EXPECT_EQ(engine->calls.back(), "SetYourContext null"); // given back
    }
}

TEST_F(SoundEngineCalls, InfoAnswersByTheTypeTheEngineFilled) {
    open();
    // These stay the same for all rows, so the type alone decides which one is answered. The short
    // of 1 reads as true, -77 keeps its bits in the unsigned payload, and type 2 gives false even
    // though the short is 1.
    engine->infoShort = 1;
    engine->infoLong = -77;
    engine->infoText = "Doing Nothing";
    struct Case {
        Mavo_InfoValueType type;
        int32_t tag;
        uint32_t payload;
        const char* text;
    };
    const Case cases[] = {{Mavo_InfoShort, qel::kTagBoolean, 1, nullptr},
                          {Mavo_InfoLong, qel::kTagInteger, static_cast<uint32_t>(-77), nullptr},
                          {Mavo_InfoText, qel::kTagObject, 0, "Doing Nothing"},
                          {2, qel::kTagBoolean, 0, nullptr}};
    for (const Case& entry : cases) {
        engine->infoType = entry.type;
        const Value answer = ask(ch::Q_INFO, {integer(18)});
        // For text the content is compared, and the row's tag and payload are not used.
        if (entry.text != nullptr) {
            EXPECT_EQ(textOf(answer), entry.text);
        } else {
            EXPECT_EQ(answer.tag, entry.tag) << entry.type;
            EXPECT_EQ(answer.payload, entry.payload) << entry.type;
        }
    }
    EXPECT_EQ(engine->engineCalls().back(), "Info 18");
    // A failing Info raises, its answer false.
    engine->results["Info"] = -24004;
    Value answer{};
    EXPECT_EQ(send(ch::Q_INFO, {integer(3)}, &answer), -24004);
}

TEST_F(SoundEngineCalls, EngineFailuresAreRaisedAfterTheContextIsBack) {
    open();
    // START sends SetRate before Start; SetRate has no result set and succeeds, so the failure
    // comes from the second engine call.
    engine->results["Start"] = -50;
    engine->calls.clear();
    EXPECT_EQ(send(ch::Q_START, {boolean(true)}), -50);
    EXPECT_EQ(engine->calls.back(), "SetYourContext null");
    engine->results.clear();
    // LOOPING is written after the engine has accepted the call, unlike RATE, which is stored
    // first.
    engine->results["SetLooping"] = -51;
    EXPECT_EQ(send(ch::Q_SETLOOPING, {boolean(true)}), -51);
    EXPECT_TRUE(field(ch::Q_LOOPING) == boolean(false));              // not written after a failure
    EXPECT_EQ(send(ch::Q_START, {integer(1)}), qel::kRuntimeFailure); // not a BOOLEAN
}

TEST_F(SoundEngineCalls, AFailedOpeningDeletesItsChannelAndKeepsSoundData) {
    struct Case {
        const char* failing;
        bool deletes;
    };
    // The rows follow the order of the opening's steps. InitializeModule has to stay first: once
    // it has succeeded, later openings no longer call it, and a failure set for it would have no
    // effect. Until NewSoundChannel succeeds there is no channel to delete.
    const Case cases[] = {{"InitializeModule", false},    {"NewSoundChannel", false},
                          {"SetCallBackFunctions", true}, {"SetStreamingValues", true},
                          {"SetLooping", true},           {"SetOpenOptions", true}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.failing);
        engine->results.clear();
        engine->results[entry.failing] = -108;
        engine->calls.clear();
        EXPECT_EQ(send(ch::Q_OPENSOUNDDATA), -108);
        // No channel may be left in the field, and with it still none the next row can open again.
        EXPECT_EQ(field(ch::Q_SOUNDDATA).tag, qel::kTagNone);
        // Compares the front of the text because the channel number changes from row to row; a
        // NewSoundChannel told to fail uses up a number too.
        const bool deleted =
            !engine->calls.empty() && engine->calls.back().rfind("DeleteSoundChannel", 0) == 0;
        EXPECT_EQ(deleted, entry.deletes);
    }
    // A field of the wrong type fails the opening the same way.
    engine->results.clear();
    // The size is needed for the streaming values, which come after the channel is made, so this
    // failure also has to delete it.
    setField(ch::Q_BUFFERSSIZE, boolean(true));
    engine->calls.clear();
    EXPECT_EQ(send(ch::Q_OPENSOUNDDATA), qel::kRuntimeFailure);
    EXPECT_EQ(engine->calls.back().rfind("DeleteSoundChannel", 0), 0u);
    EXPECT_EQ(field(ch::Q_SOUNDDATA).tag, qel::kTagNone);
}

} // namespace
