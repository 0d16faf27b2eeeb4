// Graphics importers and the component registry: the documented order and flags, MIME type
// lists, components tests register and unregister, each importer validating only its own
// format, drawing with a matrix, a clip and a mode against a reference made here from known
// pixels, and exporting files the test's own decoders read back.
#include "../images/image_fixtures.h"

#include <toolbox/graphics_importers.h>
#include <toolbox/movies.h>
#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using image_test::Argb;
using image_test::Picture;

// The 'ptr ' data reference of bytes.
Handle PointerReference(const std::vector<unsigned char>& bytes) {
    // The record holds only an address and a length, so the reference points at the vector's own
    // memory and the vector has to live for as long as the reference is used.
    PointerDataRefRecord record{const_cast<unsigned char*>(bytes.data()), Size(bytes.size())};
    Handle reference = nullptr;
    // Copies the record, not the bytes it points at, into a new handle that the caller disposes.
    PtrToHand(&record, &reference, sizeof record);
    return reference;
}

// An open importer of the component of that subtype, pointed at bytes.
struct Importer {
    ComponentInstance instance = nullptr;
    Importer(OSType subtype, const std::vector<unsigned char>& bytes) {
        // The zeros for manufacturer, flags and mask leave those open, so the first component
        // registered with the subtype is taken.
        ComponentDescription looking{GraphicsImporterComponentType, subtype, 0, 0, 0};
        instance = OpenComponent(FindNextComponent(nullptr, &looking));
        EXPECT_NE(instance, nullptr);
        Handle reference = PointerReference(bytes);
        EXPECT_EQ(GraphicsImportSetDataReference(instance, reference, PointerDataHandlerSubType), noErr);
        // The importer keeps working after the reference and the caller's bytes are gone, which
        // KeepTheirOwnCopyAndReportDamage checks. That is what allows a temporary vector to be
        // passed to this constructor.
        DisposeHandle(reference);
    }
    ~Importer() { CloseComponent(instance); }
    // A copy would close the same instance a second time.
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;
    // Data of another format is not an error: the call still returns noErr and only the answer is
    // false, so the two are checked apart.
    bool valid() const {
        Boolean answer = false;
        EXPECT_EQ(GraphicsImportValidate(instance, &answer), noErr);
        return answer;
    }
};

// The texts of the atoms of a type in a MIME type list.
std::vector<std::string> TextsOf(QTAtomContainer list, QTAtomType type) {
    std::vector<std::string> texts;
    // Child indexes start at 1, so the loop runs up to and including the count. A type with no
    // atoms gives an empty vector.
    for (SInt16 index = 1; index <= QTCountChildrenOfType(list, kParentAtomIsContainer, type); ++index) {
        SInt32 size = 0;
        Ptr data = nullptr;
        QTGetAtomDataPtr(list, QTFindChildByIndex(list, kParentAtomIsContainer, type, index, nullptr), &size,
                         &data);
        // The text in an atom has no closing zero, so its size marks the end.
        texts.emplace_back(data, data + size);
    }
    return texts;
}

