// The importer variant: CREATE (the default mode by depth, which importer is tried first, a
// copy of the caller's bytes, data no importer reads), BLIT in a 64 by 64 stage offscreen
// (stretched, offset and cropped, clipped, each mode) against a reference made from the
// test's own decoding, TRANSFORM, and failures that return with the error code 0.

#include <toolbox/graphics_importers.h>

#include "filmix_support.h"
#include "image_fixtures_filmix.h"

namespace {

using namespace filmix_test;

constexpr std::uint32_t kBackdrop = 0xFF2850A0;
constexpr int kStage = 64;

class ImageVariant : public FilmixTest {
  protected:
    // A stage offscreen of the device's format in roots[0] (returned).
    GWorldPtr makeStageWorld() {
        GWorldPtr world = newWorld(kStage, kStage, kBackdrop);
        makeStage(world);
        return world;
    }
    // BLIT(element roots[1], box, offset or NONE) of the variant in roots[3]; the code raised
    // and the machine's error code after a normal return.
    std::pair<int32_t, int32_t> blit(const Placement& placement, uint16_t message = fx::Q_BLIT) {
        const Rect& box = placement.box;
        const Value offsetX = placement.offset ? integer(placement.offset->first) : gqVoid;
        const Value offsetY = placement.offset ? integer(placement.offset->second) : gqVoid;
        int32_t error = -1;
        const int32_t code = runIn(kFilmix, [&] {
            qel::fqSend(machine, message, roots[3],
                        {roots[1], integer(box.left), integer(box.top), integer(box.right - box.left),
                         integer(box.bottom - box.top), offsetX, offsetY});
            error = machine->error;
        });
        return {code, error};
    }
};

TEST_F(ImageVariant, CreateTakesTheSizeAndTheDefaultModeByDepth) {
    for (const PictureFile& file : PictureFiles()) {
        ASSERT_EQ(importerVariant(3, file.bytes), 0) << file.name;
        EXPECT_EQ(fieldFx(roots[3], fx::Q_WIDTH), integer(kPictureWidth)) << file.name;
        EXPECT_EQ(fieldFx(roots[3], fx::Q_HEIGHT), integer(kPictureHeight)) << file.name;
        EXPECT_EQ(fieldFx(roots[3], fx::Q_SIZE), integer(int32_t(file.bytes.size()))) << file.name;
        EXPECT_EQ(fieldFx(roots[3], fx::Q_DEFAULTMODE), integer(file.defaultMode)) << file.name;
        EXPECT_EQ(fieldFx(roots[3], fx::Q_DATA).tag, qel::kTagHandle);
    }
}

// The importer that read the last picture is tried first; when it refuses, the search
// walks every importer from the first. Counted by the instances opened of each.
TEST_F(ImageVariant, TheLastGoodImporterIsTriedFirst) {
    auto importer = [](OSType subtype) {
        ComponentDescription looking{GraphicsImporterComponentType, subtype, 0, 0, 0};
        return FindNextComponent(nullptr, &looking);
    };
    const Component png = importer(kQTFileTypePNG), jpeg = importer(kQTFileTypeJPEG),
                    gif = importer(kQTFileTypeGIF), bmp = importer(kQTFileTypeBMP);
    auto openings = [&] {
        using toolbox::quicktime::ComponentOpenings;
        return std::vector<SInt32>{ComponentOpenings(png), ComponentOpenings(jpeg), ComponentOpenings(gif),
                                   ComponentOpenings(bmp)};
    };
    const std::vector<PictureFile> files = PictureFiles();
    ASSERT_EQ(importerVariant(3, files[0].bytes), 0); // a PNG: PNG is remembered
    struct Step {
        const PictureFile& file;
        std::vector<SInt32> opened; // PNG, JPEG, GIF, BMP
    };
    const Step steps[] = {
        {files[1], {2, 1, 0, 0}}, // JPEG: the remembered PNG refuses, the walk finds JPEG
        {files[1], {0, 1, 0, 0}}, // JPEG again: the remembered JPEG takes it
        {files[2], {1, 2, 1, 0}}, // GIF: JPEG refuses; the walk tries PNG, JPEG, GIF
    };
    for (const Step& step : steps) {
        const std::vector<SInt32> before = openings();
        ASSERT_EQ(importerVariant(3, step.file.bytes), 0) << step.file.name;
        const std::vector<SInt32> after = openings();
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(after[k] - before[k], step.opened[k]) << step.file.name << " importer " << k;
    }
}

TEST_F(ImageVariant, DataNoImporterReadsIsRefused) {
    EXPECT_EQ(importerVariant(3, std::vector<unsigned char>(200, 0x5A)), -2018);
    EXPECT_EQ(fieldFx(roots[3], fx::Q_DATA), gqVoid);
    EXPECT_EQ(importerVariant(3, {}), -2018);
    // A size beyond the buffer, and bytes that are no buffer, are refused before anything
    // is read.
    roots[3] = createIn(kFilmix, fx::Q_CQTIMAGEVARIANT);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATE, roots[3], {bufferPointer({1, 2, 3}), integer(4)}),
              qel::kRuntimeFailure);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATE, roots[3], {pointerBlock({1, 2, 3}), integer(3)}),
              qel::kRuntimeFailure);
}

