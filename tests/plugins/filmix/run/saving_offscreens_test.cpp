// SAVEOFFSCREEN's formats, files replaced whole or kept, and rectangles cut to the world.

#include <toolbox/components.h>
#include <toolbox/graphics_importers.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "filmix_support.h"
#include "scratch_folder.h"

namespace {

using namespace filmix_test;
namespace fs = std::filesystem;

// What a saved file must be.
enum class Kind { JPEG, PNG, GIF, BMP };

// Tells the formats apart by their leading bytes. JPEG is the answer for whatever matches no other
// signature, an empty file included, so for JPEG the real proof is the decoding and size check
// that follows in the caller.
Kind KindOf(const std::vector<unsigned char>& bytes) {
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P') return Kind::PNG;
    if (bytes.size() >= 6 && std::string(bytes.begin(), bytes.begin() + 6) == "GIF89a") return Kind::GIF;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return Kind::BMP;
    return Kind::JPEG;
}

class OffscreenSaving : public FilmixTest {
  protected:
    // roots[0] := a POINTER to a 30 by 20 world of the device's format holding blocks of colour.
    void makeWorld() {
        // The world starts zeroed and is then filled pixel by pixel from the same Blocks(30, 20)
        // picture the tests compare with, so world and expected picture share coordinates.
        world = newWorld(30, 20, 0);
        const Picture blocks = image_test::Blocks(30, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                pixelOf(world, x, y) = blocks.at(x, y);
        roots[0] = worldPointer(world);
    }
    // SAVEOFFSCREEN(roots[0], path, format, rectangle); answers the code raised.
    int32_t save(const std::string& path, int32_t format, Rect rect = Rect{0, 0, 20, 30}) {
        // Rect lists top, left, bottom, right, while the message takes left, top, width, height.
        // The default {0, 0, 20, 30} is thus sent as 0, 0, 30, 20, the whole world.
        roots[1] = string(path);
        return sendIn(kFilmix, fx::Q_SAVEOFFSCREEN, roots[7],
                      {roots[0], roots[1], integer(format), integer(rect.left), integer(rect.top),
                       integer(rect.right - rect.left), integer(rect.bottom - rect.top)});
    }

    harness::ScratchFolder folder;
    GWorldPtr world = nullptr;
};

TEST_F(OffscreenSaving, FormatsGiveTheirFilesAndLosslessOnesDecodeEqual) {
    makeWorld();
    const Picture blocks = image_test::Blocks(30, 20);
    struct Case {
        int32_t format;
        Kind kind;
    };
    // Numbers on either side of the known range, -1 and 5, are saved as JPEG just like 0 and 1.
    const Case cases[] = {{-1, Kind::JPEG}, {0, Kind::JPEG}, {1, Kind::JPEG}, {2, Kind::PNG},
                          {3, Kind::GIF},   {4, Kind::BMP},  {5, Kind::JPEG}};
    for (const Case& c : cases) {
        const std::string path = folder.pathOf("saved" + std::to_string(c.format));
        ASSERT_EQ(save(path, c.format), 0) << c.format;
        const std::vector<unsigned char> bytes = image_test::ReadFile(path);
        ASSERT_EQ(KindOf(bytes), c.kind) << c.format;
        Picture decoded;
        switch (c.kind) {
        case Kind::PNG:
            decoded = image_test::DecodePNG(bytes);
            break;
        case Kind::GIF:
            decoded = image_test::DecodeGIF(bytes);
            break;
        case Kind::BMP:
            decoded = image_test::DecodeBMP24(bytes);
            break;
        case Kind::JPEG:
            decoded = image_test::DecodeJPEG(bytes);
            break;
        }
        ASSERT_EQ(decoded.width, 30) << c.format;
        ASSERT_EQ(decoded.height, 20) << c.format;
        // JPEG is lossy, so only its size is compared.
        if (c.kind != Kind::JPEG) {
            EXPECT_TRUE(SamePixels(decoded, blocks)) << c.format;
        }
    }
}

TEST_F(OffscreenSaving, RectanglesAreCutToTheWorld) {
    makeWorld();
    const std::string path = folder.pathOf("part.png");
    // Top -5, left 20, bottom 10, right 40 is sent as 20, -5, 20, 15. Cut to the 30 by 20 world, x
    // runs from 20 to 30 and y from 0 to 10, leaving 10 by 10 whose first pixel is the world's
    // (20, 0).
    ASSERT_EQ(save(path, 2, Rect{-5, 20, 10, 40}), 0);
    const Picture part = image_test::DecodePNG(image_test::ReadFile(path));
    ASSERT_EQ(part.width, 10);
    ASSERT_EQ(part.height, 10);
    EXPECT_EQ(part.at(0, 0), image_test::Blocks(30, 20).at(20, 0));
    // Nothing of this rectangle lies in the world, so it is refused rather than cut.
    EXPECT_EQ(save(folder.pathOf("outside.png"), 2, Rect{50, 50, 60, 60}), paramErr);
    EXPECT_FALSE(fs::exists(folder.pathOf("outside.png")));
}

// A file is replaced whole; a save that fails while writing keeps the old file; a missing
// folder is -37 and a null world 12, with nothing written.
TEST_F(OffscreenSaving, FilesAreReplacedWholeOrKept) {
    makeWorld();
    const std::string path = folder.write("picture", "old contents");
    ASSERT_EQ(save(path, 4), 0);
    EXPECT_EQ(KindOf(image_test::ReadFile(path)), Kind::BMP);

    const std::vector<unsigned char> before = image_test::ReadFile(path);
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process can raise the soft limit
    // back afterwards.
    small.rlim_cur = 16; // less than any PNG
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that the save can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The code is kept and checked only after limit and signal are restored, because both act on
    // the whole test process.
    const int32_t code = save(path, 2);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(code, ioErr);
    EXPECT_EQ(image_test::ReadFile(path), before);

    EXPECT_EQ(save(folder.pathOf("missing/picture"), 2), bdNamErr);
    EXPECT_FALSE(fs::exists(folder.pathOf("missing")));
    // This drops the world from roots[0], so the null case has to come after the saves that need
    // it.
    roots[0] = qel::makeValue(qel::kTagPointer, 0);
    EXPECT_EQ(save(folder.pathOf("null.png"), 2), qel::kOutOfMemory);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.pathOf("")))
        names.push_back(entry.path().filename().string());
    // The folder's full listing also shows that the failed saves left no partial or temporary file
    // behind.
    EXPECT_EQ(names, std::vector<std::string>{"picture"});
}

} // namespace