TEST(GraphicsImporterRegistry, FiveImportersInOrderWithTheirMIMELists) {
    // The same bit in flags and mask means that only components with that flag set match; other
    // flags do not matter to the search.
    ComponentDescription looking{GraphicsImporterComponentType, 0, 0, hasMovieImportMIMEList,
                                 hasMovieImportMIMEList};
    struct Expected {
        OSType subtype;
        std::vector<std::string> mime, extensions;
    };
    // Each MIME type is an atom of its own, while the extensions of a format share a single atom
    // with commas between them.
    const Expected expected[] = {
        {kQTFileTypePNG, {"image/png", "image/x-png"}, {"png"}},
        {kQTFileTypeJPEG, {"image/jpeg", "image/jpg", "image/pjpeg"}, {"jpg,jpeg,jpe"}},
        {kQTFileTypeGIF, {"image/gif"}, {"gif"}},
        {kQTFileTypeBMP, {"image/bmp", "image/x-bmp"}, {"bmp,dib"}},
        {kQTFileTypePhotoshop, {"image/vnd.adobe.photoshop", "image/x-photoshop"}, {"psd"}},
    };
    Component component = nullptr;
    for (const Expected& e : expected) {
        // Each search goes on from the component found before, so the loop checks the order as
        // well as the contents. The search after the loop, from the fifth one, must find nothing
        // more.
        component = FindNextComponent(component, &looking);
        ASSERT_NE(component, nullptr);
        ComponentDescription info;
        ASSERT_EQ(GetComponentInfo(component, &info), noErr);
        EXPECT_EQ(info.componentSubType, e.subtype);
        EXPECT_EQ(info.componentManufacturer, kToolboxManufacturer);
        EXPECT_EQ(info.componentFlags, hasMovieImportMIMEList);
        ComponentInstance instance = OpenComponent(component);
        QTAtomContainer list = nullptr;
        ASSERT_EQ(GraphicsImportGetMIMETypeList(instance, &list), noErr);
        EXPECT_EQ(TextsOf(list, kMimeInfoMimeTypeTag), e.mime);
        EXPECT_EQ(TextsOf(list, kMimeInfoFileExtensionTag), e.extensions);
        // It is no movie importer.
        QTAtomContainer none = nullptr;
        EXPECT_EQ(MovieImportGetMIMETypeList(instance, &none), badComponentSelector);
        QTDisposeAtomContainer(list);
        CloseComponent(instance);
    }
    EXPECT_EQ(FindNextComponent(component, &looking), nullptr);
}

// A reader of "FAKE" data: a 2 by 1 image, red then transparent.
class FakeReader final : public toolbox::quicktime::ImageReader {
  public:
    CodecType codecType() const override { return MakeFourCharCode("fake"); }
    bool Recognises(std::span<const unsigned char> bytes) const override {
        // The length is tested first, so that data shorter than four bytes is never compared past
        // its end.
        return bytes.size() >= 4 && std::memcmp(bytes.data(), "FAKE", 4) == 0;
    }
    OSErr ReadInfo(std::span<const unsigned char> bytes, toolbox::quicktime::ImageInfo& info) const override {
        if (!Recognises(bytes)) return codecBadDataErr;
        info = {2, 1, 32, true};
        return noErr;
    }
    OSErr Decode(std::span<const unsigned char> bytes,
                 toolbox::quicktime::DecodedImage& image) const override {
        // Going through ReadInfo fills in the image's size and turns foreign data away before any
        // pixels are set.
        if (OSErr status = ReadInfo(bytes, image.info); status != noErr) return status;
        // Two pixels for the 2 by 1 size that ReadInfo gives.
        image.pixels = {Argb(255, 255, 0, 0), 0};
        return noErr;
    }
};

