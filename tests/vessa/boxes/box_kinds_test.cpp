// The box kinds through real sends, probed pixel by pixel on a small stage world made
// current for each test: the filter (blend and exclusive-or, and the OPERAND weights), the
// gradient's bands, the frame's pen and the opaque box's area to redraw.

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host_stub.h"
#include "native_test.h"

namespace {

using harness::Argument;
using harness::immediate;
using harness::rooted;
using harness::Send;
using qel::Value;

constexpr SInt16 kStageWidth = 20, kStageHeight = 12;
constexpr uint32_t kBackground = 0xFFC86428; // (200, 100, 40)

// The element's rectangle on the stage, as the tests place it.
struct Box {
    int32_t x, y, width, height;
    bool contains(int h, int v) const { return h >= x && h < x + width && v >= y && v < y + height; }
};

class BoxKinds : public harness::NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        paintBackground();
    }
    // The whole stage in the background colour; the port's colour black.
    void paintBackground() {
        const Rect bounds{0, 0, kStageHeight, kStageWidth};
        const RGBColor background{200 << 8, 100 << 8, 40 << 8}, black{0, 0, 0};
        RGBForeColor(&background);
        PaintRect(&bounds);
        RGBForeColor(&black);
    }

    uint32_t pixel(int h, int v) const { return GetPortPixel(stage, SInt16(h), SInt16(v)); }
    // True when every stage pixel is expected(h, v); reports the first few that are not.
    ::testing::AssertionResult stageIs(const std::function<uint32_t(int, int)>& expected) const {
        int wrong = 0;
        std::string text;
        for (int v = 0; v < kStageHeight; ++v)
            for (int h = 0; h < kStageWidth; ++h)
                if (pixel(h, v) != expected(h, v) && ++wrong <= 4)
                    text += " (" + std::to_string(h) + "," + std::to_string(v) + ") " + hex(pixel(h, v)) +
                            " not " + hex(expected(h, v));
        if (wrong == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " pixels differ:" << text;
    }
    static std::string hex(uint32_t value) {
        char text[12];
        std::snprintf(text, sizeof text, "%08X", value);
        return text;
    }
    // Only the box's pixels are inside(h, v); the rest is the background.
    ::testing::AssertionResult boxIs(const Box& box, const std::function<uint32_t(int, int)>& inside) const {
        return stageIs([&](int h, int v) { return box.contains(h, v) ? inside(h, v) : kBackground; });
    }

    // A cElement at the box, in roots[0].
    void makeElement(const Box& box) {
        roots[0] = create(Q_CELEMENT);
        setField(roots[0], Q_X, integer(box.x));
        setField(roots[0], Q_Y, integer(box.y));
        setField(roots[0], Q_WIDTH, integer(box.width));
        setField(roots[0], Q_HEIGHT, integer(box.height));
    }
    // A box kind of class id with INTEGER fields, in roots[1].
    void makeBoxKind(uint16_t id, std::initializer_list<std::pair<uint16_t, int32_t>> fields) {
        roots[1] = create(id);
        for (auto [field, value] : fields)
            setField(roots[1], field, integer(value));
    }
    // The box kind in roots[1] draws the element in roots[0] with the area (x, y, w, h).
    int32_t draw(uint16_t message, std::vector<Argument> more = {}) {
        std::vector<Argument> arguments{rooted(0), immediate(integer(0)), immediate(integer(0)),
                                        immediate(integer(kStageWidth)), immediate(integer(kStageHeight))};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return raisedBy(roots[1], {"draw", message, arguments});
    }

    harness::CurrentWorld world{kStageWidth, kStageHeight};
    GWorldPtr stage = world.get();
};

