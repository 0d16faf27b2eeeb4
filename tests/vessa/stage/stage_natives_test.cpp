// cRuntime's other natives through real sends: making, measuring and deleting the
// offscreen, flushing queued input, the cursor, and the volume natives over the default
// output volume.

#include <toolbox/carbon_events.h>
#include <toolbox/cursors.h>
#include <toolbox/events.h>
#include <toolbox/gworld.h>
#include <toolbox/sound_manager.h>
#include <vessa/host_kinds.h>

#include <string>
#include <vector>

#include "host_stub.h"
#include "native_test.h"
#include "stage_fixture.h"

namespace {

using namespace stage_test;

class StageNatives : public StageTest {
  protected:
    void TearDown() override {
        SetDefaultOutputVolume(0x01000100);
        StageTest::TearDown();
    }
    int32_t integerAnswer(uint16_t message, std::initializer_list<Value> arguments = {}) {
        Value answer = send(message, roots[0], arguments);
        EXPECT_EQ(answer.tag, qel::kTagInteger);
        return qel::integerOf(answer);
    }
    static SInt32 volume() {
        SInt32 level = 0;
        GetDefaultOutputVolume(&level);
        return level;
    }
};

// Posts a Carbon event of the class and kind to the main queue.
void post(EventClass eventClass, UInt32 kind) {
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, eventClass, kind, 0, 0, &event), noErr);
    ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard), noErr);
    ReleaseEvent(event);
}

bool queued(EventMask mask) {
    EventRecord event;
    return EventAvail(mask, &event);
}

} // namespace

// CREATEOFFSCREEN answers a POINTER naming a world of the given size (low 16 bits of
// each), painted black, and leaves the current port as it was.
TEST_F(StageNatives, CreateOffscreenMakesABlackWorldOfTheSize) {
    harness::CurrentWorld current(4, 4);
    Value made = send(Q_CREATEOFFSCREEN, roots[0], {integer(65536 + 20), integer(10)});
    EXPECT_EQ(CurrentPort(), current.get());
    ASSERT_EQ(made.tag, qel::kTagPointer);
    GWorldPtr world = nullptr;
    ASSERT_EQ(run([&] {
                  world = static_cast<GWorldPtr>(
                      fqLookupHandle(machine, made.payload, vessa::kGraphicsWorldKind));
              }),
              0);
    Rect bounds;
    GetPortBounds(world, &bounds);
    const Rect size = box(0, 0, 20, 10);
    EXPECT_TRUE(EqualRect(&bounds, &size));
    for (int v = 0; v < 10; ++v)
        for (int h = 0; h < 20; ++h)
            ASSERT_EQ(GetPortPixel(world, SInt16(h), SInt16(v)), kBlack) << h << "," << v;

    setField(roots[0], Q_OFFSCREEN, made);
    EXPECT_EQ(integerAnswer(Q_GETOFFSCREENWIDTH), 20);
    EXPECT_EQ(integerAnswer(Q_GETOFFSCREENHEIGHT), 10);
    EXPECT_EQ(raised(Q_DELETEOFFSCREEN, roots[0], {made}), 0);
}

// A size QTNewGWorld refuses raises its status, and the current port stays.
TEST_F(StageNatives, CreateOffscreenRaisesTheStatus) {
    harness::CurrentWorld current(4, 4);
    for (auto [width, height] : {std::pair{0, 10}, {10, -3}}) {
        SCOPED_TRACE(std::to_string(width) + " by " + std::to_string(height));
        EXPECT_EQ(raised(Q_CREATEOFFSCREEN, roots[0], {integer(width), integer(height)}), paramErr);
        EXPECT_EQ(CurrentPort(), current.get());
    }
    EXPECT_EQ(raised(Q_CREATEOFFSCREEN, roots[0], {integer(10), gqTrue}), qel::kRuntimeFailure);
}

// Deleting releases the id: a second delete, or an OFFSCREEN still naming the dead world,
// raises kRuntimeFailure instead of touching it; so do OFFSCREEN NONE and other kinds.
TEST_F(StageNatives, ADeletedOffscreenCannotBeUsedAgain) {
    Value made = send(Q_CREATEOFFSCREEN, roots[0], {integer(8), integer(8)});
    setField(roots[0], Q_OFFSCREEN, made);
    setMask(rectangle(0, 0, 4, 4));
    EXPECT_EQ(raised(Q_DELETEOFFSCREEN, roots[0], {made}), 0);
    struct Case {
        std::string name;
        uint16_t message;
        std::vector<Value> arguments;
        Value offscreen;
    };
    const Case cases[] = {
        {"a second DELETEOFFSCREEN", Q_DELETEOFFSCREEN, {made}, made},
        {"GETOFFSCREENWIDTH of the dead world", Q_GETOFFSCREENWIDTH, {}, made},
        {"GETOFFSCREENHEIGHT of the dead world", Q_GETOFFSCREENHEIGHT, {}, made},
        {"REFRESHSCREENS of the dead world", Q_REFRESHSCREENS, {}, made},
        {"GETOFFSCREENWIDTH of NONE", Q_GETOFFSCREENWIDTH, {}, gqVoid},
        {"DELETEOFFSCREEN of a window",
         Q_DELETEOFFSCREEN,
         {qel::makeValue(qel::kTagPointer, windowId)},
         made},
        {"DELETEOFFSCREEN of an INTEGER", Q_DELETEOFFSCREEN, {integer(1)}, made},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setField(roots[0], Q_OFFSCREEN, c.offscreen);
        std::vector<harness::Argument> arguments;
        for (Value argument : c.arguments)
            arguments.push_back(harness::immediate(argument));
        EXPECT_EQ(raisedBy(roots[0], {c.name, c.message, arguments}), qel::kRuntimeFailure);
    }
    EXPECT_TRUE(IsWindowVisible(window)) << "the window survived being named";
}

