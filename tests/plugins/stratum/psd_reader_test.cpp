// The Photoshop layer reader: header checks, the walk with its sets and ignore rules, the
// records' order and geometry, pictures and regions, on files made by the tests.
#include "layer_fixtures.h"
#include "photoshop_fixtures.h"

#include "layers/clip_regions.h"
#include "readers/psd_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace photoshop_test;
using namespace layer_test;
using stratum::ImageLayer_ReadPSDFile;

// The result goes straight into a CollectionPointer, so a refused file shows up as a null pointer.
// The reader takes compress before removeInvisible, the reverse of the parameters here, so keep
// the swap when changing either call.
CollectionPointer Read(const Bytes& bytes, bool removeInvisible = false, bool compress = false) {
    return CollectionPointer(ImageLayer_ReadPSDFile(bytes.data(), SInt32(bytes.size()), compress ? 1 : 0,
                                                    removeInvisible ? 1 : 0));
}

// The alpha plane holds one 255 byte per pixel, so a width or height of 0 gives an empty plane.
// The fixed colour 200, 10, 10 is what the picture test later expects as 0xFFC80A0A.
WrittenLayer Opaque(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                    std::string name) {
    return ColourLayer(left, top, width, height, 200, 10, 10, Bytes(std::size_t(width * height), 255),
                       std::move(name));
}

// A set boundary: the opening one has no name of its own, the closing one carries the set's.
WrittenLayer Boundary(std::string name, bool hidden = false) {
    WrittenLayer layer;
    // 0x02 is the hidden bit, the same one the hidden plain layer below sets. A visible boundary
    // therefore carries 0x38 and a hidden one 0x3A.
    layer.flags = static_cast<unsigned char>(0x38 | 0x08 | (hidden ? 0x02 : 0));
    layer.name = std::move(name);
    return layer;
}

// Keeps the collection's own order, which is top-most first with a set ahead of its members.
// Expected lists therefore run opposite to the order in which the tests list their layers.
std::vector<std::string> Names(const LayerCollection& collection) {
    std::vector<std::string> names;
    for (SInt32 index = 0; index < collection.count; ++index)
        names.push_back(NameOf(collection.records[index]));
    return names;
}

TEST(PhotoshopReader, HeaderAndCountChecks) {
    // Each case copies this accepted document and changes one thing, so a refusal can come only
    // from that change.
    WrittenDocument good;
    good.layers.push_back(Opaque(0, 0, 4, 4, "a"));
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(WrittenDocument&);
        bool accepted;
    } cases[] = {
        {"good", [](WrittenDocument&) {}, true},
        {"version 2", [](WrittenDocument& d) { d.version = 2; }, false},
        {"first reserved byte", [](WrittenDocument& d) { d.reserved[0] = 1; }, false},
        {"last reserved byte", [](WrittenDocument& d) { d.reserved[5] = 0x80; }, false},
        {"negative count", [](WrittenDocument& d) { d.negativeCount = true; }, true},
        {"count beyond the data", [](WrittenDocument& d) { d.countOverride = 30000; }, false},
        {"count of one more record", [](WrittenDocument& d) { d.countOverride = 2; }, false},
        {"no blend signature", [](WrittenDocument& d) { d.layers[0].blendSignature = "8BIN"; }, false},
    };
    for (const Case& c : cases) {
        WrittenDocument document = good;
        c.change(document);
        // A negative count is a legal form in Photoshop files, where the sign says something about
        // the merged image's alpha. The reader must use the absolute value, so -1 still gives one
        // record.
        const CollectionPointer collection = Read(WriteDocument(document));
        EXPECT_EQ(collection != nullptr, c.accepted) << c.what;
        if (collection == nullptr) continue;
        EXPECT_EQ(collection->count, 1) << c.what;
        // No case sets a document size, so 40 by 30 are the fixture's defaults and change with
        // them.
        EXPECT_EQ(collection->documentWidth, 40);
        EXPECT_EQ(collection->documentHeight, 30);
    }
    Bytes bytes = WriteDocument(good);
    // Photoshop files begin with the characters 8BPS, so changing the first byte alone breaks the
    // signature.
    bytes[0] = '9';
    EXPECT_EQ(Read(bytes), nullptr);
    for (std::size_t cut : {std::size_t(0), std::size_t(25), std::size_t(40), bytes.size() / 2}) {
        const Bytes part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_EQ(Read(part), nullptr) << cut;
    }
    // Called directly because Read takes its pointer and size from one vector and cannot pair a
    // null pointer with a length of 100.
    EXPECT_EQ(ImageLayer_ReadPSDFile(nullptr, 100, 0, 0), nullptr);
}

