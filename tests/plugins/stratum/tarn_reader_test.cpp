// The TARN chunk reader: the walk's structure rules, pictures drawn at once or deferred,
// the remembered importers, and files written from a Photoshop read and read back.
#include "layer_fixtures.h"
#include "photoshop_fixtures.h"
#include "tarn_writer.h"

#include "layers/layer_pictures.h"
#include "readers/importer_choice.h"
#include "readers/psd_reader.h"
#include "readers/tarn_reader.h"

#include <toolbox/image_compression.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tarn_test;
using namespace layer_test;
using stratum::ImageLayer_ReadTARNFile;

// Reads a whole file from memory. A null result means the reader refused the file, which is how
// the tests below tell refusal from acceptance.
CollectionPointer Read(const Bytes& bytes, bool drawNow) {
    return CollectionPointer(ImageLayer_ReadTARNFile(bytes.data(), SInt32(bytes.size()), drawNow));
}

// A picture file of the pixels by the toolbox's compressor.
Bytes Compressed(const std::vector<std::uint32_t>& argb, SInt16 width, SInt16 height, OSType codec,
                 SInt16 depth) {
    // The bounds serve both as the size of the temporary world and as the part of it to compress,
    // so the whole picture goes into the result.
    const Rect bounds{0, 0, height, width};
    GWorldPtr world = nullptr;
    QTNewGWorld(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0);
    PixMapHandle pixels = GetGWorldPixMap(world);
    // Rows are copied one at a time because the world's row bytes may be larger than width * 4,
    // while the source pixels are packed without gaps.
    for (SInt16 y = 0; y < height; ++y)
        std::memcpy(GetPixBaseAddr(pixels) + y * GetPixRowBytes(pixels), &argb[std::size_t(y * width)],
                    std::size_t(width) * 4);
    long maximum = 0;
    // The compressor is given no way to spill its output, so the buffer must have room for the
    // worst case before compression starts.
    GetMaxCompressionSize(pixels, &bounds, depth, codecNormalQuality, codec, nullptr, &maximum);
    std::vector<char> buffer(static_cast<std::size_t>(maximum));
    // The handle starts empty; FCompressImage resizes it to hold the description it writes.
    Handle description = NewHandle(0);
    FCompressImage(pixels, &bounds, depth, codecNormalQuality, codec, nullptr, nullptr, 0, maximum, nullptr,
                   nullptr, description, buffer.data());
    // The description carries the real compressed length. It has to be read before the handle is
    // disposed, because the return below cuts the buffer to that length; the rest of the
    // worst-case buffer is not picture data.
    ImageDescriptionFields fields;
    ReadImageDescription(description, fields);
    DisposeHandle(description);
    DisposeGWorld(world);
    return Bytes(buffer.begin(), buffer.begin() + fields.dataSize);
}

// Two rows of four ARGB pixels with alphas from 0 to 255. 0x000000FF keeps its blue under a zero
// alpha, so an exact comparison fails if colours are multiplied by alpha or cleared on the way.
const std::vector<std::uint32_t> kPicturePixels{0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF123456,
                                                0xFFFFFFFF, 0x40804020, 0xFF000000, 0xC0C0C0C0};

Bytes PngPicture() {
    return Compressed(kPicturePixels, 4, 2, kPNGCodecType, 0);
}

// A file of one layer holding a picture chunk of those bytes.
Bytes OneLayer(const Bytes& picture, std::int32_t format = 1, std::int32_t width = 4,
               std::int32_t height = 2) {
    // The picture chunk sits inside the layer chunk, after the properties. The record's width and
    // height are written independently of the picture's own size, which lets a test declare a size
    // that the reader must drop or refuse.
    return Join({Header(1), Chunk(tarn::kLayer, Join({Properties(Record(0, 0, width, height, "one", format)),
                                                      Chunk(tarn::kPicture, picture)}))});
}

