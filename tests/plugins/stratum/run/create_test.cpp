// CREATE: Photoshop documents and TARN files made by the test become layer objects in
// display order, with their sets, names, state bits and regions; data neither reader
// takes answers false; data the POINTER and length do not cover raises before a read.
#include <toolbox/regions.h>

#include <algorithm>

#include "layer_files.h"
#include "stratum_support.h"

namespace {

using namespace stratum_test;

class Create : public StratumTest {
  protected:
    // The BOOLEANs CREATE appended the layers of the variant in roots[index] with.
    std::vector<Value> inSet(int index) { return elementsOfArray(fieldSt(roots[index], st::Q_MEMBERSHIP)); }
    bool flag(Value layer, uint16_t id) {
        const Value value = fieldSt(layer, id);
        EXPECT_EQ(value.tag, qel::kTagBoolean);
        return value.payload != 0;
    }
    int32_t number(Value layer, uint16_t id) {
        const Value value = fieldSt(layer, id);
        EXPECT_EQ(value.tag, qel::kTagInteger);
        return qel::integerOf(value);
    }
};

PsdLayer Picture(int left, int top, int width, int height, const std::string& name, bool hidden = false) {
    PsdLayer layer;
    layer.left = left;
    layer.top = top;
    layer.picture = image_test::Pattern(width, height, true);
    layer.name = name;
    layer.hidden = hidden;
    return layer;
}
PsdLayer Boundary(const std::string& name = "</Layer group>") {
    PsdLayer layer;
    layer.boundary = true;
    layer.name = name;
    return layer;
}

// A set of two layers over a lone layer: the set object first (appended with false), its
// two members (true), then the lone layer (false), numbered 1 to 4 from the top.
TEST_F(Create, SetsAndLayersArriveInDisplayOrder) {
    const Bytes file =
        PsdDocument(40, 30,
                    {Picture(1, 2, 10, 8, "Lone"), Boundary(), Picture(3, 4, 6, 5, "Lower member"),
                     Picture(7, 9, 4, 3, "Upper member"), Boundary("Set")});
    Value answer{};
    ASSERT_EQ(createVariant(3, file, false, &answer), 0);
    ASSERT_EQ(answer.tag, qel::kTagBoolean);
    ASSERT_EQ(answer.payload, 1u);
    EXPECT_EQ(number(roots[3], st::Q_FILEWIDTH), 40);
    EXPECT_EQ(number(roots[3], st::Q_FILEHEIGHT), 30);
    struct Expected {
        const char* name;
        bool set, inSet;
        int x, y, width, height;
    };
    const Expected expected[] = {{"Set", true, false, 3, 4, 8, 8},
                                 {"Upper member", false, true, 7, 9, 4, 3},
                                 {"Lower member", false, true, 3, 4, 6, 5},
                                 {"Lone", false, false, 1, 2, 10, 8}};
    std::vector<Value> objects = layers(3), appended = inSet(3);
    ASSERT_EQ(objects.size(), 4u);
    ASSERT_EQ(appended.size(), 4u);
    for (std::size_t index = 0; index < 4; ++index) {
        const Expected& e = expected[index];
        SCOPED_TRACE(e.name);
        objects = layers(3); // sends may move them
        roots[4] = objects[index];
        EXPECT_EQ(textOf(fieldSt(roots[4], st::Q_NAME)), e.name);
        EXPECT_EQ(number(roots[4], st::Q_LAYERINDEX), int32_t(index + 1));
        EXPECT_EQ(inSet(3)[index].payload != 0, e.inSet);
        Value members{};
        const int32_t code =
            runIn(kStratum, [&] { members = qel::fqGetField(machine, roots[4], st::Q_MEMBERS); });
        EXPECT_EQ(code == 0, e.set) << "only set objects have MEMBERS";
        EXPECT_EQ(number(roots[4], st::Q_X), e.x);
        EXPECT_EQ(number(roots[4], st::Q_Y), e.y);
        EXPECT_EQ(number(roots[4], st::Q_WIDTH), e.width);
        EXPECT_EQ(number(roots[4], st::Q_HEIGHT), e.height);
        EXPECT_TRUE(flag(roots[4], st::Q_VISIBLE));
        EXPECT_EQ(number(roots[4], st::Q_OPACITY), 255);
        const Value variant = fieldSt(roots[4], st::Q_VARIANT);
        EXPECT_EQ(variant.tag, roots[3].tag);
        EXPECT_EQ(variant.payload, roots[3].payload);
    }
    roots[4] = layers(3)[0];
    EXPECT_EQ(elementsOfArray(fieldSt(roots[4], st::Q_MEMBERS)).size(), 2u);
}

// Each state bit a name option sets reaches exactly its BOOLEAN.
TEST_F(Create, StateBitsReachTheirBooleans) {
    const uint16_t all[] = {st::Q_EDITINGLOCKED,          st::Q_NOIMAGEDATA,
                            st::Q_NOREGIONDATA,           st::Q_DISABLED,
                            st::Q_ADVANCEDBUTTON,         st::Q_BUTTON_DISABLED,
                            st::Q_BUTTON_ENABLED,         st::Q_BUTTON_ROLLOVER,
                            st::Q_BUTTON_PRESSED,         st::Q_BUTTON_TOGGLE,
                            st::Q_BUTTON_TOGGLE_DISABLED, st::Q_BUTTON_TOGGLE_ENABLED,
                            st::Q_BUTTON_TOGGLE_ROLLOVER, st::Q_BUTTON_TOGGLE_PRESSED};
    struct Case {
        const char* name;
        std::vector<uint16_t> set;
    };
    const Case cases[] = {
        {"Plain", {}},
        {"Over [RO]", {st::Q_ADVANCEDBUTTON, st::Q_BUTTON_ROLLOVER}},
        {"Down [PR]", {st::Q_ADVANCEDBUTTON, st::Q_BUTTON_PRESSED}},
        {"Off [DI]", {st::Q_ADVANCEDBUTTON, st::Q_BUTTON_DISABLED}},
        {"On [EN]", {st::Q_ADVANCEDBUTTON, st::Q_BUTTON_ENABLED}},
        {"T [TD]", {st::Q_ADVANCEDBUTTON, st::Q_BUTTON_TOGGLE, st::Q_BUTTON_TOGGLE_DISABLED}},
        {"T [TE]", {st::Q_ADVANCEDBUTTON, st::Q_BUTTON_TOGGLE, st::Q_BUTTON_TOGGLE_ENABLED}},
        {"T [TR]", {st::Q_ADVANCEDBUTTON, st::Q_BUTTON_TOGGLE, st::Q_BUTTON_TOGGLE_ROLLOVER}},
        {"T [TP]", {st::Q_ADVANCEDBUTTON, st::Q_BUTTON_TOGGLE, st::Q_BUTTON_TOGGLE_PRESSED}},
        {"Locked [LO]", {st::Q_EDITINGLOCKED}},
        {"Hot spot [NI]", {st::Q_NOIMAGEDATA}},
        {"Picture only [NR]", {st::Q_NOREGIONDATA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(createVariant(3, PsdDocument(20, 20, {Picture(0, 0, 5, 5, c.name)}), false), 0);
        ASSERT_EQ(layers(3).size(), 1u);
        roots[4] = layers(3)[0];
        for (uint16_t id : all) {
            const bool expected = std::find(c.set.begin(), c.set.end(), id) != c.set.end();
            EXPECT_EQ(flag(roots[4], id), expected) << "field " << id;
        }
    }
}

// Names arrive as their stored bytes: a 200-byte UTF-8 name whole, the "luni" spelling
// when there is one; a hidden layer reports VISIBLE false.
TEST_F(Create, NamesArriveWhole) {
    std::string long200;
    for (int index = 0; index < 100; ++index)
        long200 += "\xC3\xA9"; // é
    PsdLayer spelled = Picture(0, 0, 3, 3, "Ascii name");
    spelled.luni = "Unicode spelling";
    const Bytes file =
        PsdDocument(20, 20, {spelled, Picture(1, 1, 4, 4, long200), Picture(2, 2, 5, 5, "Hidden", true)});
    ASSERT_EQ(createVariant(3, file, false), 0);
    const std::vector<Value> objects = layers(3);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(bytesOf(fieldSt(layers(3)[0], st::Q_NAME)), "Hidden");
    EXPECT_FALSE(flag(layers(3)[0], st::Q_VISIBLE));
    EXPECT_EQ(bytesOf(fieldSt(layers(3)[1], st::Q_NAME)), long200);
    EXPECT_EQ(bytesOf(fieldSt(layers(3)[2], st::Q_NAME)), "Unicode spelling");
}

// Data neither reader takes answers false and leaves DATA alone; data the POINTER and
// length do not cover raises kRuntimeFailure before anything is read.
TEST_F(Create, RefusedDataAnswersFalseAndUncoveredDataRaises) {
    const Bytes garbage = {'8', 'B', 'P', 'X', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const Bytes& bytes : {garbage, Bytes{}, Bytes(64, 0)}) {
        Value answer{};
        ASSERT_EQ(createVariant(3, bytes, true, &answer), 0);
        EXPECT_EQ(answer.tag, qel::kTagBoolean);
        EXPECT_EQ(answer.payload, 0u);
        EXPECT_EQ(fieldSt(roots[3], st::Q_DATA).tag, qel::kTagNone);
    }
    const Bytes file = PsdDocument(10, 10, {Picture(0, 0, 2, 2, "A")});
    EXPECT_EQ(createVariant(3, file, false, nullptr, int32_t(file.size()) + 1), qel::kRuntimeFailure);
    EXPECT_EQ(createVariant(3, file, false, nullptr, -1), qel::kRuntimeFailure);
    // A POINTER that is no byte buffer, and a null one.
    roots[3] = createSt(st::Q_CIMAGELAYERVARIANT);
    GWorldPtr world = worldOf(image_test::Pattern(2, 2));
    const uint32_t id = keep(vessa::kGraphicsWorldKind, world, [world] { DisposeGWorld(world); });
    for (uint32_t payload : {id, 0u})
        EXPECT_EQ(sendSt(st::Q_CREATE, roots[3],
                         {qel::makeValue(qel::kTagPointer, payload), integer(0), qel::makeBoolean(false)}),
                  qel::kRuntimeFailure);
}

// Regions arrive in cRegion's integer form: a rectangular region (10 flattened bytes) as 3
// elements starting with 0xFFFF, and every form (a layer's, the set's union) decodes back
// through COORDINATESTODATA into the region the collection holds.
TEST_F(Create, RegionFormsDecodeBackEqual) {
    PsdLayer square = Picture(0, 0, 10, 8, "Square");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            square.picture.at(x, y) = (x >= 2 && x < 7 && y >= 1 && y < 5) ? 0xFF336699u : 0x00336699u;
    PsdLayer ring = Picture(4, 3, 9, 9, "Ring");
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool inside = x >= 3 && x < 6 && y >= 3 && y < 6;
            ring.picture.at(x, y) = inside ? 0x00FF0000u : 0xFFFF0000u;
        }
    ASSERT_EQ(createVariant(3, PsdDocument(20, 20, {Boundary(), square, ring, Boundary("Set")}), false), 0);
    stratum::LayerCollection* collection = collectionOf(3);
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(layers(3).size(), 3u);

    const std::vector<int32_t> rectangle = elementsOf(fieldSt(layers(3)[2], st::Q_REGION));
    ASSERT_EQ(rectangle.size(), 3u);
    EXPECT_EQ(std::uint32_t(rectangle[0]) >> 16, 0xFFFFu);
    EXPECT_EQ(rectangle[0] & 0xFFFF, 10);

    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        RgnHandle held = collection->records[index].region;
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(regionFieldDecodesTo(std::size_t(index), st::Q_REGION, held));
    }
}

} // namespace