// FLUSHKEYBOARD discards key events only; FLUSHMOUSE discards presses and releases unless
// MOUSELAYOUT holds a value.
TEST_F(StageNatives, FlushingDiscardsQueuedInput) {
    FlushEventQueue(GetMainEventQueue());
    post(kEventClassKeyboard, kEventRawKeyDown);
    post(kEventClassMouse, kEventMouseDown);
    post(kEventClassKeyboard, kEventRawKeyUp);
    post(kEventClassMouse, kEventMouseUp);

    send(Q_FLUSHKEYBOARD, roots[0]);
    EXPECT_FALSE(queued(keyDownMask | keyUpMask | autoKeyMask));
    EXPECT_TRUE(queued(mDownMask));
    EXPECT_TRUE(queued(mUpMask));

    setField(roots[0], Q_MOUSELAYOUT, integer(1));
    send(Q_FLUSHMOUSE, roots[0]);
    EXPECT_TRUE(queued(mDownMask)) << "a layout tracking the mouse keeps its events";
    EXPECT_TRUE(queued(mUpMask));

    setField(roots[0], Q_MOUSELAYOUT, gqVoid);
    send(Q_FLUSHMOUSE, roots[0]);
    EXPECT_FALSE(queued(mDownMask | mUpMask));
}

// SHOWCURSOR false hides, true shows, counted like HideCursor and ShowCursor.
TEST_F(StageNatives, ShowCursorCountsHidesAndShows) {
    const SInt16 start = toolbox::cursors::CurrentCursor().level;
    const std::pair<Value, SInt16> steps[] = {
        {gqFalse, -1}, {gqFalse, -2}, {gqTrue, -1}, {gqTrue, 0}, {gqTrue, 0}};
    for (auto [show, level] : steps) {
        send(Q_SHOWCURSOR, roots[0], {show});
        EXPECT_EQ(toolbox::cursors::CurrentCursor().level, start + level);
    }
    EXPECT_EQ(raised(Q_SHOWCURSOR, roots[0], {integer(1)}), qel::kRuntimeFailure);
}

// SETVOLUME clamps to 0..100 and sets p × 256 / 100 on both channels; GETVOLUME reads the
// mean of the channels back in percent.
TEST_F(StageNatives, VolumeInPercentOfBothChannels) {
    struct Case {
        int32_t set;
        SInt32 word;
        int32_t readBack;
    };
    const Case cases[] = {{100, 0x01000100, 100}, {150, 0x01000100, 100}, {50, 0x00800080, 50},
                          {33, 0x00540054, 32},   {1, 0x00020002, 0},     {-5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        send(Q_SETVOLUME, roots[0], {integer(c.set)});
        EXPECT_EQ(volume(), c.word);
        EXPECT_EQ(integerAnswer(Q_GETVOLUME), c.readBack);
    }
    const std::pair<SInt32, int32_t> words[] = {
        {0x01000000, 50}, {0x00000100, 50}, {0x0000FFFF, 12799}, {static_cast<SInt32>(0xFF000100), 0}};
    for (auto [word, percent] : words) {
        SCOPED_TRACE(word);
        SetDefaultOutputVolume(word);
        EXPECT_EQ(integerAnswer(Q_GETVOLUME), percent);
    }
    EXPECT_EQ(raised(Q_SETVOLUME, roots[0], {gqTrue}), qel::kRuntimeFailure);
}

// The output volume reads back as set, so the session correction is 0 and ending the
// session leaves a volume changed since alone.
TEST_F(StageNatives, SessionVolumeWithAnExactReadBackChangesNothing) {
    SetDefaultOutputVolume(0x00400080);
    send(Q_INTIALIZESESSIONVOLUME, roots[0]);
    EXPECT_EQ(volume(), 0x00400080);
    SetDefaultOutputVolume(0x00200020);
    send(Q_TERMINATESESSIONVOLUME, roots[0]);
    EXPECT_EQ(volume(), 0x00200020);
    send(Q_REFRESHEDSCREENS, roots[0]);
    EXPECT_EQ(volume(), 0x00200020);
}
