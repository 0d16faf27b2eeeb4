// The Photoshop graphics importer: layers as images against convert's own reading of the
// same files, and damaged files refused within their bytes.
#include "photoshop_fixtures.h"

#include <toolbox/graphics_importers.h>
#include <toolbox/gworld.h>
#include <toolbox/movies.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace photoshop_test;

// An open Photoshop importer over a copy of bytes.
class Importer {
  public:
    // The record carries only the address and length of bytes, so each test keeps its vector alive
    // for as long as the importer that reads from it.
    explicit Importer(const Bytes& bytes) {
        ComponentDescription looking{GraphicsImporterComponentType, kQTFileTypePhotoshop, 0, 0, 0};
        instance_ = OpenComponent(FindNextComponent(nullptr, &looking));
        PointerDataRefRecord record;
        record.data = const_cast<unsigned char*>(bytes.data());
        record.dataLength = Size(bytes.size());
        // The data reference is a handle whose contents are the record itself, hence the copy of
        // the whole struct into it.
        Handle reference = NewHandle(sizeof record);
        std::memcpy(*reference, &record, sizeof record);
        // A constructor can't return the result, so it is kept for status(); tests of damaged
        // files may skip it and judge by what a later call returns.
        status_ = GraphicsImportSetDataReference(instance_, reference, PointerDataHandlerSubType);
        DisposeHandle(reference);
    }
    ~Importer() { CloseComponent(instance_); }
    GraphicsImportComponent get() const { return instance_; }
    OSErr status() const { return status_; }

    // Draws image index into a fresh ARGB world of its natural size; the pixels, or an error.
    OSErr Draw(UInt32 index, int& width, int& height, std::vector<std::uint32_t>& pixels) {
        // Indices count from 1: image 1 is the merged picture and image 2 the first layer.
        if (OSErr status = GraphicsImportSetImageIndex(instance_, index); status != noErr) return status;
        Rect bounds;
        if (OSErr status = GraphicsImportGetNaturalBounds(instance_, &bounds); status != noErr) return status;
        // Right and bottom serve as the size because natural bounds start at (0, 0) even for a
        // layer placed elsewhere: the 20 × 10 layer at (5, 7) has to give 20 and 10.
        width = bounds.right;
        height = bounds.bottom;
        GWorldPtr world = nullptr;
        if (OSErr status = QTNewGWorld(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0);
            status != noErr)
            return status;
        GraphicsImportSetGWorld(instance_, world, nullptr);
        // srcCopy stores the source pixel with its alpha instead of blending it into the world,
        // which lets callers compare alpha too.
        GraphicsImportSetGraphicsMode(instance_, srcCopy, nullptr);
        // The result is held back rather than returned at once, so that a failed draw still
        // reaches the clean-up below.
        const OSErr status = GraphicsImportDraw(instance_);
        pixels.clear();
        // Row by row from the top, so pixel (x, y) lands at y × width + x, the order of the RGBA
        // bytes from ConvertImage.
        for (SInt16 y = 0; y < height; ++y)
            for (SInt16 x = 0; x < width; ++x)
                pixels.push_back(GetPortPixel(world, x, y));
        // The importer lets go of the world before it is disposed of, since it outlives this call
        // and may draw again.
        GraphicsImportSetGWorld(instance_, nullptr, nullptr);
        DisposeGWorld(world);
        return status;
    }

  private:
    GraphicsImportComponent instance_ = nullptr;
    OSErr status_ = noErr;
};

struct ConvertCase {
    bool grey;
    bool packBits;
};