// OPERAND 25 gives the destination the weight 49152 (three quarters), so each channel
// becomes (3 × destination + colour) / 4, rounded as the blend rounds; exclusive-or with
// white inverts whatever the weight; OPERAND 0 and 100 both give the weight 0: the colour.
TEST_F(BoxKinds, FilterMixesOrInvertsUnderTheElement) {
    struct Case {
        std::string name;
        int32_t operand;
        uint16_t message;
        std::vector<int32_t> colour; // for DRAWAUX and DRAWTINT
        bool blend;
        uint32_t inside;
    };
    const Case cases[] = {
        {"DRAWAUX blend 25 black", 25, Q_DRAWAUX, {0, 0, 0}, true, 0xFF964B1E},
        {"DRAWAUX xor 25 white", 25, Q_DRAWAUX, {255, 255, 255}, false, 0xFF379BD7},
        {"DRAWAUX blend 0 red", 0, Q_DRAWAUX, {255, 0, 0}, true, 0xFFFF0000},
        {"DRAWAUX blend 100 red", 100, Q_DRAWAUX, {255, 0, 0}, true, 0xFFFF0000},
        {"DRAW darkens", 25, Q_DRAW, {}, true, 0xFF964B1E},
        {"DRAWDARKEN", 25, Q_DRAWDARKEN, {}, true, 0xFF964B1E},
        {"DRAWLIGHTEN", 25, Q_DRAWLIGHTEN, {}, true, 0xFFD68B5E},
        {"DRAWINVERT", 25, Q_DRAWINVERT, {}, false, 0xFF379BD7},
        {"DRAWTINT blue", 25, Q_DRAWTINT, {0, 0, 255}, true, 0xFF964B5E},
    };
    const Box box{4, 3, 8, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintBackground();
        makeElement(box);
        makeBoxKind(Q_CFILTERLITEBOXKIND, {{Q_OPERAND, c.operand}});
        std::vector<Argument> more;
        for (int32_t component : c.colour)
            more.push_back(immediate(integer(component)));
        if (c.message == Q_DRAWAUX) more.push_back(immediate(c.blend ? gqTrue : gqFalse));
        EXPECT_EQ(draw(c.message, more), 0);
        EXPECT_TRUE(boxIs(box, [&](int, int) { return c.inside; }));
        EXPECT_EQ(CurrentPort(), stage);
    }
}

TEST_F(BoxKinds, FilterPastTheStageEdgeDrawsTheInsidePart) {
    makeElement({16, 9, 8, 6});
    makeBoxKind(Q_CFILTERLITEBOXKIND, {{Q_OPERAND, 100}});
    EXPECT_EQ(draw(Q_DRAWAUX, {immediate(integer(0)), immediate(integer(0)), immediate(integer(255)),
                               immediate(gqTrue)}),
              0);
    EXPECT_TRUE(stageIs([](int h, int v) { return h >= 16 && v >= 9 ? 0xFF0000FFu : kBackground; }));
}