TEST(GraphicsImporterRegistry, RegisteredComponentsComeLastAndCanBeRemoved) {
    toolbox::quicktime::ComponentDefinition fake;
    fake.description = {GraphicsImporterComponentType, MakeFourCharCode("FAKE"), MakeFourCharCode("test"),
                        hasMovieImportMIMEList, 0};
    fake.name = "fake importer";
    fake.mimeTypes = {"image/x-a"};
    // The empty entry between the commas has to come back untouched below: a list is handed on as
    // text and not split or tidied.
    fake.extensionLists = {"a,,b"};
    fake.imageReader = std::make_shared<FakeReader>();
    Component component = toolbox::quicktime::RegisterComponentDefinition(fake);
    ASSERT_NE(component, nullptr);
    // With only the type given, this matches graphics importers with or without a MIME list, and
    // the loop walks to the last of them.
    ComponentDescription grip{GraphicsImporterComponentType, 0, 0, 0, 0};
    Component last = nullptr;
    for (Component found = FindNextComponent(nullptr, &grip); found != nullptr;
         found = FindNextComponent(found, &grip))
        last = found;
    EXPECT_EQ(last, component);

    // Opened instances are counted, read through the fake reader and keep working after
    // the component is unregistered.
    EXPECT_EQ(toolbox::quicktime::ComponentOpenings(component), 0);
    ComponentInstance instance = OpenComponent(component);
    EXPECT_EQ(toolbox::quicktime::ComponentOpenings(component), 1);
    const std::vector<unsigned char> bytes{'F', 'A', 'K', 'E'};
    Handle reference = PointerReference(bytes);
    ASSERT_EQ(GraphicsImportSetDataReference(instance, reference, PointerDataHandlerSubType), noErr);
    DisposeHandle(reference);
    QTAtomContainer list = nullptr;
    ASSERT_EQ(GraphicsImportGetMIMETypeList(instance, &list), noErr);
    EXPECT_EQ(TextsOf(list, kMimeInfoFileExtensionTag), std::vector<std::string>{"a,,b"});
    QTDisposeAtomContainer(list);

    // Removal works once. From then on the component counts as unknown, and opening it or asking
    // for its description fails too.
    EXPECT_EQ(UnregisterComponent(component), noErr);
    EXPECT_EQ(UnregisterComponent(component), invalidComponentID);
    EXPECT_EQ(OpenComponent(component), nullptr);
    ComponentDescription info;
    EXPECT_EQ(GetComponentInfo(component, &info), invalidComponentID);
    // The instance opened earlier still answers, with the width of 2 that FakeReader::ReadInfo
    // gives, so it must hold on to its reader by itself.
    Rect bounds{};
    EXPECT_EQ(GraphicsImportGetNaturalBounds(instance, &bounds), noErr);
    EXPECT_EQ(bounds.right, 2);
    EXPECT_EQ(CloseComponent(instance), noErr);

    // A movie importer with a MIME list, and one without.
    toolbox::quicktime::ComponentDefinition movie;
    movie.description = {MovieImportType, MakeFourCharCode("FAKM"), MakeFourCharCode("test"),
                         hasMovieImportMIMEList, 0};
    movie.mimeTypes = {"video/x-fake"};
    // A movie importer serves its MIME list through the movie call alone; the graphics call on the
    // same instance is refused.
    ComponentInstance movieImporter = OpenComponent(toolbox::quicktime::RegisterComponentDefinition(movie));
    ASSERT_EQ(MovieImportGetMIMETypeList(movieImporter, &list), noErr);
    EXPECT_EQ(TextsOf(list, kMimeInfoMimeTypeTag), std::vector<std::string>{"video/x-fake"});
    QTDisposeAtomContainer(list);
    EXPECT_EQ(GraphicsImportGetMIMETypeList(movieImporter, &list), badComponentSelector);
    CloseComponent(movieImporter);
    // The definition is registered again with its flag still set but no types in it: what decides
    // is the list, not the flag.
    movie.mimeTypes.clear();
    movieImporter = OpenComponent(toolbox::quicktime::RegisterComponentDefinition(movie));
    EXPECT_EQ(MovieImportGetMIMETypeList(movieImporter, &list), badComponentSelector);
    CloseComponent(movieImporter);
}

// An encoded picture with the subtype of the importer that must accept it and the depth its image
// description has to report. The name is used only in failure messages.
struct ImageFile {
    std::string name;
    OSType subtype;
    std::vector<unsigned char> bytes;
    SInt16 depth;
};

// The PNG, JPEG and GIF hold 9 by 7 pictures, but the BMP is put together by hand as a single
// pixel, so tests that look at sizes or pixels treat it separately.
std::vector<ImageFile> ImageFiles() {
    const Picture picture = image_test::Pattern(9, 7, true), blocks = image_test::Blocks(9, 7);
    std::vector<unsigned char> bmp{'B', 'M'};
    // The file header: total size 58, which is 14 + 40 bytes of headers plus one row of 4, then a
    // zero word, then 54, the offset of the pixels.
    image_test::PutLittle(bmp, 54 + 4, 4);
    image_test::PutLittle(bmp, 0, 4);
    image_test::PutLittle(bmp, 54, 4);
    // The info header: its own length of 40, then width 1 and height 1. One plane, 24 bits and six
    // zero fields follow, and 12 + 4 + 24 makes up the 40 bytes.
    for (std::uint32_t word : {40u, 1u, 1u})
        image_test::PutLittle(bmp, word, 4);
    image_test::PutLittle(bmp, 1, 2);
    image_test::PutLittle(bmp, 24, 2);
    for (int field = 0; field < 6; ++field)
        image_test::PutLittle(bmp, 0, 4);
    // Stored as 00 FF 00 00: blue, green and red of one pure green pixel, then a padding byte,
    // because BMP rows fill up to a multiple of four bytes.
    image_test::PutLittle(bmp, 0x00FF00, 4);
    return {{"PNG", kQTFileTypePNG, image_test::EncodePNG(picture), 32},
            {"JPEG", kQTFileTypeJPEG, image_test::EncodeJPEG(picture), 24},
            {"GIF", kQTFileTypeGIF, image_test::EncodeGIF(blocks), 8},
            {"BMP", kQTFileTypeBMP, bmp, 24}};
}

