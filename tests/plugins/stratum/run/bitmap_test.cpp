// ASBITMAP and FILLWITHCOLOR: deferred pictures (still held by an open importer) become
// offscreens, the collection's count of them falls and its file copy goes at 0; BLIT draws
// a deferred picture like its prepared offscreen; the fill recolours and keeps alpha; layer
// numbers and DATA values that name no layer raise.
#include <toolbox/memory.h>

#include "readers/importer_choice.h"
#include "stratum_support.h"

namespace {

using namespace stratum_test;

class Bitmaps : public StratumTest {
  protected:
    // roots[3] := a variant of the pictures, each held by an open PNG importer as a TARN
    // file read without drawing leaves it, with a file copy in ownedData.
    stratum::LayerCollection* deferredVariant(const std::vector<Picture>& pictures) {
        stratum::LayerCollection* collection = variantWith(3, pictures, 1);
        collection->ownedData = std::make_unique<unsigned char[]>(16);
        for (int index = 0; index < collection->count; ++index) {
            stratum::LayerRecord& record = collection->records[index];
            DisposeGWorld(record.image);
            record.image = nullptr;
            pngs.push_back(image_test::EncodePNG(pictures[std::size_t(index)]));
            Handle reference = stratum::NewPointerDataReference(pngs.back().data(), Size(pngs.back().size()));
            Component remembered = nullptr;
            record.importer = stratum::OpenAcceptingImporter(reference, remembered);
            DisposeHandle(reference);
            EXPECT_NE(record.importer, nullptr);
            ++collection->deferredCount;
        }
        return collection;
    }
    std::vector<std::vector<unsigned char>> pngs;
};

// Each ASBITMAP prepares one layer: the count falls by one and the file copy goes with
// the last; a prepared layer prepared again changes nothing.
TEST_F(Bitmaps, AsBitmapPreparesDeferredPicturesOnce) {
    const std::vector<Picture> pictures = {image_test::Pattern(12, 9, true), image_test::Pattern(7, 5),
                                           image_test::Pattern(3, 4, true)};
    stratum::LayerCollection* collection = deferredVariant(pictures);
    for (int32_t layer : {2, 1, 2, 3}) {
        SCOPED_TRACE(layer);
        const SInt32 before = collection->deferredCount;
        const bool wasDeferred = collection->records[layer - 1].importer != nullptr;
        ASSERT_EQ(sendSt(st::Q_ASBITMAP, roots[3], {integer(layer)}), 0);
        const stratum::LayerRecord& record = collection->records[layer - 1];
        EXPECT_EQ(record.importer, nullptr);
        ASSERT_NE(record.image, nullptr);
        EXPECT_TRUE(image_test::SamePixels(pictureOf(record.image), pictures[std::size_t(layer - 1)]));
        EXPECT_EQ(collection->deferredCount, before - (wasDeferred ? 1 : 0));
        EXPECT_EQ(collection->ownedData == nullptr, collection->deferredCount == 0);
    }
}

// A deferred picture drawn straight from its importer equals the same layer drawn from its
// prepared offscreen, in the automatic mode, through a clip region.
TEST_F(Bitmaps, DeferredPicturesBlitLikeTheirOffscreens) {
    const Picture backdrop = image_test::Pattern(64, 64);
    const Picture picture = image_test::Pattern(24, 20, true);
    Picture drawn[2];
    for (int prepared = 0; prepared < 2; ++prepared) {
        SCOPED_TRACE(prepared);
        GWorldPtr stage = worldOf(backdrop);
        makeStage(stage);
        RgnHandle clip = NewRgn();
        SetRectRgn(clip, 0, 0, 20, 64);
        makeElement(clip, -1);
        deferredVariant({picture});
        if (prepared) {
            ASSERT_EQ(sendSt(st::Q_ASBITMAP, roots[3], {integer(1)}), 0);
        }
        for (int32_t opacity : {255, 128})
            ASSERT_EQ(blit(3, Rect{5, 6, 25, 30}, gqVoid, gqVoid, 1, opacity), 0);
        drawn[prepared] = pictureOf(stage);
        EXPECT_FALSE(image_test::SamePixels(drawn[prepared], backdrop));
    }
    EXPECT_TRUE(image_test::SamePixels(drawn[0], drawn[1]));
}

// FILLWITHCOLOR prepares the layer and gives every pixel the colour, alpha kept.
TEST_F(Bitmaps, FillWithColorKeepsAlpha) {
    const Picture picture = image_test::Pattern(10, 6, true);
    struct Case {
        const char* name;
        bool deferred;
        int32_t red, green, blue;
    };
    const Case cases[] = {{"red onto an offscreen", false, 255, 0, 0},
                          {"a mix onto a deferred picture", true, 12, 200, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stratum::LayerCollection* collection =
            c.deferred ? deferredVariant({picture}) : variantWith(3, {picture}, 1);
        ASSERT_EQ(sendSt(st::Q_FILLWITHCOLOR, roots[3],
                         {integer(1), integer(c.red), integer(c.green), integer(c.blue)}),
                  0);
        ASSERT_NE(collection->records[0].image, nullptr);
        Picture expected = picture;
        for (std::uint32_t& pixel : expected.argb)
            pixel = (pixel & 0xFF000000u) |
                    Argb(0, std::uint32_t(c.red), std::uint32_t(c.green), std::uint32_t(c.blue));
        EXPECT_TRUE(image_test::SamePixels(pictureOf(collection->records[0].image), expected));
        EXPECT_EQ(collection->deferredCount, 0);
    }
}

// Layer numbers outside 1 to count, a stale or forged DATA, and NONE in DATA raise
// kRuntimeFailure; a null POINTER in DATA raises for the layer natives too (it holds no
// layer), while DELETE lets it be.
TEST_F(Bitmaps, NumbersAndDataThatNameNoLayerRaise) {
    struct Case {
        const char* name;
        int32_t layer;
        enum { Kept, Stale, Forged, None, Null } data;
    };
    const Case cases[] = {
        {"layer 0", 0, Case::Kept},
        {"layer count + 1", 3, Case::Kept},
        {"layer -1", -1, Case::Kept},
        {"a stale DATA", 1, Case::Stale},
        {"a forged DATA", 1, Case::Forged},
        {"NONE in DATA", 1, Case::None},
        {"a null POINTER in DATA", 1, Case::Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        variantWith(3, {image_test::Pattern(4, 4), image_test::Pattern(5, 5)}, 1);
        const Value data = fieldSt(roots[3], st::Q_DATA);
        switch (c.data) {
        case Case::Kept:
            break;
        case Case::Stale:
            ASSERT_EQ(sendSt(st::Q_DELETE, roots[3], {}), 0);
            setFieldSt(roots[3], st::Q_DATA, data);
            break;
        case Case::Forged:
            setFieldSt(roots[3], st::Q_DATA, qel::makeValue(qel::kTagPointer, data.payload ^ 0x5A5A0000u));
            break;
        case Case::None:
            setFieldSt(roots[3], st::Q_DATA, gqVoid);
            break;
        case Case::Null:
            setFieldSt(roots[3], st::Q_DATA, qel::makeValue(qel::kTagPointer, 0));
            break;
        }
        EXPECT_EQ(sendSt(st::Q_ASBITMAP, roots[3], {integer(c.layer)}), qel::kRuntimeFailure);
        EXPECT_EQ(
            sendSt(st::Q_FILLWITHCOLOR, roots[3], {integer(c.layer), integer(1), integer(2), integer(3)}),
            qel::kRuntimeFailure);
        if (c.data == Case::Null) {
            EXPECT_EQ(sendSt(st::Q_DELETE, roots[3], {}), 0);
        }
    }
    // A second DELETE finds NONE in DATA and raises.
    variantWith(3, {image_test::Pattern(4, 4)}, 1);
    EXPECT_EQ(sendSt(st::Q_DELETE, roots[3], {}), 0);
    EXPECT_EQ(fieldSt(roots[3], st::Q_DATA).tag, qel::kTagNone);
    EXPECT_EQ(sendSt(st::Q_DELETE, roots[3], {}), qel::kRuntimeFailure);
}

} // namespace
