// CREATE on TARN files made by the test: both modes (drawn at once: offscreens; deferred:
// open importers counted), and the regions, which arrive as cRegion forms that decode
// back equal through COORDINATESTODATA.
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>

#include "layer_files.h"
#include "stratum_support.h"

namespace {

using namespace stratum_test;

class TarnCreate : public StratumTest {
  protected:
    bool flag(Value layer, uint16_t id) { return fieldSt(layer, id).payload != 0; }
};

// TARN files load in both modes: drawn at once (offscreens, no importer) or deferred
// (importers counted); their regions arrive as cRegion forms that decode back equal.
TEST_F(TarnCreate, BothModesWithTheirRegions) {
    RgnHandle small = NewRgn(), button = NewRgn(), toggle = NewRgn();
    SetRectRgn(small, 1, 2, 5, 6); // flattened: 10 bytes
    SetRectRgn(button, 0, 0, 3, 3);
    OpenRgn();
    const Rect a{0, 0, 4, 4}, b{2, 2, 8, 8};
    FrameRect(&a);
    FrameRect(&b);
    CloseRgn(toggle);
    TarnLayer set;
    set.picture = image_test::Pattern(8, 8);
    set.hasPicture = false;
    set.childCount = 1;
    set.name = "Set";
    set.flags = 0x1 | 0x10000 | 0x80000;
    set.buttonRegion = button;
    set.toggleRegion = toggle;
    TarnLayer member;
    member.picture = image_test::Pattern(6, 5, true);
    member.name = "Member";
    member.region = small;
    const Bytes file = TarnFile(30, 20, {set, member});
    for (bool drawNow : {true, false}) {
        SCOPED_TRACE(drawNow);
        Value answer{};
        ASSERT_EQ(createVariant(3, file, drawNow, &answer), 0);
        ASSERT_EQ(answer.payload, 1u);
        stratum::LayerCollection* collection = collectionOf(3);
        ASSERT_NE(collection, nullptr);
        ASSERT_EQ(collection->count, 2);
        EXPECT_EQ(collection->records[1].image != nullptr, drawNow);
        EXPECT_EQ(collection->records[1].importer != nullptr, !drawNow);
        EXPECT_EQ(collection->deferredCount, drawNow ? 0 : 1);
        ASSERT_EQ(layers(3).size(), 2u);
        EXPECT_EQ(elementsOfArray(fieldSt(roots[3], st::Q_MEMBERSHIP))[1].payload, 1u);
        EXPECT_TRUE(flag(layers(3)[0], st::Q_ADVANCEDBUTTON));
        EXPECT_TRUE(flag(layers(3)[0], st::Q_BUTTON_ROLLOVER));
        EXPECT_FALSE(flag(layers(3)[0], st::Q_BUTTON_PRESSED));

        // The 10-byte region: 3 elements, the first starting with 0xFFFF.
        const std::vector<int32_t> form = elementsOf(fieldSt(layers(3)[1], st::Q_REGION));
        ASSERT_EQ(form.size(), 3u);
        EXPECT_EQ(std::uint32_t(form[0]) >> 16, 0xFFFFu);
        struct Form {
            int layer;
            uint16_t field;
            RgnHandle region;
        };
        for (const Form& f : {Form{1, st::Q_REGION, small}, Form{0, st::Q_BUTTONREGION, button},
                              Form{0, st::Q_TOGGLEREGION, toggle}}) {
            EXPECT_TRUE(regionFieldDecodesTo(std::size_t(f.layer), f.field, f.region)) << f.field;
        }
        EXPECT_EQ(fieldSt(layers(3)[0], st::Q_REGION).tag, qel::kTagNone);
    }
    DisposeRgn(small);
    DisposeRgn(button);
    DisposeRgn(toggle);
}

// Deferred TARN pictures draw like their prepared offscreens: each layer blitted straight
// from its importer, then prepared by ASBITMAP (the count falls to 0 and the file copy
// goes) and blitted again, gives the same stage.
TEST_F(TarnCreate, DeferredPicturesBlitLikeTheirPreparedOffscreens) {
    TarnLayer top, bottom;
    top.picture = image_test::Pattern(20, 12, true);
    top.x = 3;
    top.y = 4;
    top.name = "Top";
    bottom.picture = image_test::Pattern(30, 25);
    bottom.format = 2;
    bottom.name = "Bottom";
    const Bytes file = TarnFile(40, 30, {top, bottom});
    ASSERT_EQ(createVariant(3, file, false), 0);
    stratum::LayerCollection* collection = collectionOf(3);
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(collection->deferredCount, 2);
    ASSERT_NE(collection->ownedData, nullptr);

    const Picture backdrop = image_test::Pattern(64, 64);
    Picture drawn[2];
    for (int prepared = 0; prepared < 2; ++prepared) {
        SCOPED_TRACE(prepared);
        GWorldPtr stage = worldOf(backdrop);
        makeStage(stage);
        RgnHandle clip = NewRgn();
        SetRectRgn(clip, 0, 0, 64, 40);
        makeElement(clip, -1);
        for (int32_t layer : {2, 1}) {
            const stratum::LayerRecord& record = collection->records[layer - 1];
            const Rect box{SInt16(5 + record.y), SInt16(6 + record.x), SInt16(5 + record.y + record.height),
                           SInt16(6 + record.x + record.width)};
            ASSERT_EQ(blit(3, box, gqVoid, gqVoid, layer, 255), 0);
        }
        drawn[prepared] = pictureOf(stage);
        EXPECT_FALSE(image_test::SamePixels(drawn[prepared], backdrop));
        if (prepared) break;
        for (int32_t layer : {1, 2}) {
            ASSERT_EQ(sendSt(st::Q_ASBITMAP, roots[3], {integer(layer)}), 0);
            EXPECT_EQ(collection->deferredCount, 2 - layer);
            EXPECT_EQ(collection->ownedData == nullptr, layer == 2);
        }
    }
    EXPECT_TRUE(image_test::SamePixels(drawn[0], drawn[1]));
}

} // namespace