TEST(GraphicsImporters, EachValidatesOnlyItsOwnFormat) {
    const std::vector<ImageFile> files = ImageFiles();
    for (const ImageFile& importer : files)
        for (const ImageFile& file : files) {
            // Four importers on four files make 16 pairs, and only the four where the subtypes
            // agree may validate.
            Importer opened(importer.subtype, file.bytes);
            EXPECT_EQ(opened.valid(), importer.subtype == file.subtype)
                << importer.name << " on " << file.name;
        }
    for (const ImageFile& file : files) {
        Importer opened(file.subtype, file.bytes);
        ImageDescriptionHandle description = nullptr;
        ASSERT_EQ(GraphicsImportGetImageDescription(opened.instance, &description), noErr);
        ImageDescriptionFields fields;
        ReadImageDescription(description, fields);
        DisposeHandle(description);
        EXPECT_EQ(fields.depth, file.depth) << file.name;
        // The data size is that of the whole file with its headers, not just of the compressed
        // pixels.
        EXPECT_EQ(fields.dataSize, SInt32(file.bytes.size())) << file.name;
        Rect bounds{};
        ASSERT_EQ(GraphicsImportGetNaturalBounds(opened.instance, &bounds), noErr);
        EXPECT_EQ(bounds.right - bounds.left, file.subtype == kQTFileTypeBMP ? 1 : 9) << file.name;
    }
    // No data at all, and a reference of another type.
    ComponentDescription png{GraphicsImporterComponentType, kQTFileTypePNG, 0, 0, 0};
    ComponentInstance empty = OpenComponent(FindNextComponent(nullptr, &png));
    Boolean valid = true;
    // Without a data reference there is nothing to judge, so this is an error and not an answer of
    // false.
    EXPECT_EQ(GraphicsImportValidate(empty, &valid), paramErr);
    Handle reference = PointerReference(files[0].bytes);
    // The handle itself is well formed; it is refused for the type code given with it.
    EXPECT_EQ(GraphicsImportSetDataReference(empty, reference, MakeFourCharCode("hndl")), badDataRefType);
    DisposeHandle(reference);
    CloseComponent(empty);
    EXPECT_EQ(GraphicsImportValidate(empty, &valid), badComponentInstance);
}

// A 32-bit world current for the scope, filled with a colour.
struct Stage {
    GWorldPtr world = nullptr;
    CGrafPtr saved = nullptr;
    Stage(int width, int height, std::uint32_t fill) {
        // A Rect lists top, left, bottom, right, so the height comes before the width.
        const Rect bounds{0, 0, SInt16(height), SInt16(width)};
        EXPECT_EQ(QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0), noErr);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixel(x, y) = fill;
        // The world that was current is remembered before the switch, and the destructor puts it
        // back before disposing this one, so the current port is never a disposed world.
        GetGWorld(&saved, nullptr);
        SetGWorld(world, nullptr);
    }
    ~Stage() {
        SetGWorld(saved, nullptr);
        DisposeGWorld(world);
    }
    std::uint32_t& pixel(int x, int y) const {
        // Rows are stepped in bytes by rowBytes, which may be more than four times the width, and
        // only then is the row indexed as 32-bit pixels. Nothing checks x and y, so they must lie
        // inside the world.
        return reinterpret_cast<std::uint32_t*>(world->pixMap.baseAddr + y * world->pixMap.rowBytes)[x];
    }
};

