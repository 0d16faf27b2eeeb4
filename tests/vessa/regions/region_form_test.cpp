// The integer form of a region through real sends: the exact elements DATATOCOORDINATES
// writes, both orders read back by COORDINATESTODATA, round trips of a table of shapes,
// and malformed forms refused without a change.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "region_support.h"

namespace {

using qel::Value;
using regions_test::RegionTest;

class RegionForm : public RegionTest {
  protected:
    // The region of an L: a bar 40 wide and 10 high with a leg 10 wide below it, to y = 40.
    Value lShape() {
        roots[6] = rectangle(0, 0, 40, 10);
        roots[7] = rectangle(0, 10, 10, 30);
        send(Q_ADD, roots[6], {roots[7]});
        return roots[6];
    }
};

TEST_F(RegionForm, ElementsAreTheMarkerAndTheBigEndianRecord) {
    struct Case {
        std::string name;
        std::function<Value()> make;
        std::vector<int32_t> elements;
    };
    const Case cases[] = {
        // left 10, top 20, right 110, bottom 70: S = 10, three elements.
        {"rectangle", [&] { return rectangle(10, 20, 100, 50); }, {-65526, 1310730, 4587630}},
        {"empty",
         [&] {
             roots[0] = newRegionObject();
             send(Q_INITIALIZEDATA, roots[0]);
             return roots[0];
         },
         {-65526, 0, 0}},
        // S = 36: the header, rows y 0 (x 0, 40), y 10 (x 10, 40), y 40 (x 0, 10), the end
        // marker and two bytes of zeros to fill the tenth element.
        {"L shape",
         [&] { return lShape(); },
         {int32_t(0xFFFF0024), 0, 0x00280028, 0, 0x00287FFF, 0x000A000A, 0x00287FFF, 0x00280000, 0x000A7FFF,
          0x7FFF0000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roots[1] = c.make();
        roots[2] = send(Q_DATATOCOORDINATES, roots[1]);
        EXPECT_EQ(elementsOf(roots[2]), c.elements);
        EXPECT_EQ(field(roots[1], Q_COORDINATES), roots[2]);
        // S in word 1, n = (S + 5) / 4 elements.
        int32_t size = c.elements[0] & 0xFFFF;
        EXPECT_EQ(int32_t(c.elements.size()), (size + 5) / 4);
    }
}

TEST_F(RegionForm, SwappedFormReadsAsThePlainOneAndIsLeftPlain) {
    const std::vector<int32_t> plain{-65526, 1310730, 4587630};
    const std::vector<int32_t> swapped{720895, 655380, 7209030};
    for (const auto& form : {plain, swapped}) {
        roots[0] = newRegionObject();
        roots[1] = integers(form);
        setField(roots[0], Q_COORDINATES, roots[1]);
        EXPECT_EQ(send(Q_COORDINATESTODATA, roots[0]), roots[1]);
        EXPECT_EQ(send(Q_EQUALRECTANGLE, roots[0], {integer(10), integer(20), integer(100), integer(50)}),
                  gqTrue);
        EXPECT_EQ(elementsOf(field(roots[0], Q_COORDINATES)), plain);
        // COORDINATESTODATA leaves COORDINATES as the form it read.
        EXPECT_EQ(field(roots[0], Q_COORDINATES), roots[1]);
    }
}

TEST_F(RegionForm, ShapesRoundTripToAnEqualRegion) {
    struct Probe {
        int32_t x, y;
        bool inside;
    };
    struct Shape {
        std::string name;
        std::function<Value()> make;
        std::vector<Probe> probes;
    };
    // An 8-by-8 bitmap, all set but a 2-by-2 hole at (3, 3); rows of 2 bytes whose second
    // byte lies beyond the width and must not count.
    std::vector<unsigned char> holed(16, 0xFF);
    holed[6] = holed[8] = 0xE7;
    const Shape shapes[] = {
        {"rectangle",
         [&] { return rectangle(5, 6, 30, 20); },
         {{5, 6, true}, {34, 25, true}, {35, 25, false}, {34, 26, false}, {4, 6, false}}},
        {"L from ADD",
         [&] { return lShape(); },
         {{5, 20, true}, {39, 9, true}, {20, 20, false}, {10, 10, false}}},
        {"oval",
         [&] {
             return send(Q_WITHOVAL, newRegionObject(), {integer(0), integer(0), integer(40), integer(30)});
         },
         {{0, 0, false}, {39, 29, false}, {20, 15, true}, {20, 1, true}, {1, 15, true}}},
        {"polygon",
         [&] {
             roots[5] = newRegionObject();
             roots[6] = integers({0, 40, 0});
             roots[7] = integers({0, 0, 40});
             return send(Q_WITHPOLYGON, roots[5], {integer(3), roots[6], roots[7]});
         },
         {{2, 2, true}, {5, 20, true}, {35, 35, false}, {30, 20, false}}},
        {"bitmap with a hole",
         [&] {
             roots[6] = pointerBlock(holed);
             return send(Q_WITHBITMAP, newRegionObject(), {roots[6], integer(2), integer(8), integer(8)});
         },
         {{0, 0, true}, {7, 7, true}, {3, 3, false}, {4, 4, false}, {5, 4, true}, {8, 0, false}}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        roots[0] = shape.make();
        for (const Probe& probe : shape.probes)
            EXPECT_EQ(send(Q_HIT, roots[0], {integer(probe.x), integer(probe.y)}),
                      probe.inside ? gqTrue : gqFalse)
                << "(" << probe.x << ", " << probe.y << ")";
        roots[1] = send(Q_DATATOCOORDINATES, roots[0]);
        roots[2] = newRegionObject();
        setField(roots[2], Q_COORDINATES, roots[1]);
        send(Q_COORDINATESTODATA, roots[2]);
        EXPECT_EQ(send(Q_EQUAL, roots[0], {roots[2]}), gqTrue);
        EXPECT_NE(field(roots[0], Q_DATA), field(roots[2], Q_DATA)) << "each object owns its own region";
    }
}

TEST_F(RegionForm, MalformedFormsAreRefusedWithoutAChange) {
    struct Case {
        std::string name;
        std::vector<int32_t> elements;
    };
    const Case cases[] = {
        {"empty vector", {}},
        {"no marker in either half", {0x0000000A, 0, 0}},
        {"S below 10", {int32_t(0xFFFF0009), 0, 0}},
        {"S beyond the elements", {int32_t(0xFFFF000C), 0x0014000A, 0x0046006E}},
        {"S negative", {int32_t(0xFFFF8000), 0, 0}},
        {"bounds upside down", {int32_t(0xFFFF000A), 0x0046000A, 0x0014006E}},
        {"row without its markers", {int32_t(0xFFFF000E), 0, 0x000A000A, 0}},
        {"swapped with S below 10", {0x0009FFFF, 0, 0}},
        {"swapped with a bad record", {0x000EFFFF, 0, 0x000A000A, 0}},
    };
    roots[0] = rectangle(1, 2, 3, 4);
    Value data = field(roots[0], Q_DATA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roots[1] = integers(c.elements);
        setField(roots[0], Q_COORDINATES, roots[1]);
        EXPECT_EQ(raised(Q_COORDINATESTODATA, roots[0]), qel::kRuntimeFailure);
        EXPECT_EQ(field(roots[0], Q_DATA), data);
        EXPECT_EQ(elementsOf(roots[1]), c.elements) << "the form is left as it was";
    }
    // COORDINATES that is no vector at all.
    roots[2] = string("not a form");
    for (int index = 0; index < 3; ++index) {
        setField(roots[0], Q_COORDINATES, index == 0 ? gqVoid : index == 1 ? roots[2] : integer(-65526));
        EXPECT_EQ(raised(Q_COORDINATESTODATA, roots[0]), qel::kRuntimeFailure);
        EXPECT_EQ(field(roots[0], Q_DATA), data);
    }
    EXPECT_EQ(send(Q_EQUALRECTANGLE, roots[0], {integer(1), integer(2), integer(3), integer(4)}), gqTrue);
}

// A 256-by-128 bitmap of every fourth column, shifted by one column on each row: each row
// flips 128 positions, so the record exceeds 32767 bytes and S cannot hold it;
// DATATOCOORDINATES raises rgnOverflowErr and keeps the form it had.
TEST_F(RegionForm, ARecordTooLargeForSRaisesOverflow) {
    std::vector<unsigned char> diagonals(32 * 128);
    for (std::size_t row = 0; row < 128; ++row)
        for (std::size_t column = 0; column < 32; ++column)
            diagonals[row * 32 + column] = static_cast<unsigned char>(0x88 >> (row % 4));
    roots[0] = pointerBlock(diagonals);
    roots[1] = send(Q_WITHBITMAP, newRegionObject(), {roots[0], integer(32), integer(256), integer(128)});
    ASSERT_GT(GetRegionFlattenedSize(regionIn(roots[1])), 32767);
    roots[2] = integers({-65526, 0, 0});
    setField(roots[1], Q_COORDINATES, roots[2]);
    EXPECT_EQ(raised(Q_DATATOCOORDINATES, roots[1]), rgnOverflowErr);
    EXPECT_EQ(field(roots[1], Q_COORDINATES), roots[2]);
}

} // namespace