TEST(PhotoshopReader, SetsAndIgnoredLayers) {
    // Boundaries pair up in file order: the first opens a set, the next closes it and becomes its
    // record. With two boundaries around A and B and Top after them, the result is Top, Set, B, A.
    // In the case with three boundaries, One closes the first set, B is a plain layer, and Two
    // opens a set that nothing closes, so it leaves no record.
    struct Case {
        const char* what;
        std::vector<WrittenLayer> layers; // bottom first, as files list them
        bool removeInvisible;
        std::vector<std::string> names; // top-most first
        // Runs parallel to names: a set's entry is the number of members that survived, and a
        // plain layer's or a member's is 0.
        std::vector<SInt32> childCounts;
    } cases[] = {
        {"set closed by a hidden record, kept",
         {Boundary(""), Opaque(0, 0, 2, 2, "A"), Opaque(0, 0, 2, 2, "B"), Boundary("Set", true),
          Opaque(0, 0, 2, 2, "Top")},
         false,
         {"Top", "Set", "B", "A"},
         {0, 2, 0, 0}},
        {"set closed by a hidden record, removed with its members",
         {Boundary(""), Opaque(0, 0, 2, 2, "A"), Opaque(0, 0, 2, 2, "B"), Boundary("Set", true),
          Opaque(0, 0, 2, 2, "Top")},
         true,
         {"Top"},
         {0}},
        {"set whose members are all ignored",
         {Boundary(""), Opaque(0, 0, 2, 2, "A [IG]"), Opaque(0, 0, 2, 2, "B [NI NR]"), Boundary("Set"),
          Opaque(0, 0, 2, 2, "Top")},
         false,
         {"Top"},
         {0}},
        {"set closed by an ignored record",
         {Opaque(0, 0, 2, 2, "Under"), Boundary(""), Opaque(0, 0, 2, 2, "A"), Boundary("Set [IG]")},
         false,
         {"Under"},
         {0}},
        {"a boundary inside a set closes it; sets do not nest",
         {Boundary(""), Opaque(0, 0, 2, 2, "A"), Boundary("One"), Opaque(0, 0, 2, 2, "B"), Boundary("Two")},
         false,
         {"B", "One", "A"},
         {0, 1, 0}},
        {"hidden plain layer with and without removal",
         {Opaque(0, 0, 2, 2, "Seen"),
          [] {
              WrittenLayer l = Opaque(0, 0, 2, 2, "Hidden");
              // Replaces the whole flag byte, leaving only the hidden bit, so this is an ordinary
              // layer and not a boundary. It is dropped because the case asks for invisible layers
              // to be removed.
              l.flags = 0x02;
              return l;
          }()},
         true,
         {"Seen"},
         {0}},
        {"height 0 dropped, width 0 kept",
         {Opaque(0, 0, 2, 0, "Flat"), Opaque(3, 0, 0, 2, "Thin")},
         false,
         {"Thin"},
         {0}},
    };
    for (const Case& c : cases) {
        WrittenDocument document;
        document.layers = c.layers;
        const CollectionPointer collection = Read(WriteDocument(document), c.removeInvisible);
        // An assertion that ends the test, since the lines after it dereference the collection.
        ASSERT_NE(collection, nullptr) << c.what;
        EXPECT_EQ(Names(*collection), c.names) << c.what;
        for (SInt32 index = 0; index < collection->count; ++index) {
            const LayerRecord& record = collection->records[index];
            EXPECT_EQ(record.childCount, c.childCounts[std::size_t(index)]) << c.what << " " << index;
            // A set left without members gets no record, so in these cases a record is a set
            // exactly when it has children.
            EXPECT_EQ(record.isSet != 0, record.childCount > 0) << c.what << " " << index;
        }
    }
    // When the ignore rules leave nothing, the reader returns null and not an empty collection, so
    // callers need no check for a count of 0.
    WrittenDocument allIgnored;
    allIgnored.layers = {Opaque(0, 0, 2, 2, "x [IG]")};
    EXPECT_EQ(Read(WriteDocument(allIgnored)), nullptr);
}