// The importer draws its data (of that subtype) doubled, through a clip, into a stage,
// with straight alpha: every pixel against the test's own decoding of the same bytes.
TEST(GraphicsImporters, DrawScaledClippedWithTheMode) {
    const std::uint32_t backdrop = Argb(255, 20, 40, 60);
    for (const ImageFile& file : ImageFiles()) {
        // JPEG loses detail, so the reference is the file decoded again, not the picture that was
        // encoded. For the BMP it is simply its one green pixel.
        const Picture picture = file.subtype == kQTFileTypePNG    ? image_test::DecodePNG(file.bytes)
                                : file.subtype == kQTFileTypeJPEG ? image_test::DecodeJPEG(file.bytes)
                                : file.subtype == kQTFileTypeGIF  ? image_test::DecodeGIF(file.bytes)
                                                                  : Picture{1, 1, {Argb(255, 0, 255, 0)}};
        Stage stage(30, 20, backdrop);
        Importer importer(file.subtype, file.bytes);
        MatrixRecord matrix;
        SetIdentityMatrix(&matrix);
        // Scaling comes first and the move second, so the offset is not doubled: source pixel (u,
        // v) covers x from 3 + 2u to 4 + 2u and y from 1 + 2v to 2 + 2v.
        ScaleMatrix(&matrix, Long2Fix(2), Long2Fix(2), 0, 0);
        TranslateMatrix(&matrix, Long2Fix(3), Long2Fix(1));
        ScopedRgn clip;
        // SetRectRgn takes left, top, right, bottom, unlike a Rect. The clip ends at x = 11 and
        // reaches below the 20 rows of the stage, so it only cuts columns: x from 3 to 10 shows
        // the source columns 0 to 3.
        SetRectRgn(clip, 0, 0, 11, 30);
        ASSERT_EQ(GraphicsImportSetGWorld(importer.instance, stage.world, nullptr), noErr);
        ASSERT_EQ(GraphicsImportSetMatrix(importer.instance, &matrix), noErr);
        ASSERT_EQ(GraphicsImportSetClip(importer.instance, clip), noErr);
        ASSERT_EQ(GraphicsImportSetGraphicsMode(importer.instance, graphicsModeStraightAlpha, nullptr),
                  noErr);
        ASSERT_EQ(GraphicsImportDraw(importer.instance), noErr) << file.name;
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                std::uint32_t expected = backdrop;
                // Undoes the matrix for one pixel. Integer division rounds towards zero, so x = 2
                // gives -1 / 2 = 0 and looks like the first column; the tests for x >= 3 and y >=
                // 1 are needed to keep such pixels out.
                const int u = (x - 3) / 2, v = (y - 1) / 2;
                if (x >= 3 && y >= 1 && x < 11 && u < picture.width && v < picture.height) {
                    const std::uint32_t s = picture.at(u, v), alpha = s >> 24;
                    expected = 0xFF000000u;
                    // Adding 127 before the division rounds to the nearest value. A source channel
                    // of 255 at alpha 128 over a backdrop of 20 gives (32640 + 2540 + 127) / 255 =
                    // 138.
                    for (int shift : {16, 8, 0})
                        expected |= (((s >> shift & 0xFF) * alpha +
                                      (backdrop >> shift & 0xFF) * (255 - alpha) + 127) /
                                     255)
                                    << shift;
                    if (alpha == 0) expected = backdrop;
                }
                // Each mismatch is counted, but only the first three are printed. The count goes
                // up only when the pixels differ, because && skips the right side otherwise.
                if (stage.pixel(x, y) != expected && ++wrong < 4)
                    ADD_FAILURE() << file.name << " (" << x << "," << y << ") " << std::hex
                                  << stage.pixel(x, y) << " not " << expected;
            }
        EXPECT_EQ(wrong, 0) << file.name;
    }
}