// Each file is read in both modes and must get the same verdict, so the structure rules do not
// depend on whether pictures are drawn or deferred.
TEST(TarnReader, StructureRules) {
    const Bytes region = RectRegion(0, 0, 4, 2);
    // A flattened region opens with a two-byte size, which is 10 for a plain rectangle. Only its
    // low byte is changed here, so the chunk itself stays well formed and the refusal has to come
    // from the region's content.
    Bytes badRegion = region;
    badRegion[1] = 4; // a size below the header's
    const stratum::LayerRecord plain = Record(1, 2, 4, 2, "plain");
    Bytes properties = PropertiesPayload(plain);
    const Bytes layer = Chunk(tarn::kLayer, Properties(plain));
    // 32769 bytes, two above the largest size accepted, and all of them really present, so the
    // chunk does not fail for running past the end.
    Bytes bigRegion(32768 + 1, 0);
    // The count in the header must equal the number of layer chunks. Selection counts from 1: with
    // one layer, 1 is taken while 0 and 2 are refused. It may come before the layer chunk, since
    // the header alone brings the records into being, but a region needs a current record.
    // Containers and properties are read by their content, so a wrong stated length is accepted
    // there (3 for the properties, 0xFFFFFFFF for the container), whereas other payloads must lie
    // wholly inside the file.
    struct Case {
        const char* what;
        Bytes file;
        bool accepted;
    } cases[] = {
        {"a header of count 0 alone", Header(0), true},
        {"the same in a file container", Chunk(tarn::kFileContainer, Header(0)), true},
        {"header length 24", Chunk(tarn::kPictureHeader, Bytes(24, 0)), false},
        {"header length 32", Chunk(tarn::kPictureHeader, Bytes(32, 0)), false},
        {"no header", Bytes{}, false},
        {"one layer", Join({Header(1), layer}), true},
        {"one layer chunk fewer", Join({Header(2), layer}), false},
        {"one layer chunk more", Join({Header(1), layer, layer}), false},
        {"negative count", Header(-1), false},
        {"count above the length / 8", Join({Header(5), layer}), false},
        {"count far above the data, never allocated", Header(0x7FFFFFFF), false},
        {"second header", Join({Header(0), Header(0)}), false},
        {"layer before the header", Join({layer, Header(1)}), false},
        {"properties before any layer", Join({Header(1), Properties(plain), layer}), false},
        {"select 0", Join({Header(1), layer, Chunk(tarn::kLayerSelect, Number(0))}), false},
        {"select 2 of 1", Join({Header(1), layer, Chunk(tarn::kLayerSelect, Number(2))}), false},
        {"select of length 8", Join({Header(1), layer, Chunk(tarn::kLayerSelect, Bytes(8, 0))}), false},
        {"select of the last",
         Join({Header(1), layer, Chunk(tarn::kLayerSelect, Number(1)), Chunk(tarn::kRegion, region)}), true},
        {"select before the layer chunk",
         Join({Header(1), Chunk(tarn::kLayerSelect, Number(1)), Chunk(tarn::kRegion, region), layer}), true},
        {"unknown and unused tags skipped",
         Join({Chunk(0x21000001, Bytes(3, 1)), Header(1), Chunk(0x2100000B, Bytes(5, 2)),
               Chunk(0x21000042, Bytes(1, 0)), Chunk(std::int32_t(0x80000004), Bytes(2, 0)), layer,
               Chunk(0x7FFFFFFF, {})}),
         true},
        {"properties length disagreeing",
         Join({Header(1), Chunk(tarn::kLayer, ChunkWithLength(tarn::kLayerProperties, 3, properties))}),
         true},
        {"properties cut in the fixed part",
         Join({Header(1),
               Chunk(tarn::kLayer, ChunkWithLength(tarn::kLayerProperties, 45,
                                                   Bytes(properties.begin(), properties.begin() + 30)))}),
         false},
        {"properties name past the end",
         Join({Header(1),
               Chunk(tarn::kLayer, ChunkWithLength(tarn::kLayerProperties, 45,
                                                   Bytes(properties.begin(), properties.end() - 2)))}),
         false},
        {"region the region reader refuses",
         Join({Header(1), Chunk(tarn::kLayer, Join({Properties(plain), Chunk(tarn::kRegion, badRegion)}))}),
         false},
        {"region over 32767 bytes",
         Join({Header(1),
               Chunk(tarn::kLayer, Join({Properties(plain), Chunk(tarn::kToggleRegion, bigRegion)}))}),
         false},
        {"region before any record", Join({Header(1), Chunk(tarn::kRegion, region), layer}), false},
        {"payload past the end", Join({Header(1), layer, ChunkWithLength(0x21000001, 100, Bytes(4, 0))}),
         false},
        {"picture past the end", Join({Header(1), layer, ChunkWithLength(tarn::kPicture, 100, Bytes(4, 0))}),
         false},
        {"bytes left after the last chunk", Join({Header(0), Bytes(5, 0)}), false},
        {"container length ignored", ChunkWithLength(tarn::kContainer, 0xFFFFFFFF, Join({Header(1), layer})),
         true},
    };
    for (const Case& c : cases)
        for (bool drawNow : {false, true}) {
            const CollectionPointer collection = Read(c.file, drawNow);
            EXPECT_EQ(collection != nullptr, c.accepted) << c.what << " drawNow " << drawNow;
        }
}