// Every file, every placement, every mode of the table: the stage's pixels equal the
// reference drawn from the test's own decoding.
TEST_F(ImageVariant, BlitMatchesTheReference) {
    const RGBColor white{0xFF00, 0xFF00, 0xFF00}, tint{0x8000, 0x4000, 0xC000};
    struct Case {
        std::string name;
        Placement placement;
        int32_t mode; // -1: the variant's default
        int32_t red, green, blue;
    };
    const Rect everywhere{0, 0, kStage, kStage};
    const Case cases[] = {
        {"stretched twice", {Rect{6, 5, 30, 37}, std::nullopt, everywhere}, 0, 0, 0, 0},
        {"offset and cropped", {Rect{10, 10, 17, 19}, std::make_pair(-3, -2), everywhere}, 0, 0, 0, 0},
        {"offset inside the box", {Rect{40, 30, 60, 60}, std::make_pair(2, 3), everywhere}, 0, 0, 0, 0},
        {"clipped", {Rect{6, 5, 30, 37}, std::nullopt, Rect{12, 8, 20, 60}}, 0, 0, 0, 0},
        {"default mode", {Rect{6, 5, 30, 37}, std::nullopt, everywhere}, -1, 0, 0, 0},
        {"transparent white", {Rect{6, 5, 30, 37}, std::nullopt, everywhere}, 36, 255, 255, 255},
        {"blend", {Rect{6, 5, 30, 37}, std::nullopt, everywhere}, 32, 128, 64, 192},
        {"straight alpha", {Rect{6, 5, 30, 37}, std::nullopt, everywhere}, 256, 0, 0, 0},
    };
    for (const PictureFile& file : PictureFiles())
        for (const Case& c : cases) {
            SCOPED_TRACE(file.name + ", " + c.name);
            GWorldPtr stage = makeStageWorld();
            makeElement(c.placement.clip, c.mode, c.red, c.green, c.blue);
            ASSERT_EQ(importerVariant(3, file.bytes), 0);
            const Picture before = pictureOf(stage);
            const auto [code, error] = blit(c.placement);
            ASSERT_EQ(code, 0);
            EXPECT_EQ(error, 0);
            const int mode = c.mode == -1 ? file.defaultMode : c.mode;
            const RGBColor colour = c.mode == 36 ? white : c.mode == 32 ? tint : RGBColor{0, 0, 0};
            EXPECT_TRUE(
                SamePixels(pictureOf(stage), ExpectedBlit(file.picture, before, c.placement, mode, colour)));
        }
}

