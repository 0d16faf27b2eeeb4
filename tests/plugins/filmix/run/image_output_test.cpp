// Saving both variants to files, printing a bitmap into the current port, and the mirror and
// rotate kinds' matrices.

#include <toolbox/matrices.h>

#include <filesystem>

#include "filmix_support.h"
#include "image_fixtures_filmix.h"
#include "scratch_folder.h"

namespace {

using namespace filmix_test;
namespace fs = std::filesystem;

class ImageOutput : public FilmixTest {
  protected:
    // SAVE(NONE, path, format) to the variant in roots[index]; answers the code raised.
    int32_t save(int index, const std::string& path, int32_t format) {
        roots[5] = string(path);
        return sendIn(kFilmix, fx::Q_SAVE, roots[index], {gqVoid, roots[5], integer(format)});
    }
    harness::ScratchFolder folder;
};

// Each variant saves in every format; lossless files decode to the picture (the importer
// variant writes a PNG's alpha, the bitmapped variant of an alpha mode too).
TEST_F(ImageOutput, BothVariantsSaveAndReadBack) {
    const PictureFile png = PictureFiles()[0];
    ASSERT_EQ(importerVariant(3, png.bytes), 0);
    ASSERT_EQ(bitmappedVariant(4, 3, 256), 0);
    struct Case {
        int32_t format;
        std::string signature; // the file's first bytes
        Picture (*decode)(const std::vector<unsigned char>&);
        bool keepsAlpha;
    };
    const Case cases[] = {{2, "\x89PNG", image_test::DecodePNG, true},
                          {3, "GIF8", image_test::DecodeGIF, false},
                          {4, "BM", image_test::DecodeBMP24, false},
                          {7, "\xFF\xD8\xFF", image_test::DecodeJPEG, false}};
    for (int variant : {3, 4})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(variant) + " format " + std::to_string(c.format));
            const std::string path = folder.pathOf("saved");
            folder.write("saved", "what was there");
            ASSERT_EQ(save(variant, path, c.format), 0);
            const std::vector<unsigned char> bytes = image_test::ReadFile(path);
            ASSERT_GE(bytes.size(), c.signature.size());
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(c.signature.size())), c.signature);
            const Picture back = c.decode(bytes);
            ASSERT_EQ(back.width, kPictureWidth);
            if (c.keepsAlpha) {
                EXPECT_TRUE(SamePixels(back, png.picture));
            }
        }
    // GIF keeps the transparent pixels as its transparent colour, the others' colours.
    ASSERT_EQ(save(3, folder.pathOf("clear.gif"), 3), 0);
    const Picture gif = image_test::DecodeGIF(image_test::ReadFile(folder.pathOf("clear.gif")));
    EXPECT_EQ(gif.at(kPictureWidth - 1, 0), 0u);
    EXPECT_EQ(gif.at(0, 0), png.picture.at(0, 0));
}

TEST_F(ImageOutput, SavesThatCannotWriteRaiseAndWriteNothing) {
    ASSERT_EQ(importerVariant(3, PictureFiles()[2].bytes), 0);
    ASSERT_EQ(bitmappedVariant(4, 3, 0), 0);
    for (int variant : {3, 4})
        EXPECT_EQ(save(variant, folder.pathOf("missing/saved"), 2), bdNamErr);
    EXPECT_FALSE(fs::exists(folder.pathOf("missing")));
    // A bitmapped variant without a bitmap: a null POINTER is 12, anything else no POINTER.
    setFieldFx(roots[4], fx::Q_DATA, qel::makeValue(qel::kTagPointer, 0));
    EXPECT_EQ(save(4, folder.pathOf("saved"), 2), qel::kOutOfMemory);
    setFieldFx(roots[4], fx::Q_DATA, gqVoid);
    EXPECT_EQ(save(4, folder.pathOf("saved"), 2), qel::kRuntimeFailure);
    EXPECT_FALSE(fs::exists(folder.pathOf("saved")));
}

