// REFRESHSCREENS through real sends on a headless window: what the offscreen composes,
// what reaches the window and its presented frame, what the document and a pending
// transition are sent, early stops, and errors on the way.

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host_stub.h"
#include "stage_fixture.h"
#include "stage_recorder.h"

namespace {

using namespace stage_test;

class Refresh : public StageTest {
  protected:
    // A cTestDocument in DOCUMENT (roots[1]), painting red over paint during UPDATE.
    void makeDocument(std::optional<Rect> paint = std::nullopt) {
        harness::stageRecorder().reset();
        harness::stageRecorder().paint = paint;
        roots[1] = create(Q_CTESTDOCUMENT);
        setField(roots[0], Q_DOCUMENT, roots[1]);
    }
    // A cProject with the fore and back colours, in PROJECT.
    void makeProject(uint32_t fore, uint32_t back) {
        roots[2] = create(Q_CPROJECT);
        const std::pair<uint16_t, int32_t> colours[] = {
            {Q_FORERED, fore >> 16 & 0xFF}, {Q_FOREGREEN, fore >> 8 & 0xFF}, {Q_FOREBLUE, fore & 0xFF},
            {Q_BACKRED, back >> 16 & 0xFF}, {Q_BACKGREEN, back >> 8 & 0xFF}, {Q_BACKBLUE, back & 0xFF}};
        for (auto [id, value] : colours)
            setField(roots[2], id, integer(value));
        setField(roots[0], Q_PROJECT, roots[2]);
    }
    // The messages the document and the transition got, in order.
    static std::vector<std::string> messages() {
        std::vector<std::string> names;
        for (const harness::StageCall& call : harness::stageRecorder().calls)
            names.push_back(call.message);
        return names;
    }
    // The first recorded call of message (a failure and an empty call when there is none).
    static harness::StageCall callOf(const std::string& message) {
        for (const harness::StageCall& call : harness::stageRecorder().calls)
            if (call.message == message) return call;
        ADD_FAILURE() << "no " << message;
        return {};
    }
    // True when the document got UPDATE(rect) with the offscreen current, then UPDATED.
    ::testing::AssertionResult updatedThen(const Rect& rect,
                                           std::vector<std::string> order = {"UPDATE", "UPDATED"}) {
        if (messages() != order)
            return ::testing::AssertionFailure() << "calls " << ::testing::PrintToString(messages());
        const harness::StageCall update = callOf("UPDATE");
        const std::vector<int32_t> got{update.x, update.y, update.width, update.height};
        const std::vector<int32_t> want{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
        if (got != want) return ::testing::AssertionFailure() << "UPDATE" << ::testing::PrintToString(got);
        if (update.port != offscreen())
            return ::testing::AssertionFailure() << "UPDATE without the offscreen current";
        return ::testing::AssertionSuccess();
    }
    bool maskIsEmpty() { return EmptyRgn(maskRegion()); }
    static bool sameRects(const std::vector<Rect>& a, const std::vector<Rect>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Rect& x, const Rect& y) { return EqualRect(&x, &y); });
    }
    // The same object (the answer of a send and a field, say).
    static bool same(Value a, Value b) { return a.tag == b.tag && a.payload == b.payload; }
};

const Rect kWhole = box(0, 0, kStageWidth, kStageHeight);
const Rect kClip = box(8, 4, 48, 40);

} // namespace

