// The headless input timeline: virtual time that loops move to the next timer, entry or
// time-out without skipping a due time, timers in nested loops, dialog answers, and the
// loud end of a script that a loop would wait beyond.
#include "event_support.h"

#include <toolbox/alerts.h>
#include <toolbox/clock.h>

#include <string>

using namespace test;
using toolbox::events::DialogAnswer;
using toolbox::events::InputScript;

namespace {

class InputScripts : public EventTest {};

} // namespace

// A wait moves the clock exactly to its time-out; a 1/60 s timer fires once on every tick meanwhile.
TEST_F(InputScripts, WaitsMoveVirtualTimeAndTimersFireEachTick) {
    InputScript script;
    script.EndAt(2);
    std::vector<UInt32> ticks;
    ScopedTimer timer(0, 1.0 / 60, [&] { ticks.push_back(TickCount()); });
    EventRecord event;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 60, nullptr));
    EXPECT_EQ(TickCount(), 60u);
    EXPECT_DOUBLE_EQ(script.Now(), 1.0);
    ASSERT_EQ(ticks.size(), 61u) << "ticks 0 to 60";
    for (std::size_t index = 0; index < ticks.size(); ++index)
        EXPECT_EQ(ticks[index], index);
}

// An entry happens at its time, even between two timer firings.
TEST_F(InputScripts, EntriesHappenAtTheirTime) {
    InputScript script;
    double calledAt = -1;
    script.Call(0.255, [&] { calledAt = script.Now(); }).PressMouse(0.3, At(1, 2)).EndAt(1);
    int firings = 0;
    ScopedTimer timer(0.1, 0.1, [&] { ++firings; });
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(mDownMask, &event, 60, nullptr));
    EXPECT_DOUBLE_EQ(calledAt, 0.255);
    EXPECT_EQ(event.when, 18u);
    EXPECT_DOUBLE_EQ(script.Now(), 0.3);
    EXPECT_EQ(firings, 3) << "at 0.1, 0.2 and 0.3";
}

// A timer keeps firing in a loop nested in another timer's callback, but not in its own.
TEST_F(InputScripts, TimersFireInNestedLoops) {
    InputScript script;
    script.EndAt(1);
    int outer = 0, inner = 0, innerDuringOuter = 0;
    ScopedTimer fast(0.01, 0.01, [&] { ++inner; });
    ScopedTimer slow(0.1, 0, [&] {
        ++outer;
        int before = inner;
        EventRecord nested;
        WaitNextEvent(everyEvent, &nested, 6, nullptr); // 0.1 s nested wait
        innerDuringOuter = inner - before;
    });
    EventRecord event;
    WaitNextEvent(everyEvent, &event, 30, nullptr);
    EXPECT_EQ(outer, 1) << "a one-shot timer does not fire again inside itself";
    EXPECT_EQ(innerDuringOuter, 10);
    EXPECT_EQ(inner, 50);
}

// Dialog answers come in order, and only while a script runs.
TEST_F(InputScripts, DialogAnswersInOrder) {
    EXPECT_FALSE(toolbox::events::TakeDialogAnswer("test dialog").has_value());
    InputScript script;
    script.AnswerDialog(DialogAnswer{DialogAnswer::Kind::Item, 2, ""})
        .AnswerDialog(DialogAnswer{DialogAnswer::Kind::File, 0, "/tmp/x"});
    std::optional<DialogAnswer> first = toolbox::events::TakeDialogAnswer("test dialog");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->item, 2);
    std::optional<DialogAnswer> second = toolbox::events::TakeDialogAnswer("test dialog");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->path, "/tmp/x");
}

// A headless alert takes the next answer when it is an item, else its default button.
TEST_F(InputScripts, AlertsTakeItemAnswers) {
    InputScript script;
    script.AnswerDialog(DialogAnswer{DialogAnswer::Kind::Item, 2, ""});
    AlertStdAlertParamRec options;
    options.cancelText = kAlertDefaultCancelText;
    DialogItemIndex hit = 0;
    const unsigned char message[] = "\x05Sure?";
    ASSERT_EQ(StandardAlert(kAlertCautionAlert, message, nullptr, &options, &hit), noErr);
    EXPECT_EQ(hit, 2);
    ASSERT_EQ(StandardAlert(kAlertCautionAlert, message, nullptr, &options, &hit), noErr);
    EXPECT_EQ(hit, 1) << "no answer left: the default button";
    toolbox::alerts::ClearRecordedAlerts();
}

using InputScriptsDeathTest = InputScripts;

// Waiting beyond the end of the script stops the program with the times named.
TEST_F(InputScriptsDeathTest, WaitingPastTheEndFailsLoudly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            InputScript script;
            script.EndAt(0.5);
            EventRecord event;
            WaitNextEvent(everyEvent, &event, 60, nullptr);
        },
        "ended at 0.500 s and a loop waits until 1.000 s");
    EXPECT_DEATH(
        {
            InputScript script;
            RunApplicationEventLoop();
        },
        "ended at 0.000 s and a loop waits for input forever");
    EXPECT_DEATH(
        {
            InputScript script;
            toolbox::events::TakeDialogAnswer("the open dialog");
        },
        "the open dialog asks for an answer");
}

// The end of a script empties the queue and lifts what its keys and button held.
TEST_F(InputScripts, EndingLeavesNothingBehind) {
    {
        InputScript script;
        script.PressMouse(0, At(3, 3)).TypeKey(0, 4 /* SDL_SCANCODE_A */).EndAt(1);
        EventRecord event;
        WaitNextEvent(0, &event, 6, nullptr);
        EXPECT_TRUE(Button());
        EXPECT_GT(GetNumEventsInQueue(GetMainEventQueue()), 0u);
    }
    EXPECT_FALSE(Button());
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
}