TEST(GraphicsImporters, KeepTheirOwnCopyAndReportDamage) {
    std::vector<unsigned char> bytes = image_test::EncodePNG(image_test::Pattern(6, 6));
    ComponentDescription png{GraphicsImporterComponentType, kQTFileTypePNG, 0, 0, 0};
    ComponentInstance importer = OpenComponent(FindNextComponent(nullptr, &png));
    Handle reference = PointerReference(bytes);
    ASSERT_EQ(GraphicsImportSetDataReference(importer, reference, PointerDataHandlerSubType), noErr);
    DisposeHandle(reference);
    bytes.assign(bytes.size(), 0); // the caller's bytes go; the importer's copy stays
    bytes.clear();
    bytes.shrink_to_fit();
    {
        // The importer was opened before this world existed and is given none, so it draws into
        // whichever is current at the time of the call.
        Stage stage(6, 6, 0);
        EXPECT_EQ(GraphicsImportDraw(importer), noErr);
        EXPECT_EQ(stage.pixel(5, 5), image_test::Pattern(6, 6).at(5, 5));
    }
    // The Stage has gone and put back what was current before it. That leaves no port to draw
    // into, which is reported as an error.
    EXPECT_EQ(GraphicsImportDraw(importer), qdNoPortErr);

    // Damaged data: the header reads, the pixels do not.
    std::vector<unsigned char> damaged = image_test::EncodePNG(image_test::Pattern(6, 6));
    // A PNG closes with a 12-byte IEND chunk, so cutting 20 bytes also takes the eight before it.
    // Setting the reference still works, and the damage shows only when drawing.
    damaged.resize(damaged.size() - 20);
    reference = PointerReference(damaged);
    ASSERT_EQ(GraphicsImportSetDataReference(importer, reference, PointerDataHandlerSubType), noErr);
    DisposeHandle(reference);
    Stage stage(6, 6, 0);
    EXPECT_EQ(GraphicsImportDraw(importer), codecBadDataErr);
    // An unsupported mode is refused as soon as it is set, not at the next draw.
    EXPECT_EQ(GraphicsImportSetGraphicsMode(importer, 1, nullptr), paramErr);
    CloseComponent(importer);
}

TEST(GraphicsImporters, ExportFilesOtherDecodersRead) {
    // The process ID keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("importer-export-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const Picture picture = image_test::Blocks(9, 7);
    Importer importer(kQTFileTypeGIF, image_test::EncodeGIF(picture));
    struct Case {
        OSType fileType;
        std::function<Picture(const std::vector<unsigned char>&)> decode;
    };
    for (const Case& c :
         {Case{kQTFileTypePNG, image_test::DecodePNG}, Case{kQTFileTypeBMP, image_test::DecodeBMP24},
          Case{kQTFileTypeGIF, image_test::DecodeGIF}, Case{kQTFileTypeJPEG, image_test::DecodeJPEG}}) {
        // The four exports use the same path, so from the second one on a file is already there
        // and has to be replaced.
        const std::string path = (folder / "out").string();
        FSSpec location;
        ASSERT_EQ(toolbox::files::MakeLocationFromPath(path, location), noErr);
        ASSERT_EQ(GraphicsImportExportImageFile(importer.instance, c.fileType, 0, &location, -1), noErr);
        const Picture back = c.decode(image_test::ReadFile(path));
        ASSERT_EQ(back.width, 9) << c.fileType;
        // PNG, BMP and GIF must give back exactly the pixels of the original picture. JPEG is
        // lossy, so for it only the width is compared.
        if (c.fileType != kQTFileTypeJPEG) {
            EXPECT_EQ(back.argb, picture.argb) << c.fileType;
        }
    }
    FSSpec location;
    ASSERT_EQ(toolbox::files::MakeLocationFromPath((folder / "other").string(), location), noErr);
    // A file type with no exporter has to fail before the target is created, so that no empty file
    // is left behind.
    EXPECT_EQ(GraphicsImportExportImageFile(importer.instance, MakeFourCharCode("TIFF"), 0, &location, -1),
              codecUnimpErr);
    EXPECT_FALSE(std::filesystem::exists(folder / "other"));
    std::filesystem::remove_all(folder);
}

} // namespace
