// BLIT: a layer drawn into a 64 by 64 stage, compared pixel by pixel with a reference the
// test computes from the graphics modes' formulas; the rectangle rules (smaller size,
// offsets), the debug rectangle, and the drawings that must end silently.
#include <toolbox/image_compression.h>

#include <optional>

#include "../../../toolbox/images/mode_reference.h"
#include "stratum_support.h"

namespace {

using namespace stratum_test;

constexpr int kStage = 64;

// The stage's alpha byte is not kept (its worlds have the device's pixel format), so
// pictures are compared on their colour bits.
Picture ColourBits(Picture picture) {
    for (std::uint32_t& pixel : picture.argb)
        pixel &= 0x00FFFFFF;
    return picture;
}

// What drawing the layer's pixels from sourceLeft/sourceTop into destination (same size)
// in mode with colour makes of the stage, where clip (null: anywhere) allows.
Picture Reference(const Picture& stage, const Picture& layer, const Rect& destination, int sourceLeft,
                  int sourceTop, int mode, const RGBColor& colour, const std::optional<Rect>& clip) {
    Picture expected = stage;
    for (int y = destination.top; y < destination.bottom; ++y)
        for (int x = destination.left; x < destination.right; ++x) {
            if (x < 0 || y < 0 || x >= stage.width || y >= stage.height) continue;
            if (clip && (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom)) continue;
            const std::uint32_t source =
                layer.at(sourceLeft + x - destination.left, sourceTop + y - destination.top);
            expected.at(x, y) = image_test::Blend(mode, source, stage.at(x, y), colour, false);
        }
    return expected;
}

class Blit : public StratumTest {
  protected:
    // A stage of the backdrop and an element with mode, colour and clip (null: none).
    GWorldPtr stageWith(const Picture& backdrop, RgnHandle clip, int32_t mode, RGBColor colour = {}) {
        GWorldPtr stage = worldOf(backdrop);
        makeStage(stage);
        makeElement(clip, mode, colour.red >> 8, colour.green >> 8, colour.blue >> 8);
        return stage;
    }
};

// Modes by the element's GETMODE, and the automatic one (-1) by the layer's format and the
// opacity, with and without a clip region.
TEST_F(Blit, ModesMatchTheirFormulas) {
    const Picture backdrop = image_test::Pattern(kStage, kStage);
    const Picture layer = image_test::Pattern(40, 30, true);
    // A colour the layer holds, for the transparent mode's key.
    const std::uint32_t key = layer.at(5, 7);
    const RGBColor keyColour{UInt16((key >> 16 & 0xFF) << 8), UInt16((key >> 8 & 0xFF) << 8),
                             UInt16((key & 0xFF) << 8)};
    struct Case {
        const char* name;
        int32_t mode;     // the element's
        SInt32 format;    // the layer's
        int32_t opacity;  // BLIT's argument
        RGBColor colour;  // the element's
        int expectedMode; // what the reference draws with
        RGBColor weight;  // and with which colour
    };
    const RGBColor element{0xC800, 0x6400, 0x3200};
    const Case cases[] = {
        {"automatic, alpha format", -1, 1, 255, element, 256, element},
        {"automatic, alpha format at half opacity", -1, 1, 128, element, 260, {0x8000, 0x8000, 0x8000}},
        {"automatic, flat format", -1, 2, 255, element, 0, element},
        {"automatic, flat format at half opacity", -1, 2, 128, element, 260, {0x8000, 0x8000, 0x8000}},
        {"blend", 32, 1, 255, element, 32, element},
        {"transparent", 36, 1, 255, keyColour, 36, keyColour},
        {"premultiplied white", 257, 1, 255, element, 257, element},
        {"premultiplied black", 258, 1, 255, element, 258, element},
        {"premultiplied colour", 261, 1, 255, element, 261, element},
        {"colour of an explicit alpha blend", 260, 1, 128, element, 260, element},
    };
    const Rect box{12, 10, 42, 50}; // top, left, bottom, right: the layer's size at (10, 12)
    for (const Case& c : cases)
        for (bool clipped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (clipped ? ", clipped" : ""));
            std::optional<Rect> clipRect;
            RgnHandle clip = nullptr;
            if (clipped) {
                clipRect = Rect{0, 0, kStage, 30};
                clip = NewRgn();
                RectRgn(clip, &*clipRect);
            }
            GWorldPtr stage = stageWith(backdrop, clip, c.mode, c.colour);
            variantWith(3, {layer}, c.format);
            ASSERT_EQ(blit(3, box, gqVoid, gqVoid, 1, c.opacity), 0);
            EXPECT_TRUE(image_test::SamePixels(
                ColourBits(pictureOf(stage)),
                ColourBits(Reference(backdrop, layer, box, 0, 0, c.expectedMode, c.weight, clipRect))));
        }
}

