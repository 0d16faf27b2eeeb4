// A sound element without a channel: every channel native answers at once without an
// engine call; closing twice and terminating an engine never started do nothing.
#include "chime_support.h"

namespace {

using namespace chime_test;

// Each row pairs a message and its arguments with the answer expected while the element's sound
// data field holds none. The table test sends the rows one after another against one shared call
// recorder and looks at the recorder only at the end. The other two tests do open a channel first,
// then check that a repeated close or terminate adds no engine call.
struct NoChannelCase {
    const char* name;
    uint16_t message;
    std::vector<Value> arguments;
    Value answer;
};

class SoundWithoutChannel : public ChimeTest {};

TEST_F(SoundWithoutChannel, AnswersTheTableWithoutTouchingTheEngine) {
    const Value none = qel::makeValue(qel::kTagNone, 0);
    // The answers differ by native: volumes, durations and times give 0, Info gives false and
    // GetMediaTimeScale still gives 1000. PushURL gets an integer where a path belongs and still
    // answers NONE without raising.
    const NoChannelCase cases[] = {
        {"CloseSoundData", ch::Q_CLOSESOUNDDATA, {}, none},
        {"Info", ch::Q_INFO, {integer(17)}, boolean(false)},
        {"PushURL", ch::Q_PUSHURL, {integer(1), boolean(true), integer(0)}, none},
        {"PushMediaDB", ch::Q_PUSHMEDIADB, {integer(1), integer(2), integer(3), integer(0)}, none},
        {"Purge", ch::Q_PURGE, {integer(3), integer(0)}, none},
        {"SetOpenOptionData", ch::Q_SETOPENOPTIONDATA, {}, none},
        {"SetStreamingOptionData", ch::Q_SETSTREAMINGOPTIONDATA, {}, none},
        {"GetLeftVolume", ch::Q_GETLEFTVOLUME, {}, integer(0)},
        {"GetRightVolume", ch::Q_GETRIGHTVOLUME, {}, integer(0)},
        {"FadeTo", ch::Q_FADETO, {integer(1), integer(2), integer(3), integer(4)}, none},
        {"Mixing", ch::Q_MIXING, {boolean(true), boolean(true), boolean(true)}, none},
        {"SetVolumeLeftRight", ch::Q_SETVOLUMELEFTRIGHT, {integer(50), integer(70)}, integer(0)},
        {"GetDuration", ch::Q_GETDURATION, {}, integer(0)},
        {"GetMediaDuration", ch::Q_GETMEDIADURATION, {}, integer(0)},
        {"GetMediaTimeScale", ch::Q_GETMEDIATIMESCALE, {}, integer(1000)},
        {"GetMediaTime", ch::Q_GETMEDIATIME, {}, integer(0)},
        {"GetTime", ch::Q_GETTIME, {}, integer(0)},
        {"IdleData", ch::Q_IDLEDATA, {}, none},
        {"Pause", ch::Q_PAUSE, {boolean(true)}, none},
        {"RunTo", ch::Q_RUNTO, {integer(1), integer(2)}, none},
        {"SetLooping", ch::Q_SETLOOPING, {boolean(true)}, none},
        {"SetTime", ch::Q_SETTIME, {integer(5)}, none},
        {"SetRate", ch::Q_SETRATE, {integer(50)}, none},
        {"Start", ch::Q_START, {boolean(true)}, none},
        {"StepBy", ch::Q_STEPBY, {integer(5)}, none},
    };
    Recorder& engine = record();
    for (const NoChannelCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A fresh value for each row, so an earlier row's answer cannot satisfy the comparison
        // below.
        Value answer{};
        int32_t code = runIn(kChime, [&] {
            answer = qel::fqSend(machine, entry.message, roots[0],
                                 std::span<const Value>(entry.arguments.data(), entry.arguments.size()));
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(answer == entry.answer) << answer.tag << " " << answer.payload;
    }
    // One check covers the whole table because nothing clears the recorder between rows; the
    // printed calls have to identify the native that made them.
    EXPECT_TRUE(engine.calls.empty()) << ::testing::PrintToString(engine.calls);
    // Rate and looping are not written without a channel either.
    EXPECT_TRUE(field(ch::Q_RATE) == integer(100));
    // The rows above sent SetRate 50 and SetLooping true, so a write to either field would show
    // here as a changed value.
    EXPECT_TRUE(field(ch::Q_LOOPING) == boolean(false));
}

TEST_F(SoundWithoutChannel, ASecondCloseDoesNothing) {
    Recorder& engine = record();
    ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
    ASSERT_EQ(send(ch::Q_CLOSESOUNDDATA), 0);
    EXPECT_EQ(field(ch::Q_SOUNDDATA).tag, qel::kTagNone);
    // The total is compared, not just the deletions, so an engine call of whatever kind made by
    // the second close fails the test. The count of one further down proves that the first close
    // did delete channel 41.
    const auto callsAfterFirst = engine.calls.size();
    EXPECT_EQ(send(ch::Q_CLOSESOUNDDATA), 0);
    EXPECT_EQ(engine.calls.size(), callsAfterFirst);
    EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "DeleteSoundChannel 41"), 1);
}

TEST_F(SoundWithoutChannel, TerminateActsOnlyOnTheFlag) {
    Recorder& engine = record();
    // The message goes to the object held in Q_OSOUNDMODULE, not to the sound element in roots[0].
    auto terminate = [&] {
        return runIn(kChime, [&] {
            qel::fqSend(machine, ch::Q_TERMINATE, qel::fqFetch(machine, ch::Q_OSOUNDMODULE));
        });
    };
    EXPECT_EQ(terminate(), 0); // never started
    EXPECT_TRUE(engine.calls.empty());
    ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
    // Closing the channel leaves the engine started, which is why the next terminate still reaches
    // it.
    ASSERT_EQ(send(ch::Q_CLOSESOUNDDATA), 0);
    engine.calls.clear();
    engine.results["TerminateModule"] = -108; // a failing shut-down keeps the flag...
    EXPECT_EQ(terminate(), -108);
    engine.results.erase("TerminateModule");
    EXPECT_EQ(terminate(), 0); // ...so the next one tries again
    EXPECT_EQ(terminate(), 0); // and after a success there is nothing to do
    // Three terminates make two engine calls: the first fails with -108, the second succeeds and
    // the third finds the flag cleared.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"TerminateModule", "TerminateModule"}));
    // The next opening starts the engine again.
    engine.calls.clear();
    ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
    ASSERT_FALSE(engine.calls.empty());
    EXPECT_EQ(engine.calls.front(), "InitializeModule");
}

} // namespace