// The offscreen: the fore colour outside the clip, the back colour inside, then the
// document's drawing within the clip; the window and its presented frame show it over the
// whole mask. The document is told UPDATE(mask's box) then UPDATED, the answer is the
// document, the mask ends empty, the window's port is current and the offscreen keeps the
// clip.
TEST_F(Refresh, ComposesTheStageAndShowsItThroughTheMask) {
    struct Case {
        std::string name;
        std::optional<std::pair<uint32_t, uint32_t>> project; // fore, back
        std::optional<Rect> paint;                            // what the document paints red
        uint32_t outside, inside;
    };
    const Case cases[] = {
        {"no project: black and white", std::nullopt, std::nullopt, kBlack, kWhite},
        {"the project's colours", std::pair{0xFF0A141Eu, 0xFFC89664u}, std::nullopt, 0xFF0A141E, 0xFFC89664},
        {"the document draws within the clip", std::nullopt, box(40, 30, 70, 50), kBlack, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setClip(rectangle(kClip.left, kClip.top, kClip.right - kClip.left, kClip.bottom - kClip.top));
        setMask(rectangle(0, 0, kStageWidth, kStageHeight));
        makeDocument(c.paint);
        if (c.project) makeProject(c.project->first, c.project->second);
        fillWindow(kSentinel);

        Value answer{};
        ASSERT_EQ(run([&] { answer = qel::fqSend(machine, Q_REFRESHSCREENS, roots[0]); }), 0);
        EXPECT_TRUE(same(answer, roots[1])) << "the refresh answers the document";

        const Area clip{{kClip}};
        const Area drawn{{c.paint ? *c.paint : Rect{}}};
        auto expected = [&](int h, int v) {
            if (!clip.contains(h, v)) return c.outside;
            return drawn.contains(h, v) ? kRed : c.inside;
        };
        EXPECT_TRUE(pixelsAre(offscreenPixels(), expected));
        EXPECT_TRUE(pixelsAre(windowPixels(), expected));
        EXPECT_TRUE(pixelsAre(presentedPixels(), expected));
        EXPECT_TRUE(updatedThen(kWhole));
        EXPECT_TRUE(sameRects(callOf("UPDATE").clip, {kClip})) << "the document draws clipped";
        EXPECT_EQ(callOf("UPDATED").port, port());
        EXPECT_TRUE(maskIsEmpty());
        EXPECT_EQ(CurrentPort(), port());
        RgnHandle offscreenClip = NewRgn();
        GetPortClipRegion(offscreen(), offscreenClip);
        Rect clipBounds;
        GetRegionBounds(offscreenClip, &clipBounds);
        EXPECT_TRUE(EqualRect(&clipBounds, &kClip) && IsRegionRectangular(offscreenClip));
        DisposeRgn(offscreenClip);
        EXPECT_EQ(port()->bitsLockCount, 0);
        setField(roots[0], Q_PROJECT, gqVoid);
    }
}

// Only the mask's bounding box is composed (the rest of the offscreen stays black), and
// only the mask reaches the window: an L leaves its notch as it was on the screen.
TEST_F(Refresh, ComposesTheBoundingBoxAndCopiesOnlyTheMask) {
    struct Case {
        std::string name;
        std::vector<Rect> mask;
        Rect bounds;
    };
    const Case cases[] = {
        {"an L", {box(10, 10, 40, 20), box(10, 20, 20, 40)}, box(10, 10, 40, 40)},
        {"a corner", {box(100, 40, 128, 64)}, box(100, 40, 128, 64)},
        {"past the edge", {box(120, 50, 140, 80)}, box(120, 50, 128, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillOffscreen(kBlack);
        fillWindow(kSentinel);
        QDFlushPortBuffer(port(), nullptr);
        roots[7] = rectangle(0, 0, 0, 0);
        for (const Rect& r : c.mask) {
            Value piece = rectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
            send(Q_ADD, roots[7], {piece});
        }
        setMask(roots[7]);
        makeDocument();
        ASSERT_EQ(refresh(), 0);
        const Area mask{c.mask}, bounds{{c.bounds}};
        EXPECT_TRUE(pixelsAre(offscreenPixels(), bounds, kWhite, kBlack));
        EXPECT_TRUE(pixelsAre(windowPixels(), mask, kWhite, kSentinel));
        EXPECT_TRUE(pixelsAre(presentedPixels(), mask, kWhite, kSentinel));
        EXPECT_TRUE(updatedThen(c.bounds));
        EXPECT_TRUE(maskIsEmpty());
    }
}

// An empty clip or mask stops the refresh before anything: no drawing, no sends, the mask
// kept, the answer NONE.
TEST_F(Refresh, AnEmptyClipOrMaskStopsAtOnce) {
    struct Case {
        std::string name;
        Rect clip, mask;
    };
    const Case cases[] = {
        {"empty clip", box(0, 0, 0, 0), box(5, 5, 20, 20)},
        {"empty mask", kWhole, box(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setClip(rectangle(c.clip.left, c.clip.top, c.clip.right - c.clip.left, c.clip.bottom - c.clip.top));
        setMask(rectangle(c.mask.left, c.mask.top, c.mask.right - c.mask.left, c.mask.bottom - c.mask.top));
        makeDocument();
        Value answer = gqTrue;
        ASSERT_EQ(run([&] { answer = qel::fqSend(machine, Q_REFRESHSCREENS, roots[0]); }), 0);
        EXPECT_EQ(answer.tag, qel::kTagNone);
        EXPECT_TRUE(messages().empty());
        EXPECT_TRUE(pixelsAre(windowPixels(), [](int, int) { return kSentinel; }));
        EXPECT_TRUE(pixelsAre(offscreenPixels(), [](int, int) { return kBlack; }));
        Rect maskBounds;
        GetRegionBounds(maskRegion(), &maskBounds);
        EXPECT_TRUE(EqualRect(&maskBounds, &c.mask)) << "the mask keeps its area";
    }
}

// A mask wholly outside the offscreen composes and copies nothing, yet the document is told
// UPDATE(0, 0, 0, 0) and UPDATED, and the mask is emptied.
TEST_F(Refresh, AMaskOutsideTheOffscreenStillUpdatesTheDocument) {
    setMask(rectangle(200, 100, 10, 10));
    makeDocument();
    ASSERT_EQ(refresh(), 0);
    EXPECT_TRUE(updatedThen(Rect{}));
    EXPECT_TRUE(maskIsEmpty());
    EXPECT_TRUE(pixelsAre(windowPixels(), [](int, int) { return kSentinel; }));
    EXPECT_TRUE(pixelsAre(offscreenPixels(), [](int, int) { return kBlack; }));
}

// A pending transition runs once, with TRANSITION already NONE: the usual copy follows an
// answer of NONE, another answer means the transition showed the pixels itself.
TEST_F(Refresh, APendingTransitionRunsOnceAndMaySuppressTheCopy) {
    struct Case {
        std::string name;
        Value answer;
        bool copied;
    };
    const Case cases[] = {{"answers NONE", gqVoid, true}, {"answers true", gqTrue, false}};
    const Rect mask = box(20, 10, 60, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillWindow(kSentinel);
        setMask(rectangle(20, 10, 40, 20));
        makeDocument();
        roots[3] = create(Q_CTESTTRANSITION);
        setField(roots[3], Q_ANSWER, c.answer);
        setField(roots[0], Q_TRANSITION, roots[3]);
        ASSERT_EQ(refresh(), 0);

        EXPECT_EQ(stageField(Q_TRANSITION).tag, qel::kTagNone);
        const harness::StageCall transition = callOf("TRANSITION");
        EXPECT_EQ(transition.stageTransitionTag, qel::kTagNone) << "cleared before its UPDATE";
        EXPECT_EQ(transition.stageOffscreen, offscreenId) << "the stage is the argument";
        EXPECT_EQ((std::vector<int32_t>{transition.x, transition.y, transition.width, transition.height}),
                  (std::vector<int32_t>{20, 10, 40, 20}));
        EXPECT_EQ(transition.port, port()) << "the window's port is current";
        EXPECT_EQ(transition.bitsLockCount, 1) << "with its bits locked";
        EXPECT_TRUE(pixelsAre(windowPixels(), Area{{mask}}, c.copied ? kWhite : kSentinel, kSentinel));
        EXPECT_TRUE(updatedThen(mask, {"UPDATE", "TRANSITION", "UPDATED"}));
        EXPECT_TRUE(maskIsEmpty());
        EXPECT_EQ(port()->bitsLockCount, 0);
    }
}

// A transition that raises: the code reaches the caller, the window's bits are unlocked,
// the mask is kept and TRANSITION is NONE, so the next refresh copies the area.
TEST_F(Refresh, ARaisingTransitionLeavesTheNextRefreshToShowTheArea) {
    struct Case {
        std::string name;
        bool regionTransition; // a wipe with DURATION 0 (raises 0), or a qel one raising 77
        int32_t code;
    };
    const Case cases[] = {{"raises 77", false, 77}, {"a wipe of DURATION 0 raises 0", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillWindow(kSentinel);
        setMask(rectangle(20, 10, 40, 20));
        makeDocument();
        if (c.regionTransition) {
            roots[3] = create(Q_CWIPELEFTTRANSITIONOP);
            setField(roots[3], Q_DURATION, integer(0));
            setField(roots[3], Q_TIMESCALE, integer(600));
        } else {
            roots[3] = create(Q_CTESTTRANSITION);
            setField(roots[3], Q_CODE, integer(c.code));
        }
        setField(roots[0], Q_TRANSITION, roots[3]);
        EXPECT_EQ(codeRaisedBy(Q_REFRESHSCREENS, roots[0], {}), std::optional<int32_t>(c.code));
        EXPECT_EQ(port()->bitsLockCount, 0);
        EXPECT_EQ(stageField(Q_TRANSITION).tag, qel::kTagNone);
        EXPECT_FALSE(maskIsEmpty());
        const std::vector<std::string> expected = c.regionTransition
                                                      ? std::vector<std::string>{"UPDATE"}
                                                      : std::vector<std::string>{"UPDATE", "TRANSITION"};
        EXPECT_EQ(messages(), expected);
        EXPECT_TRUE(pixelsAre(windowPixels(), [](int, int) { return kSentinel; }));

        makeDocument();
        ASSERT_EQ(refresh(), 0);
        EXPECT_TRUE(pixelsAre(windowPixels(), Area{{box(20, 10, 60, 30)}}, kWhite, kSentinel));
        EXPECT_TRUE(maskIsEmpty());
    }
}

// Fields of the wrong kind raise kRuntimeFailure; nothing reaches the window and the mask
// is kept.
TEST_F(Refresh, FieldsOfTheWrongKindRaise) {
    struct Case {
        std::string name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"OFFSCREEN NONE", [&] { setField(roots[0], Q_OFFSCREEN, gqVoid); }},
        {"ONSCREEN NONE", [&] { setField(roots[0], Q_ONSCREEN, gqVoid); }},
        {"ONSCREEN a world's id",
         [&] { setField(roots[0], Q_ONSCREEN, qel::makeValue(qel::kTagPointer, offscreenId)); }},
        {"OFFSCREEN a window's id",
         [&] { setField(roots[0], Q_OFFSCREEN, qel::makeValue(qel::kTagPointer, windowId)); }},
        {"CLIPREGION NONE", [&] { setClip(gqVoid); }},
        {"a colour not an INTEGER",
         [&] {
             makeProject(0, 0);
             setField(roots[2], Q_FOREGREEN, gqTrue);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMask(rectangle(0, 0, 30, 30));
        setClip(rectangle(0, 0, kStageWidth, kStageHeight));
        const Value offscreenValue = stageField(Q_OFFSCREEN), onscreen = stageField(Q_ONSCREEN);
        setField(roots[0], Q_PROJECT, gqVoid);
        c.spoil();
        EXPECT_EQ(refresh(), qel::kRuntimeFailure);
        EXPECT_FALSE(maskIsEmpty());
        EXPECT_TRUE(pixelsAre(windowPixels(), [](int, int) { return kSentinel; }));
        setField(roots[0], Q_OFFSCREEN, offscreenValue);
        setField(roots[0], Q_ONSCREEN, onscreen);
        EXPECT_EQ(port()->bitsLockCount, 0);
    }
}