// The smaller of box and layer is copied, unscaled; offsets place the picture's top-left
// on the stage and only what falls in the box is drawn.
TEST_F(Blit, SmallerSizeIsCopiedAndOffsetsPlaceThePicture) {
    const Picture backdrop = image_test::Pattern(kStage, kStage);
    struct Case {
        const char* name;
        Picture layer;
        Rect box;
        Value offsetX, offsetY;
        Rect drawn; // where the layer lands on the stage
        int sourceLeft, sourceTop;
    };
    const Case cases[] = {
        {"100 by 50 into 200 by 20", image_test::Pattern(100, 50), Rect{2, 3, 22, 203}, gqVoid, gqVoid,
         Rect{2, 3, 22, 103}, 0, 0},
        {"box smaller than the layer", image_test::Pattern(30, 30), Rect{5, 5, 15, 25}, gqVoid, gqVoid,
         Rect{5, 5, 15, 25}, 0, 0},
        {"offset places the picture", image_test::Pattern(30, 30), Rect{0, 0, 64, 64}, integer(20),
         integer(10), Rect{10, 20, 40, 50}, 0, 0},
        {"offset cut by the box", image_test::Pattern(30, 30), Rect{15, 25, 64, 64}, integer(20), integer(10),
         Rect{15, 25, 40, 50}, 5, 5},
        {"negative offset cut by the stage", image_test::Pattern(30, 30), Rect{0, 0, 64, 64}, integer(-10),
         integer(-5), Rect{0, 0, 25, 20}, 10, 5},
        {"offsets both 0 count as none", image_test::Pattern(30, 30), Rect{4, 6, 64, 64}, integer(0),
         integer(0), Rect{4, 6, 34, 36}, 0, 0},
        {"an offset that is no INTEGER counts as none", image_test::Pattern(30, 30), Rect{4, 6, 64, 64},
         integer(7), gqVoid, Rect{4, 6, 34, 36}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GWorldPtr stage = stageWith(backdrop, nullptr, 0);
        variantWith(3, {c.layer}, 2);
        ASSERT_EQ(blit(3, c.box, c.offsetX, c.offsetY, 1, 255), 0);
        EXPECT_TRUE(image_test::SamePixels(ColourBits(pictureOf(stage)),
                                           ColourBits(Reference(backdrop, c.layer, c.drawn, c.sourceLeft,
                                                                c.sourceTop, 0, {}, std::nullopt))));
    }
}

// Drawings that end silently: nothing raised, nothing drawn, the current port and the
// stage's colours as they were.
TEST_F(Blit, FailuresDrawNothingAndRaiseNothing) {
    const Picture backdrop = image_test::Pattern(kStage, kStage);
    struct Case {
        const char* name;
        Rect box;
        Value offsetX, offsetY;
        int32_t layer;
        bool staleData;
    };
    const Case cases[] = {
        {"offset (30, 40) wholly outside the box", Rect{0, 0, 20, 20}, integer(30), integer(40), 1, false},
        {"layer 0", Rect{0, 0, 30, 30}, gqVoid, gqVoid, 0, false},
        {"layer count + 1", Rect{0, 0, 30, 30}, gqVoid, gqVoid, 2, false},
        {"a stale DATA", Rect{0, 0, 30, 30}, gqVoid, gqVoid, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GWorldPtr stage = stageWith(backdrop, nullptr, 32, {0x1200, 0x3400, 0x5600});
        variantWith(3, {image_test::Pattern(30, 30)}, 1);
        if (c.staleData) {
            // DELETE releases the id; putting it back makes it stale.
            const Value data = fieldSt(roots[3], st::Q_DATA);
            ASSERT_EQ(sendSt(st::Q_DELETE, roots[3], {}), 0);
            setFieldSt(roots[3], st::Q_DATA, data);
        }
        harness::CurrentWorld current(8, 8);
        RGBColor opBefore, backBefore;
        GetPortOpColor(stage, &opBefore);
        GetPortBackColor(stage, &backBefore);
        ASSERT_EQ(blit(3, c.box, c.offsetX, c.offsetY, c.layer, 255), 0);
        EXPECT_TRUE(image_test::SamePixels(pictureOf(stage), backdrop));
        CGrafPtr port = nullptr;
        GetGWorld(&port, nullptr);
        EXPECT_EQ(port, current.get());
        RGBColor opAfter, backAfter;
        GetPortOpColor(stage, &opAfter);
        GetPortBackColor(stage, &backAfter);
        EXPECT_EQ(opAfter.red, opBefore.red);
        EXPECT_EQ(backAfter.blue, backBefore.blue);
    }
}

// The colours a mode sets on the stage's port are put back, and the caller's port is
// current again after any drawing.
TEST_F(Blit, PortAndColoursAreRestored) {
    for (int32_t mode : {32, 36, 260, 261, -1}) {
        SCOPED_TRACE(mode);
        GWorldPtr stage =
            stageWith(image_test::Pattern(kStage, kStage), nullptr, mode, {0x1200, 0x3400, 0x5600});
        variantWith(3, {image_test::Pattern(20, 20, true)}, 1);
        harness::CurrentWorld current(8, 8);
        RGBColor op{0x0101, 0x0202, 0x0303}, back{0x0404, 0x0505, 0x0606}, fore{0x0707, 0x0808, 0x0909};
        {
            CGrafPtr saved;
            GetGWorld(&saved, nullptr);
            SetGWorld(stage, nullptr);
            OpColor(&op);
            RGBBackColor(&back);
            RGBForeColor(&fore);
            SetGWorld(saved, nullptr);
        }
        ASSERT_EQ(blit(3, Rect{0, 0, 20, 20}, gqVoid, gqVoid, 1, 128), 0);
        CGrafPtr port = nullptr;
        GetGWorld(&port, nullptr);
        EXPECT_EQ(port, current.get());
        RGBColor got;
        GetPortOpColor(stage, &got);
        EXPECT_EQ(got.green, op.green);
        GetPortBackColor(stage, &got);
        EXPECT_EQ(got.green, back.green);
        GetPortForeColor(stage, &got);
        EXPECT_EQ(got.green, fore.green);
    }
}

// DEBUGDRAWREGION paints the box black and draws nothing else; the fore colour stays.
TEST_F(Blit, DebugDrawRegionPaintsTheBoxBlack) {
    const Picture backdrop = image_test::Pattern(kStage, kStage);
    GWorldPtr stage = stageWith(backdrop, nullptr, 0);
    setField(roots[1], Q_DEBUGDRAWREGION, qel::makeBoolean(true));
    variantWith(3, {image_test::Pattern(30, 30)}, 2);
    const RGBColor fore{0x1111, 0x2222, 0x3333};
    {
        CGrafPtr saved;
        GetGWorld(&saved, nullptr);
        SetGWorld(stage, nullptr);
        RGBForeColor(&fore);
        SetGWorld(saved, nullptr);
    }
    ASSERT_EQ(blit(3, Rect{4, 6, 14, 26}, gqVoid, gqVoid, 1, 255), 0);
    Picture expected = backdrop;
    for (int y = 4; y < 14; ++y)
        for (int x = 6; x < 26; ++x)
            expected.at(x, y) = 0xFF000000;
    EXPECT_TRUE(image_test::SamePixels(ColourBits(pictureOf(stage)), ColourBits(expected)));
    RGBColor got;
    GetPortForeColor(stage, &got);
    EXPECT_EQ(got.red, fore.red);
    EXPECT_EQ(got.blue, fore.blue);
}

} // namespace