TEST(TarnReader, RecordsHeaderAndRegions) {
    // The fields differ from one another, so a value stored in the wrong place shows. In order
    // they come back as count, plainCount, the two extents, the document's width and height, and
    // tarnWord.
    HeaderFields header{2, 1, 30, 40, 50, 60, 0xBEEF};
    stratum::LayerRecord set = Record(3, 4, 10, 12, "Set", 2);
    // isSet is not assigned here, yet the checks expect 1 for this record and 0 for the member,
    // whose childCount is left alone.
    set.childCount = 1;
    set.flags = 0x90001;
    set.opacity = 77;
    set.jpegQuality = 55;
    set.blendKey = MakeFourCharCode("norm");
    // A negative value shows that the sign survives the trip.
    set.reserved = -9;
    const stratum::LayerRecord member = Record(1, 2, 4, 2, "Member", 10);
    // Two regions of different sizes, so that the checks can tell which chunk ended up in which
    // field.
    const Bytes first = RectRegion(0, 0, 1, 1), second = RectRegion(2, 2, 5, 5);
    // The order of chunks matters. By the time the last two regions arrive the member is the
    // latest layer, and only the select of 1 sends them back to the first record. The two button
    // regions in the set's own chunk test replacement.
    const Bytes file = Join({Chunk(tarn::kPictureHeader, HeaderPayload(header)),
                             Chunk(tarn::kLayer, Join({Properties(set), Chunk(tarn::kButtonRegion, first),
                                                       Chunk(tarn::kButtonRegion, second)})),
                             Chunk(tarn::kLayer, Properties(member)), Chunk(tarn::kLayerSelect, Number(1)),
                             Chunk(tarn::kRegion, second), Chunk(tarn::kToggleRegion, first)});
    const CollectionPointer collection = Read(file, true);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->count, 2);
    EXPECT_EQ(collection->plainCount, 1);
    EXPECT_EQ(collection->extentH, 30);
    EXPECT_EQ(collection->extentV, 40);
    EXPECT_EQ(collection->documentWidth, 50);
    EXPECT_EQ(collection->documentHeight, 60);
    EXPECT_EQ(collection->tarnWord, 0xBEEF);
    const LayerRecord& read = collection->records[0];
    EXPECT_EQ(NameOf(read), "Set");
    EXPECT_EQ(read.isSet, 1);
    EXPECT_EQ(read.childCount, 1);
    EXPECT_EQ(read.flags, 0x90001u);
    EXPECT_EQ(read.opacity, 77);
    EXPECT_EQ(read.jpegQuality, 55);
    EXPECT_EQ(read.blendKey, MakeFourCharCode("norm"));
    EXPECT_EQ(read.reserved, -9);
    EXPECT_EQ(read.format, 2);
    EXPECT_EQ((std::vector<SInt32>{read.x, read.y, read.width, read.height}),
              (std::vector<SInt32>{3, 4, 10, 12}));
    // The second button region replaced the first (which the leak checker sees released).
    EXPECT_EQ(Flattened(read.buttonRegion), second);
    // Without the select chunk this region would belong to records[1], the layer read last.
    EXPECT_EQ(Flattened(read.region), second);
    EXPECT_EQ(Flattened(read.toggleRegion), first);
    EXPECT_EQ(collection->records[1].isSet, 0);
    EXPECT_EQ(collection->records[1].format, 10);
}

