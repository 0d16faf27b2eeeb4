// cCursor and cAnimatedCursor through real sends, with the headless backend recording
// the cursor: records byte for byte, ownership of the record, and the animation clock
// under the harness's manual clock.

#include <toolbox/clock.h>
#include <toolbox/cursors.h>
#include <toolbox/display.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cursors/animation_clock.h"
#include "host_stub.h"
#include "native_test.h"

namespace {

using qel::Value;
using toolbox::cursors::CurrentCursor;

// 32 bytes from a pattern.
std::string bytes32(int first, int step) {
    std::string text;
    for (int index = 0; index < 32; ++index)
        text.push_back(static_cast<char>(first + index * step));
    return text;
}

class Cursors : public harness::NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
        InitCursor();
        vessa::cursors::animationClock() = {};
    }
    // Releases every cursor record a send gave a cursor and nothing has released since.
    void TearDown() override {
        for (uint32_t id : recordIds)
            run([&] {
                Ptr record = static_cast<Ptr>(fqLookupHandle(machine, id, vessa::kCursorRecordKind));
                fqReleaseHandle(machine, id, vessa::kCursorRecordKind);
                DisposePtr(record);
            });
        NativeTest::TearDown();
    }
    void noteObject(Value object) override {
        Value data{};
        if (run([&] { data = qel::fqGetField(machine, object, Q_CURSORDATA); }) == 0 &&
            data.tag == qel::kTagHandle)
            recordIds.insert(data.payload);
    }

    // A cCursor in roots[root] with its fields, not yet made into a record.
    void makeCursor(int root, const std::string& image, const std::string& mask, int32_t x, int32_t y) {
        roots[root] = create(Q_CCURSOR);
        roots[7] = string(image);
        setField(roots[root], Q_DATA1BIT, roots[7]);
        roots[7] = string(mask);
        setField(roots[root], Q_DATAMASK, roots[7]);
        setField(roots[root], Q_HOTSPOTX, integer(x));
        setField(roots[root], Q_HOTSPOTY, integer(y));
    }
    // The same with its record made (CREATECURSORDATA).
    void makeCursorRecord(int root, int32_t x, int32_t y) {
        makeCursor(root, bytes32(1, 3), bytes32(255, -1), x, y);
        EXPECT_EQ(send(Q_CREATECURSORDATA, roots[root]), gqVoid);
    }
    // An ARRAY of the objects in roots[first] to roots[first + count - 1], in roots[6].
    void arrayOfRoots(int first, int count) {
        EXPECT_EQ(run([&] {
                      fqCreateArray(machine, count, &roots[first]);
                      roots[6] = machine->accumulator;
                  }),
                  0);
    }

  private:
    std::set<uint32_t> recordIds; // cursor records the test's sends made
};

