// Engine events fired by a recording engine inside a native's engine call: the message
// each callback sends to the element, an error of the element's handler parked and raised
// once the call returns, and a handler that closes the channel under the native.
#include "chime_support.h"

namespace {

using namespace chime_test;

using Log = std::vector<std::vector<std::string>>;

class SoundEngineEvents : public ChimeTest {
  protected:
    void SetUp() override {
        ChimeTest::SetUp();
        engine = &record();
        ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
        engine->calls.clear();
    }
    Recorder* engine = nullptr;
};

TEST_F(SoundEngineEvents, EachCallbackSendsItsMessage) {
    struct Case {
        const char* name;
        std::function<void(Recorder&)> fire;
        std::vector<std::string> expected; // with the TYPE of classId at index 1 when set
        uint16_t classId;
    };
    char url[] = "/sounds/x.aiff";
    const Case cases[] = {
        {"begun",
         [](Recorder& r) { r.begun(r.context); },
         {"PostSoundEvent", ""},
         ch::Q_CSOUNDEVENTOPTION_BEGUN},
        {"underflow",
         [](Recorder& r) { r.underflow(r.context, 5); },
         {"PostSoundEvent", ""},
         ch::Q_CSOUNDEVENTOPTION_STREAMUNDERFLOW},
        {"looped",
         [](Recorder& r) { r.looped(r.context); },
         {"PostSoundEvent", ""},
         ch::Q_CSOUNDEVENTOPTION_LOOPED},
        {"finished", [](Recorder& r) { r.finished(r.context, 1); }, {"PostEvent", ""}, ch::Q_CFINISHEDEVENT},
        {"error",
         [&](Recorder& r) { r.error(r.context, -43, url); },
         {"SoundErrorEvent", "-43", "\"/sounds/x.aiff\""},
         0},
        {"stream open",
         [&](Recorder& r) { r.streamOpen(r.context, url); },
         {"PostSoundEvent", "", "\"/sounds/x.aiff\""},
         ch::Q_CSOUNDEVENTOPTION_STREAMOPEN},
        {"stream ready",
         [](Recorder& r) { r.streamReady(r.context); },
         {"PostSoundEvent", ""},
         ch::Q_CSOUNDEVENTOPTION_STREAMREADY},
        {"stream done",
         [](Recorder& r) { r.streamDone(r.context); },
         {"PostSoundEvent", ""},
         ch::Q_CSOUNDEVENTOPTION_STREAMDONE},
        {"fade begun",
         [](Recorder& r) { r.fadeBegun(r.context); },
         {"PostSoundEvent", ""},
         ch::Q_CSOUNDEVENTOPTION_FADEBEGUN},
        {"fade finished",
         [](Recorder& r) { r.fadeFinished(r.context); },
         {"PostSoundEvent", ""},
         ch::Q_CSOUNDEVENTOPTION_FADEFINISHED},
        {"time clock", [](Recorder& r) { r.timeClock(r.context); }, {}, 0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        eventLog().clear();
        engine->during["DoIdle"] = [&] { entry.fire(*engine); };
        ASSERT_EQ(send(ch::Q_IDLEDATA), 0);
        std::vector<std::string> expected = entry.expected;
        if (entry.classId != 0) expected[1] = typeText(entry.classId);
        EXPECT_EQ(eventLog(), expected.empty() ? Log{} : Log{expected});
    }
}

TEST_F(SoundEngineEvents, AnErrorOfTheHandlerIsRaisedOnceTheCallReturns) {
    replies()["PostSoundEvent"] = integer(4242);
    engine->results["DoIdle"] = -1; // the parked error goes ahead of the engine's result
    char url[] = "/a.wav";
    engine->during["DoIdle"] = [&] {
        engine->begun(engine->context);           // raises: parked
        engine->streamDone(engine->context);      // sends nothing more
        engine->error(engine->context, -43, url); // nor this
    };
    int marker = 0;
    engine->context = &marker;
    engine->calls.clear();
    EXPECT_EQ(send(ch::Q_IDLEDATA), 4242);
    EXPECT_EQ(eventLog(), (Log{{"PostSoundEvent", typeText(ch::Q_CSOUNDEVENTOPTION_BEGUN)}}));
    EXPECT_EQ(engine->context, &marker); // the earlier context is back
    EXPECT_EQ(engine->calls.back(), "SetYourContext other");
    // The next native works as usual.
    engine->during.clear();
    engine->infoType = Mavo_InfoLong;
    engine->infoLong = 3;
    EXPECT_TRUE(ask(ch::Q_INFO, {integer(10)}) == integer(3));

    // A push answers the parked error as a status; Info answers false and raises it.
    engine->during["PushURL"] = [&] { engine->error(engine->context, -43, url); };
    replies().clear();
    eventLog().clear();
    Value answer{};
    ASSERT_EQ(send(ch::Q_PUSHURL, {text("/a.wav"), boolean(true), integer(0)}, &answer), 0);
    EXPECT_EQ(answer.tag, qel::kTagNone); // the error event itself raised nothing
    EXPECT_EQ(eventLog(), (Log{{"SoundErrorEvent", "-43", "\"/a.wav\""}}));
    replies()["PostSoundEvent"] = integer(99);
    engine->during["PushURL"] = [&] { engine->streamOpen(engine->context, url); };
    ASSERT_EQ(send(ch::Q_PUSHURL, {text("/a.wav"), boolean(true), integer(0)}, &answer), 0);
    EXPECT_EQ(statusCode(answer), 99);
    engine->during["Info"] = [&] { engine->begun(engine->context); };
    EXPECT_EQ(send(ch::Q_INFO, {integer(10)}, &answer), 99);
}

TEST_F(SoundEngineEvents, AHandlerRaisingZeroCancelsSilently) {
    replies()["PostSoundEvent"] = integer(0);
    engine->during["DoIdle"] = [&] {
        engine->begun(engine->context);
        engine->looped(engine->context);
    };
    EXPECT_EQ(send(ch::Q_IDLEDATA), 0);
    EXPECT_EQ(eventLog().size(), 1u); // the second event was not sent
}

TEST_F(SoundEngineEvents, AFinishedHandlerClosingTheChannelEndsTheNativeNormally) {
    replies()["PostEvent"] = boolean(true);
    engine->during["DoIdle"] = [&] { engine->finished(engine->context, 1); };
    engine->calls.clear();
    EXPECT_EQ(send(ch::Q_IDLEDATA), 0);
    EXPECT_EQ(field(ch::Q_SOUNDDATA).tag, qel::kTagNone);
    // The channel went inside DoIdle; nothing was given back to it afterwards.
    ASSERT_FALSE(engine->calls.empty());
    EXPECT_EQ(engine->calls.back(), "DeleteSoundChannel 41");
    // The same from the rate change inside Start: the engine is not called on the dead channel.
    ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
    engine->during.clear();
    engine->during["SetRate"] = [&] { engine->finished(engine->context, 1); };
    engine->calls.clear();
    EXPECT_EQ(send(ch::Q_START, {boolean(true)}), 0);
    EXPECT_EQ(engine->engineCalls(), (std::vector<std::string>{"SetRate 65536", "DeleteSoundChannel 42"}));
}

} // namespace