// PRINT doubles a 100 by 50 bitmap into a 200 by 100 box of the current port, within the
// element's clip region; PRINTPLUS prints all of it.
TEST_F(ImageOutput, PrintScalesIntoTheBoxWithinTheClip) {
    image_test::Picture picture = image_test::Blocks(100, 50);
    ASSERT_EQ(importerVariant(3, image_test::EncodeGIF(picture)), 0);
    ASSERT_EQ(bitmappedVariant(4, 3, 0), 0);
    const Rect clip{0, 0, 140, 60}; // the left part of the box only
    roots[0] = create(Q_CRUNTIME);
    makeElement(clip, 0);
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PRINTPLUS" : "PRINT");
        harness::CurrentWorld page(240, 140);
        const Picture before = pictureOf(page.get());
        const Value receiver = plus ? gqVoid : roots[1];
        EXPECT_EQ(sendIn(kFilmix, plus ? fx::Q_PRINTPLUS : fx::Q_PRINT, roots[4],
                         {receiver, integer(20), integer(30), integer(200), integer(100)}),
                  0);
        EXPECT_EQ(CurrentPort(), page.get());
        Picture expected = before;
        for (int y = 30; y < 130; ++y)
            for (int x = 20; x < 220; ++x)
                if (plus || x < clip.right) expected.at(x, y) = picture.at((x - 20) / 2, (y - 30) / 2);
        EXPECT_TRUE(SamePixels(pictureOf(page.get()), expected));
    }
}

// The kinds' matrices (a matrix POINTER is the kind's block): where they take known points.
TEST_F(ImageOutput, MirrorAndRotateMatrices) {
    auto mapped = [&](Value matrix, SInt16 h, SInt16 v) {
        MatrixRecord record{};
        EXPECT_EQ(run([&] {
                      record = *static_cast<MatrixRecord*>(
                          fqLookupHandle(machine, matrix.payload, vessa::kMatrixKind));
                  }),
                  0);
        Point point{v, h};
        TransformPoints(&record, &point, 1);
        return std::make_pair(point.h, point.v);
    };
    roots[3] = createIn(kFilmix, fx::Q_CQTMIRRORIMAGEKIND);
    struct MirrorCase {
        bool horizontal, vertical;
        std::pair<SInt16, SInt16> from, to;
    };
    const MirrorCase mirrors[] = {
        {false, false, {0, 0}, {10, 20}}, {false, false, {7, 3}, {17, 23}}, // a pure move
        {true, false, {0, 0}, {110, 20}}, {true, false, {100, 0}, {10, 20}},
        {false, true, {0, 0}, {10, 70}},  {true, true, {100, 50}, {10, 20}},
    };
    for (const MirrorCase& c : mirrors) {
        const Value matrix = sendFx(fx::Q_CREATEMATRIX, roots[3],
                                    {c.horizontal ? gqTrue : gqFalse, c.vertical ? gqTrue : gqFalse,
                                     integer(10), integer(20), integer(100), integer(50)});
        EXPECT_EQ(mapped(matrix, c.from.first, c.from.second), c.to) << c.horizontal << c.vertical;
        sendFx(fx::Q_DELETEMATRIX, roots[3], {matrix});
        EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETEMATRIX, roots[3], {matrix}), qel::kRuntimeFailure);
    }
    EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETEMATRIX, roots[3], {gqVoid}), 0);

    roots[4] = createIn(kFilmix, fx::Q_CQTROTATEIMAGEKIND);
    struct SideCase {
        int32_t width, height, side;
    };
    for (const SideCase& c : {SideCase{30, 40, 50}, SideCase{3, 3, 4}, SideCase{0, 0, 0}})
        for (uint16_t message : {fx::Q_ADJUSTWIDTH, fx::Q_ADJUSTHEIGHT}) {
            setFieldFx(roots[4], fx::Q_HYPOTHENUSE, gqVoid);
            EXPECT_EQ(sendFx(message, roots[4], {gqVoid, integer(c.width), integer(c.height)}),
                      integer(c.side));
            EXPECT_EQ(fieldFx(roots[4], fx::Q_HYPOTHENUSE), integer(c.side));
        }
    sendFx(fx::Q_ADJUSTWIDTH, roots[4], {gqVoid, integer(30), integer(40)});
    const Value still =
        sendFx(fx::Q_CREATEMATRIX, roots[4], {integer(0), integer(7), integer(9), integer(30), integer(40)});
    EXPECT_EQ(mapped(still, 0, 0), std::make_pair(SInt16(7 + 10), SInt16(9 + 5)));
    EXPECT_EQ(mapped(still, 30, 40), std::make_pair(SInt16(37 + 10), SInt16(49 + 5)));
    sendFx(fx::Q_DELETEMATRIX, roots[4], {still});
    // A half turn takes the picture's corner to the opposite corner of the same place.
    const Value turned = sendFx(fx::Q_CREATEMATRIX, roots[4],
                                {integer(180), integer(7), integer(9), integer(30), integer(40)});
    EXPECT_EQ(mapped(turned, 0, 0), std::make_pair(SInt16(47), SInt16(54)));
    sendFx(fx::Q_DELETEMATRIX, roots[4], {turned});
    EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATEMATRIX, roots[4],
                     {gqTrue, integer(0), integer(0), integer(1), integer(1)}),
              qel::kRuntimeFailure);
}

} // namespace
