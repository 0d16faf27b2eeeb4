// How UPDATESAFE runs: pass by pass under a scripted clock, what each pass copies; one pass
// when the clock is already past the end; every check before anything is locked or drawn;
// and a real wipe inside a stage refresh.

#include <toolbox/regions.h>

#include <functional>
#include <string>
#include <vector>

#include "host_stub.h"
#include "stage_recorder.h"
#include "transition_fixture.h"

namespace {

using namespace transitions_test;

class TransitionRun : public TransitionTest {};

const Rect kR = box(0, 0, 101, 50);
// An L-shaped stage mask, smaller than r.
const std::vector<Rect> kMaskL{box(10, 5, 90, 20), box(10, 20, 40, 60)};

// The area two rectangles' difference covers, as rectangles (enough for the shapes here:
// growing rectangles that share at least one corner region or nest).
Area difference(const Rect& grown, const Rect& before) {
    Area area;
    RgnHandle a = NewRgn(), b = NewRgn();
    RectRgn(a, &grown);
    RectRgn(b, &before);
    DiffRgn(a, b, a);
    area.rects = GetRegionRects(a);
    DisposeRgn(a);
    DisposeRgn(b);
    return area;
}

} // namespace

// Readings 0, d/3, 2d/3 and d: four passes, each copying exactly what the shape gained
// since the pass before, within the stage mask. Between passes the window is painted over
// with the sentinel, so only the last pass's copy shows red.
TEST_F(TransitionRun, EachPassCopiesWhatTheShapeGainedWithinTheMask) {
    struct Case {
        std::string name;
        int32_t shape;
        std::function<Rect(int64_t t, int64_t d)> shapeAt; // the shape's one rectangle
    };
    const Case cases[] = {
        {"wipe left", 7, [](int64_t t, int64_t d) { return box(0, 0, int(101 * t / d), 50); }},
        {"iris open", 3,
         [](int64_t t, int64_t d) {
             Rect inner = kR;
             InsetRect(&inner, SInt16(101 * (d - t) / d / 2), SInt16(50 * (d - t) / d / 2));
             return inner;
         }},
    };
    constexpr int32_t kDuration = 9;
    const std::vector<int64_t> readings{0, 3, 6, 9};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillWindow(kSentinel);
        QDFlushPortBuffer(port(), nullptr);
        passes = 0;
        setMaskOf({kMaskL[0], kMaskL[1]});
        makeTransition(c.shape, kDuration, 600);
        RgnHandle mask = NewRgn();
        CopyRgn(maskRegion(), mask);
        // The area pass k copied: its shape minus the previous one, within the mask.
        auto copiedBy = [&](int k) {
            const Rect now = c.shapeAt(readings[k], kDuration);
            const Rect before = k == 0 ? Rect{} : c.shapeAt(readings[k - 1], kDuration);
            Area gained = difference(now, before);
            RgnHandle region = NewRgn(), piece = NewRgn();
            for (const Rect& r : gained.rects) {
                RectRgn(piece, &r);
                UnionRgn(region, piece, region);
            }
            SectRgn(region, mask, region);
            Area copied{GetRegionRects(region)};
            DisposeRgn(region);
            DisposeRgn(piece);
            return copied;
        };
        scriptReadings(readings, 600, [&](int pass) {
            if (pass == 0) return;
            EXPECT_TRUE(pixelsAre(windowPixels(), copiedBy(pass - 1), kRed, kSentinel))
                << "pass " << pass - 1;
            fillWindow(kSentinel);
        });
        ASSERT_EQ(runTransition(kR), std::nullopt);
        EXPECT_EQ(passes, 4);
        EXPECT_TRUE(pixelsAre(windowPixels(), copiedBy(3), kRed, kSentinel)) << "the last pass";
        // The flushes of all passes together put the final shape within the mask on the screen.
        RgnHandle shown = NewRgn();
        const Rect final = c.shapeAt(kDuration, kDuration);
        RectRgn(shown, &final);
        SectRgn(shown, mask, shown);
        EXPECT_TRUE(pixelsAre(presentedPixels(), Area{GetRegionRects(shown)}, kRed, kSentinel));
        DisposeRgn(shown);
        DisposeRgn(mask);
    }
}

// A clock that has run past the end before the first reading: one pass, the whole final
// shape; the run's own reading then also clamps to d.
TEST_F(TransitionRun, AClockPastTheEndGivesOnePass) {
    setMask(rectangle(0, 0, kStageWidth, kStageHeight));
    makeTransition(7, 30, 60);
    scriptReadings({300}, 60);
    ASSERT_EQ(runTransition(kR), std::nullopt);
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(pixelsAre(windowPixels(), Area{{kR}}, kRed, kSentinel));
}