TEST(PhotoshopReader, PicturesAndRegionsOfPlainLayers) {
    WrittenDocument document;
    document.layers = {Opaque(0, 0, 3, 2, "Plain"), Opaque(1, 1, 3, 2, "Spot [NI]"),
                       Opaque(0, 0, 0, 2, "Thin")};
    const CollectionPointer collection = Read(WriteDocument(document));
    ASSERT_NE(collection, nullptr);
    // The bracketed tokens are cut from the stored name together with the space before them: "Spot
    // [NI]" becomes "Spot".
    ASSERT_EQ(Names(*collection), (std::vector<std::string>{"Thin", "Spot", "Plain"}));
    const LayerRecord& thin = collection->records[0];
    EXPECT_EQ(thin.image, nullptr);
    EXPECT_EQ(thin.region, nullptr);
    const LayerRecord& spot = collection->records[1];
    // NI suppresses only the picture. The region is still built from the layer's alpha, so a layer
    // can serve as a hit area without being drawn.
    EXPECT_EQ(spot.image, nullptr);
    ASSERT_NE(spot.region, nullptr);
    EXPECT_EQ(spot.flags & stratum::kLayerNoImage, stratum::kLayerNoImage);
    const LayerRecord& plain = collection->records[2];
    ASSERT_NE(plain.image, nullptr);
    ASSERT_NE(plain.region, nullptr);
    RgnHandle whole = NewRgn();
    // The arguments are left, top, right, bottom, so this is the full 3 by 2 layer. Handles differ
    // even for equal regions, which is why the flattened contents are compared.
    SetRectRgn(whole, 0, 0, 3, 2);
    EXPECT_EQ(Flattened(plain.region), Flattened(whole));
    DisposeRgn(whole);
    // The file index counts from 1 at the bottom of the file, so the last record here has index 1.
    // The convert test below uses it to find the same layer in the file.
    EXPECT_EQ(plain.fileIndex, 1);
    EXPECT_EQ(plain.format, stratum::kFormatPNG32);
    EXPECT_EQ(PixelsOf(plain.image), std::vector<std::uint32_t>(6, 0xFFC80A0A));
    // Each extent is the largest offset plus size over the layers. Spot decides both: 1 + 3 = 4
    // across and 1 + 2 = 3 down.
    EXPECT_EQ(collection->extentH, 4);
    EXPECT_EQ(collection->extentV, 3);
    // Thin counts as a plain layer although it has neither picture nor region.
    EXPECT_EQ(collection->plainCount, 3);
}