TEST(TarnReader, DrawingNowMakesOffscreensEqualToThePictures) {
    const Bytes file = OneLayer(PngPicture());
    const CollectionPointer collection = Read(file, true);
    ASSERT_NE(collection, nullptr);
    const LayerRecord& record = collection->records[0];
    ASSERT_NE(record.image, nullptr);
    EXPECT_EQ(record.importer, nullptr);
    EXPECT_EQ(record.compressedPointer, nullptr); // nothing points into the caller's data
    EXPECT_EQ(collection->deferredCount, 0);
    // No importer stays open after drawing at once, so the collection needs no copy of the file.
    // Compare the deferred test below, where the copy must exist.
    EXPECT_EQ(collection->ownedData, nullptr);
    // The comparison is exact, alpha included, because format 1 keeps alpha and PNG is lossless.
    EXPECT_EQ(PixelsOf(record.image), kPicturePixels);
    EXPECT_EQ(GetGWorldPixMap(record.image)[0]->pixelFormat, k32ARGBPixelFormat);
    // Another format is drawn opaque onto white at the device's format.
    const CollectionPointer flat = Read(OneLayer(PngPicture(), 2), true);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(GetGWorldPixMap(flat->records[0].image)[0]->pixelFormat, OSType{0});
}

TEST(TarnReader, DeferredPicturesReadTheirOwnCopy) {
    const Bytes file = OneLayer(PngPicture());
    // The file is moved to a heap block of its own that can be freed while the collection lives,
    // which a Bytes object kept to the end of the test would not show.
    auto* buffer = new unsigned char[file.size()];
    std::memcpy(buffer, file.data(), file.size());
    CollectionPointer collection(ImageLayer_ReadTARNFile(buffer, SInt32(file.size()), false));
    delete[] buffer; // the caller's buffer goes; the importer must not need it
    ASSERT_NE(collection, nullptr);
    LayerRecord& record = collection->records[0];
    EXPECT_EQ(record.image, nullptr);
    ASSERT_NE(record.importer, nullptr);
    EXPECT_EQ(collection->deferredCount, 1);
    ASSERT_NE(collection->ownedData, nullptr);
    // The pointer must fall in the half-open range from ownedData to ownedData + file.size(), so
    // the importer reads from the collection's copy and not from the buffer just deleted.
    EXPECT_GE(record.compressedPointer, collection->ownedData.get());
    EXPECT_LT(record.compressedPointer, collection->ownedData.get() + file.size());
    GWorldPtr drawn = nullptr;
    // Drawing after the delete proves the copy is complete. The new world belongs to the test,
    // which disposes it; the importer stays with the record.
    ASSERT_EQ(stratum::RenderImporterPicture(record.importer, 4, 2, true, drawn), noErr);
    EXPECT_EQ(PixelsOf(drawn), kPicturePixels);
    DisposeGWorld(drawn);
}

// A picture that cannot be drawn costs the layer its image but not the file its acceptance;
// exceeding the pixel limit refuses the whole file. A width of 40000 does not fit a signed 16-bit
// coordinate (at most 32767) and only drops the image, while 20000 fits and is refused, so the fit
// is decided ahead of the limit.
TEST(TarnReader, PicturesNoImporterTakesAndSizesThatDoNotFit) {
    struct Case {
        const char* what;
        Bytes file;
        bool accepted;
        bool hasImage;
    } cases[] = {
        {"picture of unknown bytes", OneLayer(Bytes(40, 0x5A)), true, false},
        {"width beyond 16 bits", OneLayer(PngPicture(), 1, 40000, 2), true, false},
        {"width 0", OneLayer(PngPicture(), 1, 0, 2), true, false},
        {"above the pixel limit", OneLayer(PngPicture(), 1, 20000, 1), false, false},
    };
    for (const Case& c : cases) {
        const CollectionPointer collection = Read(c.file, true);
        EXPECT_EQ(collection != nullptr, c.accepted) << c.what;
        // A refused file has no records to look at.
        if (collection != nullptr) {
            EXPECT_EQ(collection->records[0].image != nullptr, c.hasImage) << c.what;
        }
    }
    // In deferred mode the same unknown bytes leave the record without an importer, and
    // deferredCount stays 0: it counts importers that were opened, not picture chunks.
    const CollectionPointer deferred = Read(OneLayer(Bytes(40, 0x5A)), false);
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(deferred->records[0].importer, nullptr);
    EXPECT_EQ(deferred->deferredCount, 0);
}