// CREATE copies the caller's bytes: the block may change (or go) at once afterwards.
TEST_F(ImageVariant, TheCallersBytesAreNotReadAfterCreate) {
    const PictureFile file = PictureFiles()[2];
    GWorldPtr stage = makeStageWorld();
    makeElement(Rect{0, 0, kStage, kStage}, 0);
    roots[3] = createIn(kFilmix, fx::Q_CQTIMAGEVARIANT);
    const Value block = bufferPointer(file.bytes);
    ASSERT_EQ(sendIn(kFilmix, fx::Q_CREATE, roots[3], {block, integer(int32_t(file.bytes.size()))}), 0);
    unsigned char* bytes = nullptr;
    ASSERT_EQ(
        run([&] { bytes = static_cast<unsigned char*>(fqLookupBuffer(machine, block.payload, nullptr)); }),
        0);
    std::fill(bytes, bytes + file.bytes.size(), 0);
    const Placement placement{Rect{6, 5, 30, 37}, std::nullopt, Rect{0, 0, kStage, kStage}};
    const Picture before = pictureOf(stage);
    ASSERT_EQ(blit(placement).first, 0);
    EXPECT_TRUE(SamePixels(pictureOf(stage), ExpectedBlit(file.picture, before, placement, 0, {})));
    EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETE, roots[3], {}), 0);
    EXPECT_EQ(fieldFx(roots[3], fx::Q_DATA), gqVoid);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETE, roots[3], {}), qel::kRuntimeFailure);
}

// BLIT and TRANSFORM never raise: a stage without an offscreen, an element without a clip
// region, a forged matrix: each returns with the error code 0, having drawn nothing, and
// the world current before is current again.
TEST_F(ImageVariant, FailuresReturnWithTheErrorCodeZero) {
    ASSERT_EQ(importerVariant(3, PictureFiles()[0].bytes), 0);
    harness::CurrentWorld current(4, 4);
    const Placement placement{Rect{0, 0, 24, 32}, std::nullopt, Rect{0, 0, kStage, kStage}};
    roots[0] = create(Q_CRUNTIME); // no QTOFFSCREEN
    makeElement(Rect{0, 0, kStage, kStage}, 0);
    EXPECT_EQ(blit(placement), std::make_pair(0, 0));
    EXPECT_EQ(CurrentPort(), current.get());

    GWorldPtr stage = makeStageWorld();
    makeElement(Rect{0, 0, kStage, kStage}, 0);
    setField(roots[1], Q_CLIPREGION, gqVoid);
    EXPECT_EQ(blit(placement), std::make_pair(0, 0));
    EXPECT_EQ(pixelOf(stage, 5, 5), kBackdrop);

    makeElement(Rect{0, 0, kStage, kStage}, 0);
    int32_t error = -1;
    EXPECT_EQ(runIn(kFilmix,
                    [&] {
                        qel::fqSend(machine, fx::Q_TRANSFORM, roots[3], {roots[1], pointerBlock({0})});
                        error = machine->error;
                    }),
              0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(pixelOf(stage, 5, 5), kBackdrop);
    EXPECT_EQ(CurrentPort(), current.get());
}

// TRANSFORM draws through a kind's matrix, clipped by the offscreen's own clip only.
TEST_F(ImageVariant, TransformDrawsThroughAMirrorMatrix) {
    const PictureFile file = PictureFiles()[3];
    GWorldPtr stage = makeStageWorld();
    makeElement(Rect{0, 0, 1, 1}, 0); // the element's clip plays no part
    ASSERT_EQ(importerVariant(3, file.bytes), 0);
    roots[4] = createIn(kFilmix, fx::Q_CQTMIRRORIMAGEKIND);
    const Value matrix =
        sendFx(fx::Q_CREATEMATRIX, roots[4],
               {gqTrue, gqFalse, integer(10), integer(20), integer(kPictureWidth), integer(kPictureHeight)});
    const Picture before = pictureOf(stage);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_TRANSFORM, roots[3], {roots[1], matrix}), 0);
    sendFx(fx::Q_DELETEMATRIX, roots[4], {matrix});
    Picture expected = before;
    for (int v = 0; v < kPictureHeight; ++v)
        for (int u = 0; u < kPictureWidth; ++u)
            expected.at(10 + kPictureWidth - 1 - u, 20 + v) = file.picture.at(u, v);
    EXPECT_TRUE(SamePixels(pictureOf(stage), expected));
}

} // namespace