// Every check comes before the lock and the first pass: nothing is drawn, MoviesTask is
// never called, the bits stay unlocked. A DURATION or TIMESCALE of 0 or less raises 0.
TEST_F(TransitionRun, ChecksComeBeforeAnythingIsDrawn) {
    struct Case {
        std::string name;
        Value duration, scale, shape;
        int32_t code;
    };
    const Case cases[] = {
        {"DURATION 0", integer(0), integer(600), integer(7), 0},
        {"DURATION -3", integer(-3), integer(600), integer(7), 0},
        {"TIMESCALE 0", integer(10), integer(0), integer(7), 0},
        {"TIMESCALE -600", integer(10), integer(-600), integer(7), 0},
        {"GETID 16", integer(10), integer(600), integer(16), qel::kRuntimeFailure},
        {"GETID -1", integer(10), integer(600), integer(-1), qel::kRuntimeFailure},
        {"GETID NONE", integer(10), integer(600), gqVoid, qel::kRuntimeFailure},
        {"DURATION NONE", gqVoid, integer(600), integer(7), qel::kRuntimeFailure},
    };
    setMask(rectangle(0, 0, kStageWidth, kStageHeight));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        passes = 0;
        makeTransition(0, 1, 1);
        setField(roots[5], Q_DURATION, c.duration);
        setField(roots[5], Q_TIMESCALE, c.scale);
        setField(roots[5], Q_SHAPE, c.shape);
        EXPECT_EQ(runTransition(kR), std::optional<int32_t>(c.code));
        EXPECT_EQ(passes, 0);
        EXPECT_EQ(port()->bitsLockCount, 0);
        EXPECT_TRUE(pixelsAre(windowPixels(), [](int, int) { return kSentinel; }));
    }
}

// Stage values of the wrong kind raise kRuntimeFailure, also before anything is drawn.
TEST_F(TransitionRun, StageValuesOfTheWrongKindRaise) {
    struct Case {
        std::string name;
        uint16_t field;
        Value value;
    };
    const Case cases[] = {
        {"ONSCREEN NONE", Q_ONSCREEN, gqVoid},
        {"ONSCREEN a world's id", Q_ONSCREEN, qel::makeValue(qel::kTagPointer, offscreenId)},
        {"OFFSCREEN an INTEGER", Q_OFFSCREEN, integer(3)},
        {"MASKREGION NONE", Q_MASKREGION, gqVoid},
    };
    setMask(rectangle(0, 0, kStageWidth, kStageHeight));
    makeTransition(7, 10, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        passes = 0;
        const Value kept = stageField(c.field);
        setField(roots[0], c.field, c.value);
        EXPECT_EQ(runTransition(kR), std::optional<int32_t>(qel::kRuntimeFailure));
        EXPECT_EQ(passes, 0);
        setField(roots[0], c.field, kept);
    }
    EXPECT_TRUE(pixelsAre(windowPixels(), [](int, int) { return kSentinel; }));
}

// A real wipe placed in TRANSITION runs inside REFRESHSCREENS over several passes: the window
// ends equal to the offscreen over the whole mask and nowhere else, TRANSITION is NONE, the
// document is told, the mask is empty.
TEST_F(TransitionRun, AWipeRunsInsideARefresh) {
    setMaskOf({kMaskL[0], kMaskL[1]});
    roots[1] = create(Q_CTESTDOCUMENT);
    setField(roots[0], Q_DOCUMENT, roots[1]);
    roots[3] = create(Q_CWIPELEFTTRANSITIONOP);
    setField(roots[3], Q_DURATION, integer(3));
    setField(roots[3], Q_TIMESCALE, integer(1000));
    setField(roots[0], Q_TRANSITION, roots[3]);
    scriptReadings({0, 1, 2, 3}, 1000);

    ASSERT_EQ(refresh(), 0);
    EXPECT_EQ(passes, 4);
    const Area mask{kMaskL};
    // The refresh composed white inside the clip (the whole stage) over the mask's box.
    EXPECT_TRUE(pixelsAre(windowPixels(), mask, kWhite, kSentinel));
    EXPECT_TRUE(pixelsAre(presentedPixels(), mask, kWhite, kSentinel));
    EXPECT_EQ(stageField(Q_TRANSITION).tag, qel::kTagNone);
    std::vector<std::string> messages;
    for (const harness::StageCall& call : harness::stageRecorder().calls)
        messages.push_back(call.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"UPDATE", "UPDATED"}));
    EXPECT_TRUE(EmptyRgn(maskRegion()));
    EXPECT_EQ(port()->bitsLockCount, 0);
}