// The zeros in the description match any manufacturer and flags, and a null start makes the search
// return the first importer of the subtype. Callers subtract two readings, so openings made
// earlier do not matter.
SInt32 Openings(OSType subtype) {
    ComponentDescription looking{GraphicsImporterComponentType, subtype, 0, 0, 0};
    return toolbox::quicktime::ComponentOpenings(FindNextComponent(nullptr, &looking));
}

TEST(TarnReader, PngAndJpegPicturesEachUseTheirRememberedImporter) {
    const Bytes jpeg = Compressed(std::vector<std::uint32_t>(16, 0xFF336699), 4, 4, kJPEGCodecType, 0);
    const Bytes file = Join(
        {Header(3),
         Chunk(tarn::kLayer,
               Join({Properties(Record(0, 0, 4, 2, "png")), Chunk(tarn::kPicture, PngPicture())})),
         Chunk(tarn::kLayer, Join({Properties(Record(0, 0, 4, 4, "jpeg", 10)), Chunk(tarn::kPicture, jpeg)})),
         Chunk(tarn::kLayer,
               Join({Properties(Record(0, 0, 4, 2, "png2", 3)), Chunk(tarn::kPicture, PngPicture())}))});
    // This read may open several importers while searching, so its openings must not be counted;
    // the readings in `before` are taken after it.
    ASSERT_NE(Read(file, false), nullptr); // the first read finds and remembers both
    const OSType kinds[] = {kQTFileTypePNG, kQTFileTypeJPEG, kQTFileTypeGIF, kQTFileTypeBMP,
                            kQTFileTypePhotoshop};
    std::vector<SInt32> before;
    for (OSType kind : kinds)
        before.push_back(Openings(kind));
    const CollectionPointer collection = Read(file, false);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->deferredCount, 3);
    // Two PNG pictures and one JPEG, with one opening each and none for the other kinds. The JPEG
    // stands between the PNGs, so a single remembered importer tried on every picture would add
    // openings of the wrong kind.
    const std::vector<SInt32> opened{2, 1, 0, 0, 0};
    for (std::size_t index = 0; index < std::size(kinds); ++index)
        EXPECT_EQ(Openings(kinds[index]) - before[index], opened[index]) << index;
}