TEST_F(Cursors, RecordsMatchTheFieldsByteForByte) {
    struct Case {
        std::string name;
        std::string image, mask;
        int32_t x, y;
        Point hotSpot; // v, h
    };
    const Case cases[] = {
        {"full strings", bytes32(1, 7), bytes32(200, 1), 12, 3, {3, 12}},
        {"short strings padded with zeros", "abc", "", 0, 15, {15, 0}},
        {"long strings cut at 32 bytes", bytes32(2, 2) + "tail", bytes32(9, 5) + "more", 7, 7, {7, 7}},
        {"hot spot by its low 16 bits", bytes32(3, 1), bytes32(4, 1), 65536 + 5, -1, {-1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeCursor(0, c.image, c.mask, c.x, c.y);
        EXPECT_EQ(send(Q_CREATECURSORDATA, roots[0]), gqVoid);
        EXPECT_EQ(field(roots[0], Q_CURSORDATA).tag, qel::kTagHandle);
        EXPECT_EQ(send(Q_SETCURSORDATA, roots[0]), gqVoid);
        toolbox::cursors::CursorState state = CurrentCursor();
        EXPECT_FALSE(state.themed);
        unsigned char image[32] = {}, mask[32] = {};
        std::memcpy(image, c.image.data(), std::min<std::size_t>(32, c.image.size()));
        std::memcpy(mask, c.mask.data(), std::min<std::size_t>(32, c.mask.size()));
        EXPECT_EQ(std::memcmp(state.record.data, image, 32), 0);
        EXPECT_EQ(std::memcmp(state.record.mask, mask, 32), 0);
        EXPECT_EQ(state.record.hotSpot.v, c.hotSpot.v);
        EXPECT_EQ(state.record.hotSpot.h, c.hotSpot.h);
        EXPECT_EQ(send(Q_DELETECURSORDATA, roots[0]), gqVoid);
    }
}

TEST_F(Cursors, TheCursorOwnsItsRecord) {
    makeCursorRecord(0, 1, 1);
    Value first = field(roots[0], Q_CURSORDATA);
    // Making it again releases the record it replaces: its id is stale.
    EXPECT_EQ(send(Q_CREATECURSORDATA, roots[0]), gqVoid);
    Value second = field(roots[0], Q_CURSORDATA);
    EXPECT_NE(first, second);
    makeCursor(1, bytes32(1, 1), bytes32(2, 1), 0, 0);
    setField(roots[1], Q_CURSORDATA, first);
    EXPECT_EQ(raised(Q_SETCURSORDATA, roots[1]), qel::kRuntimeFailure);
    EXPECT_EQ(raised(Q_DELETECURSORDATA, roots[1]), qel::kRuntimeFailure);
    // A cursor whose CURSORDATA is stale refuses to make a record over it, its fields good.
    EXPECT_EQ(raised(Q_CREATECURSORDATA, roots[1]), qel::kRuntimeFailure);
    EXPECT_EQ(send(Q_SETCURSORDATA, roots[0]), gqVoid);

    // A field of the wrong kind raises and keeps the record it had.
    roots[7] = string("image");
    setField(roots[0], Q_DATAMASK, integer(4));
    EXPECT_EQ(raised(Q_CREATECURSORDATA, roots[0]), qel::kRuntimeFailure);
    EXPECT_EQ(field(roots[0], Q_CURSORDATA), second);
    setField(roots[0], Q_DATAMASK, roots[7]);
    setField(roots[0], Q_HOTSPOTY, gqTrue);
    EXPECT_EQ(raised(Q_CREATECURSORDATA, roots[0]), qel::kRuntimeFailure);
    EXPECT_EQ(field(roots[0], Q_CURSORDATA), second);

    // Deleting twice: the second finds NONE and does nothing.
    EXPECT_EQ(send(Q_DELETECURSORDATA, roots[0]), gqVoid);
    EXPECT_EQ(field(roots[0], Q_CURSORDATA), gqVoid);
    EXPECT_EQ(send(Q_DELETECURSORDATA, roots[0]), gqVoid);
    EXPECT_EQ(raised(Q_SETCURSORDATA, roots[0]), qel::kRuntimeFailure) << "no record to show";
}

TEST_F(Cursors, TheHeadlessCursorFollowsSetCursorData) {
    makeCursorRecord(0, 2, 4);
    makeCursorRecord(1, 9, 11);
    for (int root : {0, 1, 0}) {
        UInt32 changes = CurrentCursor().changes;
        send(Q_SETCURSORDATA, roots[root]);
        EXPECT_EQ(CurrentCursor().changes, changes + 1);
        EXPECT_EQ(CurrentCursor().record.hotSpot.h, root == 0 ? 2 : 9);
        EXPECT_EQ(CurrentCursor().record.hotSpot.v, root == 0 ? 4 : 11);
    }
    // A record released after it was shown leaves the shown copy intact.
    send(Q_DELETECURSORDATA, roots[1]);
    send(Q_SETCURSORDATA, roots[0]);
    EXPECT_EQ(CurrentCursor().record.hotSpot.h, 2);
}

class AnimatedCursors : public Cursors {
  protected:
    // A cAnimatedCursor in roots[5] over frames whose hot spots are (1, 1), (2, 2), (3, 3),
    // changing every `ticks` ticks.
    void makeAnimation(int32_t ticks) {
        for (int frame = 0; frame < 3; ++frame)
            makeCursorRecord(frame, frame + 1, frame + 1);
        arrayOfRoots(0, 3);
        roots[5] = create(Q_CANIMATEDCURSOR);
        setField(roots[5], Q_TICKCOUNT, integer(ticks));
        setField(roots[5], Q_CURSORS, roots[6]);
    }
    // The hot spot of the cursor shown now, 0 while the arrow is.
    int shownFrame() const { return CurrentCursor().themed ? 0 : CurrentCursor().record.hotSpot.h; }
};

// Frames advance when the tick count is above the due tick, at most once per TICKCOUNT,
// and wrap to the first.
TEST_F(AnimatedCursors, IdleAdvancesOncePerTickCountAndWraps) {
    makeAnimation(5);
    struct Step {
        uint32_t advance; // ticks before IDLE
        int frame;        // shown afterwards
    };
    const Step steps[] = {{0, 0}, {1, 1}, {0, 1}, {4, 1}, {1, 1}, {1, 2}, {6, 3}, {6, 1}, {3, 1}, {100, 2}};
    uint32_t now = 0;
    for (const Step& step : steps) {
        clock.AdvanceTicks(step.advance);
        now += step.advance;
        EXPECT_EQ(send(Q_IDLE, roots[5]), gqVoid);
        EXPECT_EQ(shownFrame(), step.frame) << "at tick " << now;
    }
}

TEST_F(AnimatedCursors, ThePositionIsSharedByEveryAnimatedCursor) {
    makeAnimation(1);
    roots[4] = create(Q_CANIMATEDCURSOR);
    setField(roots[4], Q_TICKCOUNT, integer(1));
    setField(roots[4], Q_CURSORS, roots[6]);
    for (int frame : {1, 2, 3, 1}) {
        clock.AdvanceTicks(2);
        send(Q_IDLE, roots[frame % 2 == 0 ? 4 : 5]);
        EXPECT_EQ(shownFrame(), frame);
    }
}

TEST_F(AnimatedCursors, EmptyOrOddFramesAreHandled) {
    makeAnimation(1);
    // No frames: nothing happens, not even the clock moves on.
    roots[7] = create(Q_CANIMATEDCURSOR);
    arrayOfRoots(0, 0);
    setField(roots[7], Q_TICKCOUNT, integer(1));
    setField(roots[7], Q_CURSORS, roots[6]);
    clock.AdvanceTicks(2);
    UInt32 changes = CurrentCursor().changes;
    EXPECT_EQ(send(Q_IDLE, roots[7]), gqVoid);
    EXPECT_EQ(CurrentCursor().changes, changes);
    EXPECT_EQ(vessa::cursors::animationClock().position, 0);

    // A frame without a record is skipped silently; the next IDLE goes on from it.
    send(Q_DELETECURSORDATA, roots[0]);
    EXPECT_EQ(send(Q_IDLE, roots[5]), gqVoid);
    EXPECT_EQ(CurrentCursor().changes, changes);
    EXPECT_EQ(vessa::cursors::animationClock().position, 1);
    clock.AdvanceTicks(2);
    send(Q_IDLE, roots[5]);
    EXPECT_EQ(shownFrame(), 2);

    // Frames that are no objects, or objects whose CURSORDATA is no cursor record.
    roots[1] = integers({1, 2});
    setField(roots[5], Q_CURSORS, roots[1]);
    clock.AdvanceTicks(2);
    EXPECT_EQ(raised(Q_IDLE, roots[5]), qel::kRuntimeFailure);
    roots[2] = create(Q_CCURSOR);
    setField(roots[2], Q_CURSORDATA, integer(7));
    roots[3] = create(Q_CREGION);
    arrayOfRoots(2, 2);
    setField(roots[5], Q_CURSORS, roots[6]);
    for (int attempt = 0; attempt < 2; ++attempt) {
        clock.AdvanceTicks(2);
        EXPECT_EQ(raised(Q_IDLE, roots[5]), qel::kRuntimeFailure) << attempt;
    }
    EXPECT_EQ(shownFrame(), 2);
}

} // namespace