class ConvertFiles : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertFiles, EachLayerImageEqualsConvertsExport) {
    const std::string folder = TemporaryFolder();
    const std::string path = MakeConvertPSD(folder, GetParam().grey, GetParam().packBits);
    const Bytes bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << "convert made no file";
    Importer importer(bytes);
    ASSERT_EQ(importer.status(), noErr);
    Boolean valid = false;
    ASSERT_EQ(GraphicsImportValidate(importer.get(), &valid), noErr);
    EXPECT_TRUE(valid);
    UInt32 count = 0;
    ASSERT_EQ(GraphicsImportGetImageCount(importer.get(), &count), noErr);
    // The merged picture and the two layers.
    ASSERT_EQ(count, 3u);
    for (int layer = 0; layer <= 2; ++layer) {
        SCOPED_TRACE(layer);
        const RgbaImage expected = ConvertImage(path, layer);
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        // convert numbers the images from 0 and the importer from 1, so convert's image 0 is
        // compared with image 1 here.
        ASSERT_EQ(importer.Draw(UInt32(layer + 1), width, height, pixels), noErr);
        ASSERT_EQ(width, expected.width);
        ASSERT_EQ(height, expected.height);
        // Four bytes to a pixel; this also keeps the indexing of expected.rgba below within its
        // end.
        ASSERT_EQ(expected.rgba.size(), pixels.size() * 4);
        int mismatches = 0;
        for (std::size_t index = 0; index < pixels.size(); ++index) {
            const unsigned char* want = &expected.rgba[index * 4];
            const std::uint32_t got = pixels[index];
            const std::uint32_t alpha = got >> 24;
            bool same = alpha == want[3];
            // The colour under a fully transparent pixel can't be seen and may differ between the
            // two readers, so only its alpha counts. The gradient layer has such pixels in its
            // left column, where i/w is 0. Elsewhere the ARGB word 0x80FF0000 matches the bytes
            // 255, 0, 0, 128.
            if (alpha > 0)
                same = same && (got >> 16 & 0xFF) == want[0] && (got >> 8 & 0xFF) == want[1] &&
                       (got & 0xFF) == want[2];
            // Every mismatch is counted, but only the first three are printed.
            if (!same && ++mismatches <= 3)
                ADD_FAILURE() << "pixel " << index << " got " << std::hex << got << " want " << int(want[0])
                              << "," << int(want[1]) << "," << int(want[2]) << "," << int(want[3]);
        }
        EXPECT_EQ(mismatches, 0);
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Files, ConvertFiles,
                         testing::Values(ConvertCase{false, true}, ConvertCase{false, false},
                                         ConvertCase{true, true}, ConvertCase{true, false}));

// Each case damages a fresh copy of one good document. Header numbers are big-endian, so bytes 5,
// 23 and 25 are the low bytes of version, depth and mode. A cut at 20 falls inside the width; one
// at 60 falls just after the first layer's rectangle, which fills bytes 44 to 59.
TEST(PhotoshopImporter, RefusesWhatItDoesNotRead) {
    WrittenDocument base;
    base.layers.push_back(ColourLayer(0, 0, 4, 4, 10, 20, 30, {}, "a"));
    struct Case {
        const char* what;
        void (*change)(Bytes&);
    } cases[] = {
        {"signature", [](Bytes& b) { b[0] = 'x'; }},
        {"version 2", [](Bytes& b) { b[5] = 2; }},
        {"depth 16", [](Bytes& b) { b[23] = 16; }},
        {"CMYK mode", [](Bytes& b) { b[25] = 4; }},
        {"cut in the header", [](Bytes& b) { b.resize(20); }},
        {"cut in the layer records", [](Bytes& b) { b.resize(60); }},
    };
    for (const Case& c : cases) {
        Bytes bytes = WriteDocument(base);
        c.change(bytes);
        Importer importer(bytes);
        // Starts true so that the importer itself has to write the false; a refusal is an answer,
        // not an error, hence noErr.
        Boolean valid = true;
        EXPECT_EQ(GraphicsImportValidate(importer.get(), &valid), noErr) << c.what;
        EXPECT_FALSE(valid) << c.what;
    }
}

// Every cut of a packed file either reads or is refused with an error, never read past.
TEST(PhotoshopImporter, TruncatedFilesAreRefusedInBounds) {
    WrittenDocument document;
    // The 48 alpha values, 0 to 235 in steps of 5, never repeat, so they pack as literal runs,
    // while the flat colour planes pack as repeats; the cuts thus fall in both kinds.
    Bytes alpha(8 * 6);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = static_cast<unsigned char>(i * 5);
    document.layers.push_back(ColourLayer(2, 3, 8, 6, 200, 100, 50, alpha, "a"));
    const Bytes whole = WriteDocument(document);
    // The layer's channel data ends after 260 bytes of the file, so the bound of 100 below is a
    // loose one.
    int refused = 0;
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // A copy of exactly that many bytes, so the checker sees any read past its end.
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        Importer importer(cut);
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        if (importer.Draw(2, width, height, pixels) != noErr) ++refused;
    }
    // Everything up to the layer's last channel byte matters; the merged image's does not.
    EXPECT_GT(refused, 100);
}