// A Photoshop read with compression on, written as TARN and read back in both modes.
TEST(TarnReader, RoundTripFromAPhotoshopRead) {
    using namespace photoshop_test;
    WrittenDocument document;
    // One byte for each of 6 * 4 pixels. The largest is 23 * 11 = 253, so nothing wraps and every
    // pixel has its own alpha.
    Bytes alpha(6 * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = static_cast<unsigned char>(i * 11);
    // The boundary layer and the "Button [RO]" layer frame one set, with the Normal and Over
    // layers between them. Eight layers are written but seven records are expected.
    WrittenLayer boundary;
    boundary.flags = 0x38;
    WrittenLayer close = boundary;
    close.name = "Button [RO]";
    WrittenLayer grey = ColourLayer(2, 2, 5, 3, 90, 140, 200, Bytes(15, 255), "grey [PNG4G]");
    // An opacity other than full, so that the comparison of opacities below has something to
    // catch.
    grey.opacity = 128;
    document.layers = {ColourLayer(0, 0, 6, 4, 250, 10, 10, alpha, "alpha"),
                       boundary,
                       ColourLayer(1, 1, 3, 3, 10, 200, 10, Bytes(9, 255), "Normal [EN]"),
                       ColourLayer(5, 5, 2, 2, 10, 10, 200, Bytes(4, 255), "Over [RO TE]"),
                       close,
                       grey,
                       ColourLayer(3, 0, 4, 4, 60, 70, 80, Bytes(16, 255), "photo [JPG90]"),
                       ColourLayer(0, 3, 8, 1, 30, 30, 30, Bytes(8, 255), "ink [PNGBW]")};
    const Bytes psd = WriteDocument(document);
    const CollectionPointer source(stratum::ImageLayer_ReadPSDFile(psd.data(), SInt32(psd.size()), 1, 0));
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->count, 7);
    // The source collection has to outlive the loop: its records are the expected values, and its
    // compressed bytes are read again for the reference drawing.
    const Bytes file = WriteCollection(*source);
    for (bool drawNow : {true, false}) {
        SCOPED_TRACE(drawNow);
        const CollectionPointer read = Read(file, drawNow);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->count, source->count);
        EXPECT_EQ(read->extentH, source->extentH);
        EXPECT_EQ(read->documentWidth, source->documentWidth);
        for (SInt32 index = 0; index < read->count; ++index) {
            SCOPED_TRACE(index);
            const LayerRecord& want = source->records[index];
            const LayerRecord& got = read->records[index];
            EXPECT_EQ(NameOf(got), NameOf(want));
            EXPECT_EQ(
                (std::vector<SInt32>{got.x, got.y, got.width, got.height, SInt32(got.flags), got.format,
                                     got.childCount, got.isSet, got.opacity, got.jpegQuality}),
                (std::vector<SInt32>{want.x, want.y, want.width, want.height, SInt32(want.flags), want.format,
                                     want.childCount, want.isSet, want.opacity, want.jpegQuality}));
            EXPECT_EQ(Flattened(got.region), Flattened(want.region));
            EXPECT_EQ(Flattened(got.buttonRegion), Flattened(want.buttonRegion));
            EXPECT_EQ(Flattened(got.toggleRegion), Flattened(want.toggleRegion));
            // Every record that is not a set must have compressed data, and a set must have none.
            // This keeps the skip on the next line from hiding a picture that was lost.
            ASSERT_EQ(want.compressedData != nullptr, !want.isSet);
            if (want.compressedData == nullptr) continue;
            // The picture the Photoshop read compressed, drawn the chunk reader's way.
            Handle reference = stratum::NewPointerDataReference(*want.compressedData, want.compressedSize);
            // Starting from null hands in no importer found for an earlier picture, so each
            // reference is chosen afresh.
            Component any = nullptr;
            GraphicsImportComponent importer = stratum::OpenAcceptingImporter(reference, any);
            DisposeHandle(reference);
            ASSERT_NE(importer, nullptr);
            GWorldPtr expected = nullptr;
            ASSERT_EQ(
                stratum::RenderImporterPicture(importer, want.width, want.height, want.format == 1, expected),
                noErr);
            CloseComponent(importer);
            // When drawn at once, this is the collection's own world. When deferred, got.image is
            // null and the render call below puts a new world here, which the test then owns.
            GWorldPtr drawn = got.image;
            if (!drawNow) {
                ASSERT_NE(got.importer, nullptr);
                ASSERT_EQ(stratum::RenderImporterPicture(got.importer, got.width, got.height, got.format == 1,
                                                         drawn),
                          noErr);
            }
            ASSERT_NE(drawn, nullptr);
            // The yardstick is the compressed picture drawn again, not the source's offscreen,
            // because JPEG and the reduced formats need not give back the original pixels.
            EXPECT_EQ(PixelsOf(drawn), PixelsOf(expected));
            if (want.format == 1) { // lossless, with alpha
                EXPECT_EQ(PixelsOf(drawn), PixelsOf(want.image));
            }
            // Only the world made for the deferred case is disposed here; in the other mode
            // `drawn` still belongs to the collection, while `expected` is the test's in both.
            if (!drawNow) DisposeGWorld(drawn);
            DisposeGWorld(expected);
        }
    }
}

} // namespace
