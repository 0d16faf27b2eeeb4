// cRegion's natives through real sends: set algebra and questions, SCALE, the
// COORDINATES invariant, recording with and without a current port, TERMINATEDATA, and
// the faults every native refuses with kRuntimeFailure.

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <string>
#include <vector>

#include "region_support.h"

namespace {

using qel::Value;
using regions_test::Argument;
using regions_test::immediate;
using regions_test::RegionTest;
using regions_test::rooted;
using regions_test::Send;

// A table of sends names its objects by slot, as rooted(n), so it is built once while the loop
// puts a fresh object into roots[0] for each row. Reusing the object would carry one row's
// in-place change into the next.
class RegionNatives : public RegionTest {
  protected:
    // Four INTEGER arguments.
    static std::vector<regions_test::Argument> integers4(int32_t a, int32_t b, int32_t c, int32_t d) {
        return {immediate(integer(a)), immediate(integer(b)), immediate(integer(c)), immediate(integer(d))};
    }
    // Takes a width and a height, not a right and a bottom edge. An answer other than gqTrue
    // counts as false.
    bool equalsRectangle(Value region, int32_t x, int32_t y, int32_t width, int32_t height) {
        return send(Q_EQUALRECTANGLE, region, {integer(x), integer(y), integer(width), integer(height)}) ==
               gqTrue;
    }
};

TEST_F(RegionNatives, HitIsHalfOpen) {
    // Covers x from 10 to 39 and y from 20 to 59: 10 + 30 = 40 and 20 + 40 = 60 are the first
    // coordinates outside. The probes stand on both sides of each edge.
    roots[0] = rectangle(10, 20, 30, 40);
    struct Probe {
        int32_t x, y;
        bool inside;
    } const probes[] = {{10, 20, true},  {39, 59, true}, {40, 59, false}, {39, 60, false},
                        {40, 60, false}, {9, 20, false}, {10, 19, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(send(Q_HIT, roots[0], {integer(p.x), integer(p.y)}), p.inside ? gqTrue : gqFalse)
            << p.x << ", " << p.y;
    // Only the low 16 bits of a coordinate count: 65536 + 10 is 10.
    EXPECT_EQ(send(Q_HIT, roots[0], {integer(65546), integer(20)}), gqTrue);
}

TEST_F(RegionNatives, CrossAndEqualQuestions) {
    roots[0] = rectangle(0, 0, 10, 10);
    roots[1] = rectangle(5, 5, 10, 10);  // overlaps
    roots[2] = rectangle(10, 0, 10, 10); // touches along x = 10 only
    roots[3] = newRegionObject();
    // A new object has NONE in DATA, which natives that read it refuse. INITIALIZEDATA gives it a
    // real region that is empty and can be asked about.
    send(Q_INITIALIZEDATA, roots[3]); // empty
    EXPECT_EQ(send(Q_CROSS, roots[0], {roots[1]}), gqTrue);
    EXPECT_EQ(send(Q_CROSS, roots[0], {roots[2]}), gqFalse);
    EXPECT_EQ(send(Q_CROSS, roots[0], {roots[3]}), gqFalse);
    // The last pixel of roots[0] is (9, 9). This rectangle shares just that one; the next starts
    // at (10, 10), so meeting at a corner is no crossing.
    EXPECT_EQ(send(Q_CROSSRECTANGLE, roots[0], {integer(9), integer(9), integer(5), integer(5)}), gqTrue);
    EXPECT_EQ(send(Q_CROSSRECTANGLE, roots[0], {integer(10), integer(10), integer(5), integer(5)}), gqFalse);
    EXPECT_EQ(send(Q_EQUAL, roots[0], {roots[0]}), gqTrue);
    EXPECT_EQ(send(Q_EQUAL, roots[0], {roots[1]}), gqFalse);
    EXPECT_TRUE(equalsRectangle(roots[0], 0, 0, 10, 10));
    EXPECT_FALSE(equalsRectangle(roots[0], 0, 0, 10, 11));
    EXPECT_EQ(send(Q_ISEMPTY, roots[3]), gqTrue);
    EXPECT_EQ(send(Q_ISEMPTY, roots[0]), gqFalse);
    // The questions change nothing.
    EXPECT_TRUE(equalsRectangle(roots[0], 0, 0, 10, 10));
}

TEST_F(RegionNatives, AlgebraChangesSelfInPlace) {
    // Self spans x 0 to 10 and other x 5 to 15 over the same rows, so the results differ in x
    // alone. INVERT keeps what lies in exactly one of the two: the shared 5 to 10 drops out, which
    // leaves two boxes.
    struct Case {
        std::string name;
        uint16_t message;
        std::vector<Rect> expected; // boxes top, left, bottom, right
    };
    // self (0, 0, 10, 10) with other (5, 0, 10, 10).
    const Case cases[] = {
        {"ADD", Q_ADD, {{0, 0, 10, 15}}},          {"INTERSECT", Q_INTERSECT, {{0, 5, 10, 10}}},
        {"SUBTRACT", Q_SUBTRACT, {{0, 0, 10, 5}}}, {"INVERT", Q_INVERT, {{0, 0, 10, 5}, {0, 10, 10, 15}}},
        {"SET", Q_SET, {{0, 5, 10, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roots[0] = rectangle(0, 0, 10, 10);
        roots[1] = rectangle(5, 0, 10, 10);
        EXPECT_EQ(send(c.message, roots[0], {roots[1]}), gqVoid);
        std::vector<Rect> boxes = GetRegionRects(regionIn(roots[0]));
        // Has to stop the test on a mismatch, because the loop below indexes both lists with the
        // same i. Order counts too: the two boxes of INVERT are listed left before right.
        ASSERT_EQ(boxes.size(), c.expected.size());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_TRUE(EqualRect(&boxes[i], &c.expected[i])) << i;
        EXPECT_TRUE(equalsRectangle(roots[1], 5, 0, 10, 10)) << "other stays as it was";
    }
    // A region inverted with itself is empty.
    roots[0] = rectangle(3, 4, 5, 6);
    // Self and argument are one object here, so the native must cope with reading the region it is
    // changing.
    send(Q_INVERT, roots[0], {roots[0]});
    EXPECT_EQ(send(Q_ISEMPTY, roots[0]), gqTrue);
}

TEST_F(RegionNatives, MoveSetRectangleAndEmpty) {
    roots[0] = rectangle(0, 0, 10, 10);
    // A negative distance is allowed: the top edge ends at y = -3. SETRECTANGLE then replaces the
    // whole area instead of adding to it.
    send(Q_MOVE, roots[0], {integer(5), integer(-3)});
    EXPECT_TRUE(equalsRectangle(roots[0], 5, -3, 10, 10));
    send(Q_SETRECTANGLE, roots[0], {integer(1), integer(2), integer(3), integer(4)});
    EXPECT_TRUE(equalsRectangle(roots[0], 1, 2, 3, 4));
    send(Q_EMPTY, roots[0]);
    EXPECT_EQ(send(Q_ISEMPTY, roots[0]), gqTrue);
}

TEST_F(RegionNatives, ScaleMapsBetweenRectanglesAtTheOrigin) {
    struct Case {
        std::string name;
        int32_t fromWidth, fromHeight, toWidth, toHeight;
        int32_t width, height; // the rectangle at (0, 0) afterwards; 0 for empty
    };
    // The region is stretched as the source rectangle is onto the destination: in the last row the
    // width becomes 100 * 200 / 100 = 200 and the height 100 * 50 / 100 = 50. A source without
    // width gives no ratio, and the region keeps its size; a destination without width empties it.
    const Case cases[] = {
        {"equal rectangles", 100, 100, 100, 100, 100, 100},
        {"source of zero width", 0, 100, 50, 50, 100, 100},
        {"empty destination", 100, 100, 0, 50, 0, 0},
        {"wider and flatter", 100, 100, 200, 50, 200, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roots[0] = rectangle(0, 0, 100, 100);
        // Fills COORDINATES first. It is NONE in a new object, so without this send the check
        // after SCALE would hold even if SCALE left the field alone.
        send(Q_DATATOCOORDINATES, roots[0]);
        send(Q_SCALE, roots[0],
             {integer(c.fromWidth), integer(c.fromHeight), integer(c.toWidth), integer(c.toHeight)});
        if (c.width == 0)
            EXPECT_EQ(send(Q_ISEMPTY, roots[0]), gqTrue);
        else
            EXPECT_TRUE(equalsRectangle(roots[0], 0, 0, c.width, c.height));
        EXPECT_EQ(field(roots[0], Q_COORDINATES), gqVoid) << "SCALE resets COORDINATES in every case";
    }
}

// Natives that change self's region in place store NONE in COORDINATES; the questions and
// the natives that put a new region into DATA leave it as it is.
TEST_F(RegionNatives, CoordinatesAreResetOnlyByInPlaceChanges) {
    roots[1] = rectangle(2, 2, 4, 4);
    roots[2] = integers({1, 2});
    roots[3] = integers({3, 4});
    const Send changes[] = {
        {"ADD", Q_ADD, {rooted(1)}},
        {"EMPTY", Q_EMPTY, {}},
        {"INTERSECT", Q_INTERSECT, {rooted(1)}},
        {"INVERT", Q_INVERT, {rooted(1)}},
        {"MOVE", Q_MOVE, {immediate(integer(1)), immediate(integer(1))}},
        {"SCALE", Q_SCALE, integers4(10, 10, 20, 20)},
        {"SET", Q_SET, {rooted(1)}},
        {"SETRECTANGLE", Q_SETRECTANGLE, integers4(0, 0, 5, 5)},
        {"SUBTRACT", Q_SUBTRACT, {rooted(1)}},
    };
    for (const Send& change : changes) {
        SCOPED_TRACE(change.name);
        roots[0] = rectangle(0, 0, 10, 10);
        send(Q_DATATOCOORDINATES, roots[0]);
        EXPECT_EQ(raisedBy(roots[0], change), 0);
        EXPECT_EQ(field(roots[0], Q_COORDINATES), gqVoid);
    }
    // A form in COORDINATES is therefore no proof that it describes DATA: after WITHRECTANGLE here
    // it still tells of the 10 by 10 rectangle, while DATA holds one of 5 by 5. Code that needs
    // the two to agree has to send DATATOCOORDINATES again.
    const Send keeping[] = {
        {"CROSS", Q_CROSS, {rooted(1)}},
        {"EQUAL", Q_EQUAL, {rooted(1)}},
        {"HIT", Q_HIT, {immediate(integer(1)), immediate(integer(1))}},
        {"ISEMPTY", Q_ISEMPTY, {}},
        {"INITIALIZEDATA", Q_INITIALIZEDATA, {}},
        {"WITHRECTANGLE", Q_WITHRECTANGLE, integers4(0, 0, 5, 5)},
        {"WITHOVAL", Q_WITHOVAL, integers4(0, 0, 5, 5)},
        {"WITHPOLYGON", Q_WITHPOLYGON, {immediate(integer(2)), rooted(2), rooted(3)}},
    };
    for (const Send& keep : keeping) {
        SCOPED_TRACE(keep.name);
        roots[0] = rectangle(0, 0, 10, 10);
        roots[4] = send(Q_DATATOCOORDINATES, roots[0]);
        // Checked before the field, since a native that raised would leave COORDINATES alone as
        // well and pass for one that keeps it.
        EXPECT_EQ(raisedBy(roots[0], keep), 0);
        EXPECT_EQ(field(roots[0], Q_COORDINATES), roots[4]);
    }
}

TEST_F(RegionNatives, WithNativesAnswerSelf) {
    roots[0] = newRegionObject();
    // Answering self lets an object be made and filled in one expression, as rectangle() does.
    // INITIALIZEDATA answers NONE, so its caller has to hold the object beforehand.
    EXPECT_EQ(send(Q_WITHRECTANGLE, roots[0], {integer(0), integer(0), integer(1), integer(1)}), roots[0]);
    EXPECT_EQ(send(Q_WITHOVAL, roots[0], {integer(0), integer(0), integer(1), integer(1)}), roots[0]);
    EXPECT_EQ(send(Q_INITIALIZEDATA, roots[0]), gqVoid);
}

// With no current port the oval and the polygon are recorded on a private port: a real
// area, and still no port current afterwards. With a port current, that port records.
TEST_F(RegionNatives, RecordingNeedsNoCurrentPort) {
    // Far smaller than the 40 by 30 oval, so the hit at (20, 15) shows that recording is not
    // limited to the bounds of the current port.
    harness::CurrentWorld world(4, 4);
    for (GWorldPtr current : {static_cast<GWorldPtr>(nullptr), world.get()}) {
        SCOPED_TRACE(current == nullptr ? "no port" : "a small world");
        SetGWorld(current, nullptr);
        roots[0] = send(Q_WITHOVAL, newRegionObject(), {integer(0), integer(0), integer(40), integer(30)});
        EXPECT_EQ(send(Q_HIT, roots[0], {integer(20), integer(15)}), gqTrue);
        EXPECT_EQ(send(Q_HIT, roots[0], {integer(0), integer(0)}), gqFalse);
        roots[1] = newRegionObject();
        // Paired up, the vectors give (0, 0), (30, 0), (30, 30) and (0, 30). The first point is
        // not repeated at the end, yet the outline closes into exactly a 30 by 30 rectangle.
        roots[2] = integers({0, 30, 30, 0});
        roots[3] = integers({0, 0, 30, 30});
        send(Q_WITHPOLYGON, roots[1], {integer(4), roots[2], roots[3]});
        EXPECT_TRUE(equalsRectangle(roots[1], 0, 0, 30, 30));
        EXPECT_EQ(CurrentPort(), current);
    }
}

TEST_F(RegionNatives, ClipSetsTheCurrentPortsClip) {
    harness::CurrentWorld world(20, 20);
    roots[0] = rectangle(2, 3, 5, 6);
    EXPECT_EQ(send(Q_CLIP, roots[0]), gqVoid);
    // GetClip copies the port's clip into a region that must already exist, so clip is a snapshot
    // and is fetched again after the move.
    ScopedRgn clip;
    GetClip(clip);
    EXPECT_TRUE(EqualRgn(clip, regionIn(roots[0])));
    // A copy: changing the region afterwards leaves the clip alone.
    send(Q_MOVE, roots[0], {integer(1), integer(1)});
    GetClip(clip);
    EXPECT_FALSE(EqualRgn(clip, regionIn(roots[0])));
}

TEST_F(RegionNatives, TerminateDataMakesTheIdStale) {
    roots[0] = rectangle(0, 0, 5, 5);
    // Saved before the send, because TERMINATEDATA replaces the id in the field with NONE.
    Value data = field(roots[0], Q_DATA);
    EXPECT_EQ(send(Q_TERMINATEDATA, roots[0]), gqVoid);
    EXPECT_EQ(field(roots[0], Q_DATA), gqVoid);
    // The old id, put back by a copy that kept it, is refused.
    setField(roots[0], Q_DATA, data);
    EXPECT_EQ(raised(Q_ISEMPTY, roots[0]), qel::kRuntimeFailure);
    // Has to be refused like any other use of the id: the region is gone already and must not be
    // disposed of twice.
    EXPECT_EQ(raised(Q_TERMINATEDATA, roots[0]), qel::kRuntimeFailure);
}

// Every native that reads DATA refuses a region object whose DATA is NONE, a stale id or
// an id of another kind, and so does an argument region.
TEST_F(RegionNatives, MissingStaleOrForeignDataRaises) {
    roots[1] = rectangle(0, 0, 5, 5);
    roots[2] = newRegionObject(); // DATA NONE
    // The arguments are good ones, roots[1] or plain integers, so a failure in the loop below
    // comes from self's DATA. A new native that reads DATA needs a row here.
    const Send reading[] = {
        {"ADD", Q_ADD, {rooted(1)}},
        {"CLIP", Q_CLIP, {}},
        {"CROSS", Q_CROSS, {rooted(1)}},
        {"CROSSRECTANGLE", Q_CROSSRECTANGLE, integers4(0, 0, 1, 1)},
        {"DATATOCOORDINATES", Q_DATATOCOORDINATES, {}},
        {"EMPTY", Q_EMPTY, {}},
        {"EQUAL", Q_EQUAL, {rooted(1)}},
        {"EQUALRECTANGLE", Q_EQUALRECTANGLE, integers4(0, 0, 1, 1)},
        {"HIT", Q_HIT, {immediate(integer(0)), immediate(integer(0))}},
        {"INTERSECT", Q_INTERSECT, {rooted(1)}},
        {"INVERT", Q_INVERT, {rooted(1)}},
        {"ISEMPTY", Q_ISEMPTY, {}},
        {"MOVE", Q_MOVE, {immediate(integer(1)), immediate(integer(1))}},
        {"SCALE", Q_SCALE, integers4(1, 1, 2, 2)},
        {"SET", Q_SET, {rooted(1)}},
        {"SETRECTANGLE", Q_SETRECTANGLE, integers4(0, 0, 1, 1)},
        {"SUBTRACT", Q_SUBTRACT, {rooted(1)}},
        {"TERMINATEDATA", Q_TERMINATEDATA, {}},
    };
    Value foreign = pointerBlock({0});
    // Has the tag DATA normally carries but the id of a pointer block, so just the kind behind the
    // id is wrong. The NONE and INTEGER entries have the wrong tag instead.
    Value foreignHandle = qel::makeValue(qel::kTagHandle, foreign.payload);
    const std::pair<const char*, Value> badData[] = {
        {"NONE", gqVoid}, {"an id of another kind", foreignHandle}, {"an INTEGER", integer(1)}};
    for (const auto& [what, data] : badData) {
        for (const Send& s : reading) {
            SCOPED_TRACE(std::string(s.name) + " with DATA " + what);
            roots[0] = newRegionObject();
            setField(roots[0], Q_DATA, data);
            EXPECT_EQ(raisedBy(roots[0], s), qel::kRuntimeFailure);
        }
    }
    // An argument region without DATA, and arguments that are no region at all.
    for (Argument other : {rooted(2), immediate(gqVoid), immediate(integer(3))}) {
        // Self is the good roots[1] this time, so it is the argument that gets refused. That has
        // to happen before self is touched, which the last check of the test confirms.
        for (uint16_t message : {Q_ADD, Q_CROSS, Q_EQUAL, Q_INTERSECT, Q_INVERT, Q_SET, Q_SUBTRACT})
            EXPECT_EQ(raisedBy(roots[1], {"other", message, {other}}), qel::kRuntimeFailure);
    }
    // A missing argument or one of the wrong kind.
    EXPECT_EQ(raised(Q_HIT, roots[1], {integer(0)}), qel::kRuntimeFailure);
    EXPECT_EQ(raised(Q_MOVE, roots[1], {integer(0), gqTrue}), qel::kRuntimeFailure);
    EXPECT_EQ(raised(Q_ADD, roots[1]), qel::kRuntimeFailure);
    EXPECT_TRUE(equalsRectangle(roots[1], 0, 0, 5, 5)) << "nothing changed the good region";
}

TEST_F(RegionNatives, PolygonVectorsMustHoldCountPoints) {
    roots[1] = integers({0, 10, 10, 0});
    roots[2] = integers({0, 0, 10});
    roots[3] = string("0 0 10");
    struct Case {
        std::string name;
        int32_t count;
        Argument xs, ys;
        int32_t code;
    };
    // Stands in for both vectors in the rows with a count of 1 or less, which succeed because the
    // vectors are not looked at.
    const Argument none = immediate(gqVoid);
    // roots[1] holds four numbers and roots[2] three. A count of 5 is too many for xs, while 4
    // suits xs and fails on ys, so each length has to be compared with the count.
    const Case cases[] = {
        {"count above xs", 5, rooted(1), rooted(1), qel::kRuntimeFailure},
        {"count above ys", 4, rooted(1), rooted(2), qel::kRuntimeFailure},
        {"xs not a vector", 3, none, rooted(2), qel::kRuntimeFailure},
        {"ys a string", 3, rooted(1), rooted(3), qel::kRuntimeFailure},
        {"count 0 reads nothing", 0, none, none, 0},
        {"count 1 reads nothing", 1, none, none, 0},
        {"count -7 reads nothing", -7, none, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One filled pixel gives the object a region to lose: a refused polygon must leave its id
        // in DATA, and a count of 1 or less must leave an empty area in its place.
        roots[0] = rectangle(1, 1, 1, 1);
        Value data = field(roots[0], Q_DATA);
        EXPECT_EQ(raisedBy(roots[0], {c.name, Q_WITHPOLYGON, {immediate(integer(c.count)), c.xs, c.ys}}),
                  c.code);
        if (c.code != 0)
            EXPECT_EQ(field(roots[0], Q_DATA), data);
        else
            EXPECT_EQ(send(Q_ISEMPTY, roots[0]), gqTrue);
    }
}

TEST_F(RegionNatives, BitmapsMustLieInsideALivePointerBlock) {
    Value block = pointerBlock(std::vector<unsigned char>(8, 0xFF));
    Value stale = pointerBlock({0xFF});
    run([&] { fqReleaseHandle(machine, stale.payload, vessa::kPointerBlockKind); });
    roots[1] = rectangle(0, 0, 1, 1);
    // The reverse of a handle over a pointer block's id: a POINTER tag over the id of a live
    // region.
    Value regionId = qel::makeValue(qel::kTagPointer, field(roots[1], Q_DATA).payload);
    struct Case {
        std::string name;
        Value bits;
        int32_t rowBytes, width, height;
        int32_t code;
    };
    // The block has 8 bytes and a bitmap needs rowBytes * height: 2 * 4 = 8 fits exactly, 2 * 5 =
    // 10 does not. A row must also hold its width in bits, so 9 fails with one byte. Negative
    // sizes have their own rows because a product such as 1 * -1 would slip under a plain upper
    // bound.
    const Case cases[] = {
        {"exactly fits", block, 2, 16, 4, 0},
        {"rows beyond the block", block, 2, 16, 5, qel::kRuntimeFailure},
        {"width beyond the row", block, 1, 9, 1, qel::kRuntimeFailure},
        {"negative height", block, 1, 8, -1, qel::kRuntimeFailure},
        {"negative row bytes", block, -2, 0, 1, qel::kRuntimeFailure},
        {"negative width", block, 1, -1, 1, qel::kRuntimeFailure},
        {"an id of another kind", regionId, 1, 8, 1, qel::kRuntimeFailure},
        {"a stale block", stale, 1, 8, 1, qel::kRuntimeFailure},
        {"no POINTER", integer(1), 1, 8, 1, qel::kRuntimeFailure},
        {"empty bitmap", block, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roots[0] = rectangle(1, 1, 1, 1);
        Value data = field(roots[0], Q_DATA);
        EXPECT_EQ(raised(Q_WITHBITMAP, roots[0],
                         {c.bits, integer(c.rowBytes), integer(c.width), integer(c.height)}),
                  c.code);
        if (c.code != 0) {
            EXPECT_EQ(field(roots[0], Q_DATA), data);
        }
    }
    // The loop checks just that the exact fit is accepted; this checks its area. With every bit of
    // the block set, 16 bits by 4 rows fill the whole rectangle.
    roots[0] = newRegionObject();
    send(Q_WITHBITMAP, roots[0], {block, integer(2), integer(16), integer(4)});
    EXPECT_TRUE(equalsRectangle(roots[0], 0, 0, 16, 4));
}

} // namespace