// Packed data opens with a 16-bit byte count for each of the two rows. A run byte n below 128
// copies n + 1 bytes, and one above 128 repeats the next byte 257 - n times: 7 asks for 8 bytes
// and 0xFB for 6, both too many for a row of 4, while 0xFF gives only 2. The good runs unpack to 1
// 1 1 1 and 9 8 3 3.
TEST(PhotoshopImporter, OverrunningRunsAndBadCompressionAreRefused) {
    struct Case {
        const char* what;
        std::uint16_t compression;
        Bytes data; // after the compression word, for a 4 × 2 plane
        OSErr result;
    } cases[] = {
        {"literal past the row", 1, {0, 5, 0, 2, 7, 1, 2, 3, 4, 5, 6, 7, 0xFD, 9}, codecBadDataErr},
        {"repeat past the row", 1, {0, 2, 0, 2, 0xFB, 1, 0xFD, 9}, codecBadDataErr},
        {"row short of its width", 1, {0, 2, 0, 2, 0xFF, 1, 0xFD, 9}, codecBadDataErr},
        {"counts past the data", 1, {0, 2, 0, 90, 0xFD, 1, 0xFD, 9}, codecBadDataErr},
        {"repeat without its byte", 1, {0, 2, 0, 1, 0xFD, 1, 0xFD}, codecBadDataErr},
        {"raw short", 0, {1, 2, 3, 4, 5, 6, 7}, codecBadDataErr},
        {"zip", 2, {1, 2, 3, 4, 5, 6, 7, 8}, codecBadDataErr},
        {"good runs", 1, {0, 2, 0, 5, 0xFD, 1, 0x01, 9, 8, 0xFF, 3}, noErr},
    };
    for (const Case& c : cases) {
        WrittenDocument document;
        WrittenLayer layer = ColourLayer(0, 0, 4, 2, 1, 2, 3, {}, "a", false);
        // Replaces the green channel only. The writer records the channel's real length, so the
        // damage lies within its data and the neighbouring channels stay readable.
        layer.channels[1] = WrittenChannel{1, c.data, false, true, c.compression};
        document.layers.push_back(layer);
        const Bytes bytes = WriteDocument(document);
        Importer importer(bytes);
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        EXPECT_EQ(importer.Draw(2, width, height, pixels), c.result) << c.what;
    }
}

TEST(PhotoshopImporter, LayersAboveThePixelLimitAndPastTheCountAreRefused) {
    WrittenDocument document;
    WrittenLayer huge = ColourLayer(0, 0, 1, 1, 0, 0, 0, {}, "huge");
    huge.right = kMaximumImageSide + 1; // the record claims more than any image may be
    // With no channels there is no plane to write, so the refusal has to come from the rectangle
    // alone.
    huge.channels.clear();
    document.layers.push_back(huge);
    document.layers.push_back(ColourLayer(0, 0, 2, 2, 9, 9, 9, {}, "small"));
    const Bytes bytes = WriteDocument(document);
    Importer importer(bytes);
    Rect bounds;
    EXPECT_EQ(GraphicsImportSetImageIndex(importer.get(), 2), noErr);
    EXPECT_EQ(GraphicsImportGetNaturalBounds(importer.get(), &bounds), codecSizeErr);
    // The images are the merged picture, huge and small, so 4 is one too many. Setting it succeeds
    // and the error appears when the bounds are asked for, whereas 0 is refused at once.
    EXPECT_EQ(GraphicsImportSetImageIndex(importer.get(), 4), noErr);
    EXPECT_EQ(GraphicsImportGetNaturalBounds(importer.get(), &bounds), paramErr);
    EXPECT_EQ(GraphicsImportSetImageIndex(importer.get(), 0), paramErr);
}

} // namespace