// Bands 2 pixels wide; n = span / 2 steps of (end - start) / n each, n + 1 bands, the last
// one past the element and cut off.
TEST_F(BoxKinds, GradientPaintsBandsFromStartToEnd) {
    // Base (0, 0, 250), TO colour (200, 100, 0).
    auto channel = [](int red, int green, int blue) { return 0xFF000000u | red << 16 | green << 8 | blue; };
    struct Case {
        std::string name;
        int32_t direction;
        Box box;
        std::function<uint32_t(int, int)> inside; // by position inside the box
    };
    const Case cases[] = {
        // Top to bottom from the base colour, n = 5: the bottom rows are the start plus four
        // steps (160, 80, 50), never the TO colour.
        {"10 high",
         0,
         {2, 1, 3, 10},
         [&](int, int v) {
             int k = v / 2;
             return channel(40 * k, 20 * k, 250 - 50 * k);
         }},
        {"1 high", 0, {2, 4, 5, 1}, [&](int, int) { return channel(0, 0, 250); }},
        // Left to right (bit 0) from the TO colour (bit 3), n = 3, steps truncated toward 0:
        // red 51200 - 17066 k, green 25600 - 8533 k, blue 21333 k.
        {"DIRECTION 9",
         9,
         {3, 2, 6, 2},
         [&](int h, int) {
             const uint32_t columns[] = {channel(200, 100, 0), channel(133, 66, 83), channel(66, 33, 166)};
             return columns[h / 2];
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintBackground();
        makeElement(c.box);
        makeBoxKind(Q_CGRADIENTBOXKIND, {{Q_DIRECTION, c.direction},
                                         {Q_RED, 0},
                                         {Q_GREEN, 0},
                                         {Q_BLUE, 250},
                                         {Q_TORED, 200},
                                         {Q_TOGREEN, 100},
                                         {Q_TOBLUE, 0}});
        EXPECT_EQ(draw(Q_DRAW), 0);
        EXPECT_TRUE(boxIs(c.box, [&](int h, int v) { return c.inside(h - c.box.x, v - c.box.y); }));
        EXPECT_EQ(CurrentPort(), stage);
    }
}

// Pen 3 wide and 1 high: vertical sides 3 pixels thick, horizontal sides 1, inside the
// element; the port's pen and colour are as they were afterwards.
TEST_F(BoxKinds, FrameUsesThePenSizeInsideTheElement) {
    const Box box{2, 2, 10, 6};
    makeElement(box);
    makeBoxKind(Q_CFRAMEBOXKIND, {{Q_RED, 0}, {Q_GREEN, 0}, {Q_BLUE, 255}, {Q_WIDTH, 3}, {Q_HEIGHT, 1}});
    PenSize(2, 5);
    const RGBColor green{0, 0x8000, 0};
    RGBForeColor(&green);
    EXPECT_EQ(draw(Q_DRAW), 0);
    EXPECT_TRUE(boxIs(box, [&](int h, int v) {
        bool side = h < 5 || h >= 9, edge = v == 2 || v == 7;
        return side || edge ? 0xFF0000FFu : kBackground;
    }));
    EXPECT_EQ(stage->penSize.h, 2);
    EXPECT_EQ(stage->penSize.v, 5);
    RGBColor colour;
    GetForeColor(&colour);
    EXPECT_EQ(colour.green, 0x8000);
}

// Only the part of the element inside the area to redraw is painted; an area that misses
// the element paints nothing and leaves the port's colour alone.
TEST_F(BoxKinds, OpaquePaintsOnlyTheAreaToRedraw) {
    const Box box{2, 2, 10, 6};
    struct Case {
        std::string name;
        Box area;
        Box painted; // width 0 for nothing
    };
    const Case cases[] = {
        {"part of the element", {6, 0, 20, 4}, {6, 2, 6, 2}},
        {"all of it", {0, 0, kStageWidth, kStageHeight}, box},
        {"missing it", {12, 8, 5, 5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintBackground();
        const RGBColor green{0, 0x8000, 0};
        RGBForeColor(&green);
        makeElement(box);
        makeBoxKind(Q_COPAQUEBOXKIND, {{Q_RED, 255}, {Q_GREEN, 0}, {Q_BLUE, 0}});
        Send s{"DRAW",
               Q_DRAW,
               {rooted(0), immediate(integer(c.area.x)), immediate(integer(c.area.y)),
                immediate(integer(c.area.width)), immediate(integer(c.area.height))}};
        EXPECT_EQ(raisedBy(roots[1], s), 0);
        EXPECT_TRUE(boxIs(c.painted, [](int, int) { return 0xFFFF0000u; }));
        RGBColor colour;
        GetForeColor(&colour);
        EXPECT_EQ(colour.green, 0x8000);
        EXPECT_EQ(colour.red, 0);
    }
}

// Element values of the wrong kind raise kRuntimeFailure before anything is drawn; with no
// port current the box kinds draw nothing and raise nothing.
TEST_F(BoxKinds, BadElementsRaiseAndNoPortDrawsNothing) {
    const uint16_t kinds[] = {Q_CFILTERLITEBOXKIND, Q_CGRADIENTBOXKIND, Q_CFRAMEBOXKIND, Q_COPAQUEBOXKIND};
    auto drawOnce = [&](uint16_t kind) {
        if (kind == Q_CFILTERLITEBOXKIND) {
            makeBoxKind(kind, {{Q_OPERAND, 50}});
            return draw(Q_DRAWAUX, {immediate(integer(0)), immediate(integer(0)), immediate(integer(0)),
                                    immediate(gqTrue)});
        }
        makeBoxKind(kind, {{Q_RED, 1}, {Q_GREEN, 2}, {Q_BLUE, 3}});
        if (kind == Q_CGRADIENTBOXKIND)
            for (uint16_t id : {Q_DIRECTION, Q_TORED, Q_TOGREEN, Q_TOBLUE})
                setField(roots[1], id, integer(0));
        if (kind == Q_CFRAMEBOXKIND)
            for (uint16_t id : {Q_WIDTH, Q_HEIGHT})
                setField(roots[1], id, integer(1));
        return draw(Q_DRAW);
    };
    for (uint16_t kind : kinds) {
        makeElement({2, 2, 4, 4});
        setField(roots[0], Q_WIDTH, gqTrue);
        EXPECT_EQ(drawOnce(kind), qel::kRuntimeFailure);
        roots[0] = gqVoid;
        EXPECT_EQ(drawOnce(kind), qel::kRuntimeFailure);
        EXPECT_EQ(CurrentPort(), stage);
        EXPECT_TRUE(stageIs([](int, int) { return kBackground; }));
    }
    SetGWorld(nullptr, nullptr);
    for (uint16_t kind : kinds) {
        makeElement({2, 2, 4, 4});
        EXPECT_EQ(drawOnce(kind), 0);
        EXPECT_EQ(CurrentPort(), nullptr);
    }
    SetGWorld(stage, nullptr);
    EXPECT_TRUE(stageIs([](int, int) { return kBackground; }));
}

} // namespace