TEST(PhotoshopReader, RegionsFollowTheAlphaThreshold) {
    struct Case {
        // A pixel is inside when its alpha is strictly greater than the threshold. With threshold
        // 1, alpha 1 stays out and 2 goes in; with 255 nothing can be greater, so the region is
        // empty.
        UInt8 threshold;
        Bytes alpha; // 4 × 1
        std::vector<bool> inside;
    } cases[] = {
        {1, {0, 1, 2, 255}, {false, false, true, true}},
        {0, {0, 1, 2, 255}, {false, true, true, true}},
        {200, {0, 199, 201, 255}, {false, false, true, true}},
        {255, {0, 1, 2, 255}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        // Read has no threshold parameter. The reader gets the value through this object, which is
        // built before the read and gone before the next case builds its own.
        ReaderOptions options(1, c.threshold);
        WrittenDocument document;
        document.layers = {ColourLayer(0, 0, 4, 1, 9, 9, 9, c.alpha, "a")};
        const CollectionPointer collection = Read(WriteDocument(document));
        ASSERT_NE(collection, nullptr);
        RgnHandle expected = RegionOf(c.inside, 4, 1);
        RgnHandle empty = NewRgn();
        // RegionOf may return null when no pixel is inside, so an empty region stands in for the
        // comparison.
        EXPECT_EQ(Flattened(collection->records[0].region), Flattened(expected != nullptr ? expected : empty))
            << int(c.threshold);
        if (expected != nullptr) DisposeRgn(expected);
        DisposeRgn(empty);
    }
}

// Without alpha, non-white pixels are inside; with no white pixel at all, no region.
TEST(PhotoshopReader, RegionsOfLayersWithoutAlpha) {
    WrittenDocument document;
    WrittenLayer mixed;
    mixed.right = 3;
    mixed.bottom = 1;
    // Each entry is one colour plane, with no alpha plane among them. Read by column, the pixels
    // are white, then 10, 10, 10, then 255, 255, 254. The last is one step from white in blue
    // alone and must still count as inside.
    mixed.channels = {{0, {255, 10, 255}}, {1, {255, 10, 255}}, {2, {255, 10, 254}}};
    mixed.name = "mixed";
    WrittenLayer dark = mixed;
    dark.channels = {{0, {1, 2, 3}}, {1, {1, 2, 3}}, {2, {1, 2, 3}}};
    dark.name = "dark";
    WrittenLayer noRegion = mixed;
    noRegion.name = "off [NR]";
    document.layers = {mixed, dark, noRegion};
    const CollectionPointer collection = Read(WriteDocument(document));
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(Names(*collection), (std::vector<std::string>{"off", "dark", "mixed"}));
    // NR suppresses only the region; the picture is still made. Its pixels equal those of the
    // layer "mixed", which does get a region, so the token is the only cause.
    EXPECT_EQ(collection->records[0].region, nullptr);
    EXPECT_NE(collection->records[0].image, nullptr);
    EXPECT_EQ(collection->records[1].region, nullptr);
    RgnHandle expected = RegionOf({false, true, true}, 3, 1);
    EXPECT_EQ(Flattened(collection->records[2].region), Flattened(expected));
    DisposeRgn(expected);
}

TEST(PhotoshopReader, OpacityFlattensOntoWhiteExceptInTheAlphaFormat) {
    WrittenDocument document;
    // PNG24 has no alpha to carry the opacity, so the reader must blend it into the pixels. The
    // layer "alpha" names no format and gets the one with alpha.
    WrittenLayer flat = ColourLayer(0, 0, 2, 1, 255, 0, 100, Bytes{255, 255}, "flat [PNG24]");
    flat.opacity = 128;
    WrittenLayer alpha = ColourLayer(0, 0, 2, 1, 255, 0, 100, Bytes{255, 64}, "alpha");
    alpha.opacity = 128;
    document.layers = {flat, alpha};
    const CollectionPointer collection = Read(WriteDocument(document));
    ASSERT_NE(collection, nullptr);
    // straight alpha blend with weight 128 × 256 over white
    auto over = [](std::uint32_t source) {
        // Opacity 128 becomes the 16-bit weight 32768 out of 65535, and adding half of whole
        // rounds to the nearest value. Source 255 stays 255, 0 becomes 127 and 100 becomes 177, so
        // the expected pixel is 0xFFFF7FB1.
        const std::uint64_t weight = 255u * 32768u, whole = 255u * 65535u;
        return std::uint32_t((source * weight + 255 * (whole - weight) + whole / 2) / whole);
    };
    const std::uint32_t expected = 0xFF000000 | over(255) << 16 | over(0) << 8 | over(100);
    EXPECT_EQ(PixelsOf(collection->records[1].image), (std::vector<std::uint32_t>{expected, expected}));
    // These pixels are untouched: alpha 64 is still 0x40 and is not scaled by the opacity. The
    // opacity stays in the record for whoever draws the layer; applying it here too would count it
    // twice.
    EXPECT_EQ(PixelsOf(collection->records[0].image), (std::vector<std::uint32_t>{0xFFFF0064, 0x40FF0064}));
    EXPECT_EQ(collection->records[0].opacity, 128);
}

TEST(PhotoshopReader, SetBoundsInheritanceAndUnions) {
    WrittenDocument document;
    document.layers = {Boundary(""), Opaque(5, 5, 4, 4, "Normal [RO]"), Opaque(12, 8, 3, 3, "Toggle [TE]"),
                       Opaque(7, 20, 2, 2, "Spot [RE]"), Boundary("Button [NR, PNG24]")};
    const CollectionPointer collection = Read(WriteDocument(document));
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(Names(*collection), (std::vector<std::string>{"Button", "Spot", "Toggle", "Normal"}));
    const LayerRecord& set = collection->records[0];
    // The set's box is the union of its members' boxes. They span 5 to 15 across and 5 to 22 down,
    // which gives width 10 and height 17.
    EXPECT_EQ(set.x, 5);
    EXPECT_EQ(set.y, 5);
    EXPECT_EQ(set.width, 10);
    EXPECT_EQ(set.height, 17);
    // The set gathers its members' button bits with OR. RO contributes 0x90000, as the names test
    // shows, and the combined value is 0x690000 because both terms share 0x10000.
    EXPECT_EQ(set.flags & stratum::kLayerButtonBits, 0x90000u | 0x610000u);
    EXPECT_EQ(set.format, stratum::kFormatPNG24);
    // Members take the set's explicit no-region choice unless they chose themselves.
    EXPECT_EQ(collection->records[1].region != nullptr, true);
    EXPECT_EQ(collection->records[2].region, nullptr);
    EXPECT_EQ(collection->records[3].region, nullptr);
    for (SInt32 index = 1; index <= 3; ++index) {
        // Spot carries the inherited no-region flag too, although its RE token gave it a region.
        // Whether a record has a region must be read from its handle, not from this flag.
        EXPECT_EQ(collection->records[index].flags & stratum::kLayerNoRegion, stratum::kLayerNoRegion);
        EXPECT_EQ(collection->records[index].format, stratum::kFormatPNG24);
    }
    RgnHandle spot = NewRgn();
    // A set's region is relative to the set's own corner. Spot covers 7, 20 to 9, 22 on the
    // document, and taking off the corner 5, 5 gives 2, 15 to 4, 17.
    SetRectRgn(spot, 2, 15, 4, 17);
    EXPECT_EQ(Flattened(set.region), Flattened(spot));
    // Normal and Toggle are the members with button states, but both inherited NR and have no
    // region, so there is nothing to unite here.
    EXPECT_EQ(set.buttonRegion, nullptr);
    EXPECT_EQ(set.toggleRegion, nullptr);
    DisposeRgn(spot);
}

TEST(PhotoshopReader, ButtonAndToggleUnions) {
    WrittenDocument document;
    document.layers = {Boundary(""), Opaque(5, 5, 4, 4, "Normal [RO]"), Opaque(12, 8, 3, 3, "Toggle [TE]"),
                       Opaque(0, 0, 1, 1, "Plain"), Boundary("Button")};
    const CollectionPointer collection = Read(WriteDocument(document));
    ASSERT_NE(collection, nullptr);
    const LayerRecord& set = collection->records[0];
    ASSERT_EQ(set.childCount, 3);
    RgnHandle normal = NewRgn(), toggle = NewRgn(), plain = NewRgn(), all = NewRgn();
    // Plain at 0, 0 pulls the set's corner to the document's origin, so member coordinates need no
    // shift in this test.
    SetRectRgn(normal, 5, 5, 9, 9);
    SetRectRgn(toggle, 12, 8, 15, 11);
    SetRectRgn(plain, 0, 0, 1, 1);
    UnionRgn(normal, toggle, all);
    // QuickDraw lets the destination of UnionRgn be one of its sources, so the union can grow in
    // place.
    UnionRgn(all, plain, all);
    EXPECT_EQ(Flattened(set.region), Flattened(all));
    // The toggle state token marks a button as well, but not a plain button state.
    EXPECT_EQ(Flattened(set.buttonRegion), Flattened(normal));
    EXPECT_EQ(Flattened(set.toggleRegion), Flattened(toggle));
    for (RgnHandle region : {normal, toggle, plain, all})
        DisposeRgn(region);
}

TEST(PhotoshopReader, NamesFromTheFile) {
    struct Case {
        const char* what;
        // Literals with hex escapes are split before a following e, because the compiler would
        // otherwise read that letter as another hex digit.
        std::string pascal;
        std::u16string unicode;
        bool writeUnicode;
        std::string expected;
        // Compared as a whole and not masked, so an extra bit fails the case. RO inside the
        // Unicode name adds 0x90000 to the 0x1 that the other cases have alone.
        UInt32 flags;
    } cases[] = {
        {"luni spelling wins", "Plain", u"\u00DCn\u00EFcode [RO]", true, "\u00DCn\u00EFcode", 0x90001},
        {"pascal UTF-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         u"", false,
         "Gr\u00FC\u00DF"
         "e",
         0x1},
        {"invalid bytes", "a\xFF\xC3(b\xE2\x82", u"", false, "a\uFFFD\uFFFD(b\uFFFD", 0x1},
        {"lone surrogate", "x", u"a\xD800z", true, "a\uFFFDz", 0x1},
        {"pair", "x", u"\U0001F600", true, "\U0001F600", 0x1},
        {"cut between characters", std::string(255, '\xFF'), u"", false,
         [] {
             std::string s;
             // Each invalid byte turns into U+FFFD, three bytes in UTF-8. The stored name holds at
             // most 255 bytes, so 85 replacements fill it exactly.
             for (int i = 0; i < 85; ++i)
                 s += "\uFFFD";
             return s;
         }(),
         0x1},
        {"luni cut between characters", "x", std::u16string(200, u'\u00E9'), true,
         [] {
             std::string s;
             // Each of the 200 characters takes two bytes. 127 of them make 254 bytes, and a 128th
             // would need 256, so one byte stays unused rather than holding half a character.
             for (int i = 0; i < 127; ++i)
                 s += "\u00E9";
             return s;
         }(),
         0x1},
    };
    for (const Case& c : cases) {
        WrittenDocument document;
        WrittenLayer layer = Opaque(0, 0, 2, 2, c.pascal);
        layer.unicodeName = c.unicode;
        layer.writeUnicode = c.writeUnicode;
        document.layers = {layer};
        const CollectionPointer collection = Read(WriteDocument(document));
        ASSERT_NE(collection, nullptr) << c.what;
        EXPECT_EQ(NameOf(collection->records[0]), c.expected) << c.what;
        EXPECT_EQ(collection->records[0].flags, c.flags) << c.what;
    }
}

TEST(PhotoshopReader, GeometryThatDoesNotFitIsKeptWithoutPicture) {
    WrittenDocument document;
    WrittenLayer wide;
    wide.left = -5;
    // From -5 to 40000 is 40005 across, more than the 16-bit coordinates of a QuickDraw rectangle
    // can hold.
    wide.right = 40000;
    wide.bottom = 1;
    wide.name = "wide";
    WrittenLayer overflowing;
    overflowing.left = INT32_MIN;
    // The true width is 4294967295, which does not fit a signed 32-bit value, so the reader has to
    // limit it to INT32_MAX instead of letting it wrap.
    overflowing.right = INT32_MAX;
    overflowing.top = -3;
    overflowing.bottom = 2;
    overflowing.name = "overflowing";
    document.layers = {wide, overflowing, Opaque(1, 1, 2, 2, "small")};
    const CollectionPointer collection = Read(WriteDocument(document));
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(Names(*collection), (std::vector<std::string>{"small", "overflowing", "wide"}));
    EXPECT_EQ(collection->records[2].width, 40005);
    EXPECT_EQ(collection->records[1].width, INT32_MAX);
    for (SInt32 index = 1; index <= 2; ++index) {
        EXPECT_EQ(collection->records[index].image, nullptr);
        EXPECT_EQ(collection->records[index].region, nullptr);
    }
    EXPECT_NE(collection->records[0].image, nullptr);
    // The extent saturates as well: adding the offset to a width already at INT32_MAX must not
    // overflow.
    EXPECT_EQ(collection->extentH, INT32_MAX);
    EXPECT_EQ(collection->extentV, 8); // |-3| + 5
}

TEST(PhotoshopReader, LayerAboveThePixelLimitFailsTheRead) {
    WrittenDocument document;
    WrittenLayer tall;
    // 20000 still fits 16-bit coordinates, unlike the widths in the test above. Here the whole
    // read fails instead of keeping a record without a picture.
    tall.bottom = 20000;
    tall.right = 1;
    tall.name = "tall";
    document.layers = {tall};
    EXPECT_EQ(Read(WriteDocument(document)), nullptr);
}

TEST(PhotoshopReader, RegionAbove32767BytesFailsAndIsReported) {
    ReportRecorder recorder;
    constexpr int kSide = 256;
    // Lone dots on even rows and columns are costly for a region, which stores 16-bit positions
    // where a row changes. One dotted row has 128 runs, so 256 positions or 512 bytes, and 64 such
    // rows already reach 32768 bytes; there are 128.
    Bytes dots(kSide * kSide, 0);
    for (int y = 0; y < kSide; y += 2)
        for (int x = 0; x < kSide; x += 2)
            dots[std::size_t(y * kSide + x)] = 255;
    WrittenDocument document;
    document.layers = {ColourLayer(0, 0, kSide, kSide, 1, 2, 3, dots, "dots")};
    EXPECT_EQ(Read(WriteDocument(document)), nullptr);
    // Exactly one message must be recorded for the failed read, and the next line relies on there
    // being a first one.
    ASSERT_EQ(ReportRecorder::Messages().size(), 1u);
    EXPECT_NE(ReportRecorder::Messages()[0].find("32Kbytes"), std::string::npos);
    // The same layer without a region reads.
    document.layers[0].name = "dots [NR]";
    EXPECT_NE(Read(WriteDocument(document)), nullptr);
}

// The two flags go unchanged to MakeConvertPSD, and the list at the end runs all four combinations
// as separate tests.
class ConvertLayers : public testing::TestWithParam<std::pair<bool, bool>> {};

// Each layer's region equals the test's own from convert's reading of its pixels.
TEST_P(ConvertLayers, RegionsEqualTheTestsOwn) {
    const std::string folder = TemporaryFolder();
    const std::string path = MakeConvertPSD(folder, GetParam().first, GetParam().second);
    const Bytes bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    const CollectionPointer collection = Read(bytes);
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(collection->count, 2);
    for (SInt32 index = 0; index < 2; ++index) {
        const LayerRecord& record = collection->records[index];
        // The record's file index selects the image, not the loop index, because records run from
        // the top and the file from the bottom.
        const RgbaImage layer = ConvertImage(path, record.fileIndex);
        ASSERT_EQ(record.width, layer.width);
        ASSERT_EQ(record.height, layer.height);
        const std::size_t pixels = std::size_t(layer.width * layer.height);
        // These two facts choose the rule the reader must have used: a pixel that is not fully
        // opaque means alpha decides; otherwise white pixels are outside.
        bool translucent = false, white = false;
        for (std::size_t i = 0; i < pixels; ++i) {
            translucent = translucent || layer.rgba[i * 4 + 3] != 255;
            white = white || (layer.rgba[i * 4] == 255 && layer.rgba[i * 4 + 1] == 255 &&
                              layer.rgba[i * 4 + 2] == 255);
        }
        // Alpha must exceed 1, matching the first threshold case above. In an opaque layer a pixel
        // is outside only when all three colours are 255.
        std::vector<bool> inside(pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            inside[i] = translucent ? layer.rgba[i * 4 + 3] > 1
                                    : !(layer.rgba[i * 4] == 255 && layer.rgba[i * 4 + 1] == 255 &&
                                        layer.rgba[i * 4 + 2] == 255);
        // An opaque layer without a white pixel is expected to have no region at all, as with
        // "dark" above, so null is a valid expectation here.
        RgnHandle expected = translucent || white ? RegionOf(inside, layer.width, layer.height) : nullptr;
        EXPECT_EQ(Flattened(record.region), Flattened(expected)) << index;
        if (expected != nullptr) DisposeRgn(expected);
        ASSERT_NE(record.image, nullptr);
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Files, ConvertLayers,
                         testing::Values(std::pair{false, true}, std::pair{false, false},
                                         std::pair{true, true}, std::pair{true, false}));

} // namespace
