// SAVEOFFSCREEN's formats, files replaced whole or kept, rectangles cut to the world, and
// REGISTERCOMPONENT's rows for importers the test registers.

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

// Tells files apart by their opening bytes, testing the length first so that short or empty input
// is never read past its end. Whatever matches no signature counts as JPEG, an empty file or
// "GIF87a" included, so a JPEG answer is only proved by the decoding that follows.
Kind KindOf(const std::vector<unsigned char>& bytes) {
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P') return Kind::PNG;
    if (bytes.size() >= 6 && std::string(bytes.begin(), bytes.begin() + 6) == "GIF89a") return Kind::GIF;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return Kind::BMP;
    return Kind::JPEG;
}

// Each test calls makeWorld first, since save sends whatever roots[0] holds; a test may then put
// another POINTER there, as the null world case does.
class OffscreenSaving : public FilmixTest {
  protected:
    // roots[0] := a POINTER to a 30 by 20 world of the device's format holding blocks of colour.
    void makeWorld() {
        world = newWorld(30, 20, 0);
        const Picture blocks = image_test::Blocks(30, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                pixelOf(world, x, y) = blocks.at(x, y);
        // Registering the world also queues its disposal, so a test must not dispose of it itself.
        roots[0] = worldPointer(world);
    }
    // SAVEOFFSCREEN(roots[0], path, format, rectangle); answers the code raised.
    int32_t save(const std::string& path, int32_t format, Rect rect = Rect{0, 0, 20, 30}) {
        roots[1] = string(path);
        // Turns the edges of the Rect, which is written top, left, bottom, right, into left, top,
        // width and height. Rect{-5, 20, 10, 40} is sent as 20, -5, 20, 15, not yet cut to the
        // world.
        return sendIn(kRunFilmix, run::Q_SAVEOFFSCREEN, roots[7],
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
    // Only 2, 3 and 4 name another format; the numbers tried on either side of them, -1 and 5
    // included, must give JPEG and not an error.
    const Case cases[] = {{-1, Kind::JPEG}, {0, Kind::JPEG}, {1, Kind::JPEG}, {2, Kind::PNG},
                          {3, Kind::GIF},   {4, Kind::BMP},  {5, Kind::JPEG}};
    for (const Case& c : cases) {
        // Each format has a path of its own, so a file left by an earlier case can't pass for this
        // one's.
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
        // JPEG loses detail, so only its size is checked; the other three must give back each
        // pixel.
        if (c.kind != Kind::JPEG) EXPECT_TRUE(SamePixels(decoded, blocks)) << c.format;
    }
}

TEST_F(OffscreenSaving, RectanglesAreCutToTheWorld) {
    makeWorld();
    const std::string path = folder.pathOf("part.png");
    // Left 20 to right 40 is cut at the world's width of 30, and top -5 to bottom 10 starts at 0,
    // which leaves 10 by 10. The first pixel of the part is therefore the world's (20, 0).
    ASSERT_EQ(save(path, 2, Rect{-5, 20, 10, 40}), 0);
    const Picture part = image_test::DecodePNG(image_test::ReadFile(path));
    ASSERT_EQ(part.width, 10);
    ASSERT_EQ(part.height, 10);
    EXPECT_EQ(part.at(0, 0), image_test::Blocks(30, 20).at(20, 0));
    // Nothing of this rectangle lies in the 30 by 20 world, so the save is refused before a file
    // appears.
    EXPECT_EQ(save(folder.pathOf("outside.png"), 2, Rect{50, 50, 60, 60}), paramErr);
    EXPECT_FALSE(fs::exists(folder.pathOf("outside.png")));
}

// A file is replaced whole; a save that fails while writing keeps the old file; a missing
// folder is -37 and a null world 12, with nothing written.
TEST_F(OffscreenSaving, FilesAreReplacedWholeOrKept) {
    makeWorld();
    // The old text has no known signature and KindOf would call it JPEG, so the BMP answer below
    // shows that the contents changed.
    const std::string path = folder.write("picture", "old contents");
    ASSERT_EQ(save(path, 4), 0);
    EXPECT_EQ(KindOf(image_test::ReadFile(path)), Kind::BMP);

    // These are the bytes of the BMP. The next save asks for PNG, so if any of it reached the path
    // the comparison would fail.
    const std::vector<unsigned char> before = image_test::ReadFile(path);
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered; with the hard limit untouched, the process may raise it
    // again without privileges.
    small.rlim_cur = 16; // less than any PNG
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t code = save(path, 2);
    // The limit holds for the whole process, so it is lifted before any check can write output;
    // the code waits in a variable until then.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(code, ioErr);
    EXPECT_EQ(image_test::ReadFile(path), before);

    EXPECT_EQ(save(folder.pathOf("missing/picture"), 2), bdNamErr);
    EXPECT_FALSE(fs::exists(folder.pathOf("missing")));
    // Replacing the root doesn't lose the world made above: its cleanup captured the id and the
    // pointer.
    roots[0] = qel::makeValue(qel::kTagPointer, 0);
    EXPECT_EQ(save(folder.pathOf("null.png"), 2), qel::kOutOfMemory);
    // The whole folder is listed so that a temporary file left by a failed or finished save would
    // show up too.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.pathOf("")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"picture"});
}

// A graphics importer of "FAKE" data, for registration.
class FakeReader final : public toolbox::quicktime::ImageReader {
  public:
    // Differs in case from the "FAKE" subtype of the definition below, so a row built from the
    // codec type instead of the subtype would not match.
    CodecType codecType() const override { return MakeFourCharCode("fake"); }
    bool Recognises(std::span<const unsigned char>) const override { return false; }
    OSErr ReadInfo(std::span<const unsigned char>, toolbox::quicktime::ImageInfo&) const override {
        return codecBadDataErr;
    }
    OSErr Decode(std::span<const unsigned char>, toolbox::quicktime::DecodedImage&) const override {
        return codecBadDataErr;
    }
};

class ComponentRegistration : public FilmixTest {
  protected:
    void SetUp() override {
        FilmixTest::SetUp();
        // REGISTERCOMPONENT is sent to the authoring build's service object, kept here beside the
        // one FilmixTest puts in roots[7].
        roots[6] = loadPlugin(kEditFilmix);
    }
    // The rows REGISTERCOMPONENT sends to a new opener list for the component.
    std::vector<std::vector<Value>> rowsFor(Component component) {
        // The component belongs to the toolbox, so the cleanup releases the handle and disposes of
        // nothing.
        const Value handle = qel::makeValue(qel::kTagHandle, keep(vessa::kComponentKind, component, [] {}));
        roots[0] = create(Q_COPENERLIST);
        // 99 is a marker of the test's own that must come back as the first item of each row.
        EXPECT_EQ(sendIn(kEditFilmix, edit::Q_REGISTERCOMPONENT, roots[6], {roots[0], integer(99), handle}),
                  0);
        std::vector<std::vector<Value>> rows;
        // ROWS that hold no ARRAY read as no rows, so a list that was never sent a row gives an
        // empty answer.
        roots[1] = field(roots[0], Q_ROWS);
        for (Value row : elementsOfArray(roots[1]))
            rows.push_back(elementsOfArray(row));
        return rows;
    }
    // A row as text, strings quoted.
    static std::string TextOf(const std::vector<Value>& row) {
        // Quotes keep an empty string apart from NONE: 99, NONE, NONE and an empty text give 99
        // NONE NONE "" with a space after each item, the last included.
        std::string text;
        for (Value value : row) {
            if (value.tag == qel::kTagNone)
                text += "NONE";
            else if (value.tag == qel::kTagInteger)
                text += std::to_string(qel::integerOf(value));
            else
                text += "\"" + textOf(value) + "\"";
            text += " ";
        }
        return text;
    }
    std::vector<std::string> textsFor(Component component) {
        std::vector<std::string> texts;
        for (const auto& row : rowsFor(component))
            texts.push_back(TextOf(row));
        return texts;
    }
};

TEST_F(ComponentRegistration, SendsTheSubtypeMimeTypesAndEveryExtensionPiece) {
    toolbox::quicktime::ComponentDefinition fake;
    fake.description = {GraphicsImporterComponentType, MakeFourCharCode("FAKE"), MakeFourCharCode("test"),
                        hasMovieImportMIMEList, 0};
    fake.mimeTypes = {"image/x-a"};
    // The empty piece between the two commas counts, so this list must give three rows: "a", ""
    // and "b".
    fake.extensionLists = {"a,,b"};
    fake.imageReader = std::make_shared<FakeReader>();
    const std::string subtype = std::to_string(int32_t(MakeFourCharCode("FAKE")));
    // The order is part of the check: the file type first, then the MIME types, then the
    // extensions.
    EXPECT_EQ(textsFor(toolbox::quicktime::RegisterComponentDefinition(fake)),
              (std::vector<std::string>{"99 NONE " + subtype + " NONE ", "99 \"image/x-a\" NONE NONE ",
                                        "99 NONE NONE \"a\" ", "99 NONE NONE \"\" ", "99 NONE NONE \"b\" "}));

    // A movie importer's list comes through its own call.
    toolbox::quicktime::ComponentDefinition movie;
    movie.description = {MovieImportType, MakeFourCharCode("FAKM"), MakeFourCharCode("test"),
                         hasMovieImportMIMEList, 0};
    movie.mimeTypes = {"video/x-b"};
    movie.extensionLists = {"fkm"};
    const std::string movieType = std::to_string(int32_t(MakeFourCharCode("FAKM")));
    EXPECT_EQ(textsFor(toolbox::quicktime::RegisterComponentDefinition(movie)),
              (std::vector<std::string>{"99 NONE " + movieType + " NONE ", "99 \"video/x-b\" NONE NONE ",
                                        "99 NONE NONE \"fkm\" "}));

    // A component of another type registers its file type alone.
    toolbox::quicktime::ComponentDefinition other = movie;
    // Only the type differs from the movie importer, whose MIME type and extension are still in
    // the definition; their missing rows are thus due to the type alone.
    other.description.componentType = MakeFourCharCode("othr");
    EXPECT_EQ(textsFor(toolbox::quicktime::RegisterComponentDefinition(other)),
              std::vector<std::string>{"99 NONE " + movieType + " NONE "});
}

TEST_F(ComponentRegistration, AComponentThatDoesNotOpenRegistersNothing) {
    toolbox::quicktime::ComponentDefinition gone;
    gone.description = {GraphicsImporterComponentType, MakeFourCharCode("GONE"), 0, hasMovieImportMIMEList,
                        0};
    gone.mimeTypes = {"image/x-gone"};
    Component component = toolbox::quicktime::RegisterComponentDefinition(gone);
    // The Component value is used again after it is unregistered; rowsFor also expects code 0, so
    // the failed opening must pass without an error.
    ASSERT_EQ(UnregisterComponent(component), noErr);
    EXPECT_TRUE(rowsFor(component).empty());
    // The toolbox's own PNG importer.
    ComponentDescription png{GraphicsImporterComponentType, kQTFileTypePNG, 0, 0, 0};
    // A null start searches from the first component, and the zero fields of the description match
    // any value.
    const std::vector<std::string> texts = textsFor(FindNextComponent(nullptr, &png));
    // Stops the test before texts[1] and texts[3] are read from a shorter list.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "99 \"image/png\" NONE NONE ");
    EXPECT_EQ(texts[3], "99 NONE NONE \"png\" ");
}

} // namespace
