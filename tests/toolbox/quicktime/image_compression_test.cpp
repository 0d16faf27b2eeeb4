// Image Compression Manager: the description's big-endian layout, the compressors' whole
// files (read back by the test's own decoders, within GetMaxCompressionSize), and the
// decompressor's geometry (scaling, source parts, matrices, masks, the port's clip) and
// graphics modes, each checked against a reference computed here from known pixels.
#include "../images/image_fixtures.h"
#include "../images/mode_reference.h"

#include <toolbox/image_compression.h>
#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using image_test::Argb;
using image_test::Picture;

// A world of a picture's pixels (pixel format 0 or k32ARGBPixelFormat), disposed with its owner.
struct World {
    GWorldPtr world = nullptr;
    // Rect lists top, left, bottom, right, so the height goes in before the width. Each pixel is
    // then written once, so a test starts from known contents instead of whatever the new world
    // held.
    World(int width, int height, OSType format = k32ARGBPixelFormat, std::uint32_t fill = 0xFFFFFFFF) {
        const Rect bounds{0, 0, SInt16(height), SInt16(width)};
        EXPECT_EQ(QTNewGWorld(&world, format, &bounds, nullptr, nullptr, 0), noErr);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                set(x, y, fill);
    }
    // The delegated constructor creates the world and fills it white, and the picture then
    // replaces each pixel. Values are stored unchanged, alpha byte included, even when the format
    // is 0.
    World(const Picture& picture, OSType format = k32ARGBPixelFormat)
        : World(picture.width, picture.height, format) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                set(x, y, picture.at(x, y));
    }
    ~World() { DisposeGWorld(world); }
    // A copy would hold the same world pointer, and both destructors would dispose it.
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // The row offset is counted in bytes and added before the cast; x then counts 32-bit pixels.
    // With 32 row bytes, pixel (2, 1) lies 32 + 8 = 40 bytes in. Rows may be longer than width ×
    // 4, so the offset must come from rowBytes.
    std::uint32_t& pixel(int x, int y) const {
        return reinterpret_cast<std::uint32_t*>(world->pixMap.baseAddr + y * world->pixMap.rowBytes)[x];
    }
    void set(int x, int y, std::uint32_t value) const { pixel(x, y) = value; }
    PixMapHandle map() const { return GetGWorldPixMap(world); }
    Picture picture() const {
        // The port rectangle starts at (0, 0), so its right and bottom edges are the width and
        // height. The pixels are pushed row by row, the order in which Picture is indexed.
        const int width = world->portRect.right, height = world->portRect.bottom;
        Picture result{width, height, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                result.argb.push_back(pixel(x, y));
        return result;
    }
};

// An image description handle, disposed with its owner.
struct Description {
    // A cleared 86-byte handle is what WriteImageDescription and FCompressImage are given to fill.
    // Code that has a new handle made instead disposes this one first, and the destructor then
    // releases whichever handle is held last.
    ImageDescriptionHandle handle = NewHandleClear(86);
    ~Description() { DisposeHandle(handle); }
    // The result is a decoded copy. Changing it leaves the handle as it was until
    // WriteImageDescription stores it again.
    ImageDescriptionFields fields() const {
        ImageDescriptionFields result;
        EXPECT_EQ(ReadImageDescription(handle, result), noErr);
        return result;
    }
};

// The raw description and data of a world's pixels.
struct RawImage {
    Description description;
    // Points into the source world's own pixels and is not owned here, so the world must outlive
    // this object. Only the description is released with it.
    Ptr data = nullptr;
    explicit RawImage(const World& source) {
        // The next call stores a new handle over this field, so the one made by the member
        // initialiser has to go first or it would leak.
        DisposeHandle(description.handle);
        EXPECT_EQ(MakeImageDescriptionForPixMap(source.map(), &description.handle), noErr);
        data = GetPixBaseAddr(source.map());
    }
};

using image_test::SamePixels;

TEST(ImageDescriptions, LayoutIsBigEndianWithDataSizeAt44) {
    // Width and height differ, so a layout that swapped the two would fail the checks at offsets
    // 32 and 34.
    World world(5, 3);
    Description description;
    DisposeHandle(description.handle);
    ASSERT_EQ(MakeImageDescriptionForPixMap(world.map(), &description.handle), noErr);
    ASSERT_EQ(GetHandleSize(description.handle), 86);
    // This address is read again after WriteImageDescription below, so the last data size check
    // also relies on the description being rewritten in place.
    const auto* bytes = reinterpret_cast<const unsigned char*>(*description.handle);
    EXPECT_EQ(ReadBigEndian32(bytes + 0), 86u);
    EXPECT_EQ(ReadBigEndian32(bytes + 4), kRawCodecType);
    EXPECT_EQ(ReadBigEndian16(bytes + 32), 5);
    EXPECT_EQ(ReadBigEndian16(bytes + 34), 3);
    EXPECT_EQ(ReadBigEndian32(bytes + 36), 0x00480000u);
    EXPECT_EQ(ReadBigEndian32(bytes + 40), 0x00480000u);
    // The data size covers whole rows with any padding, so it is the world's row bytes times 3 and
    // not necessarily 5 × 4 × 3 = 60.
    EXPECT_EQ(ReadBigEndian32(bytes + 44), UInt32(GetPixRowBytes(world.map()) * 3));
    EXPECT_EQ(ReadBigEndian16(bytes + 48), 1);
    EXPECT_EQ(ReadBigEndian16(bytes + 82), 32);
    EXPECT_EQ(ReadBigEndian16(bytes + 84), 0xFFFF);

    ImageDescriptionFields fields = description.fields();
    // Four different bytes, so any wrong byte order shows up when offset 44 is read back.
    fields.dataSize = 0x01020304;
    ASSERT_EQ(WriteImageDescription(description.handle, fields), noErr);
    EXPECT_EQ(ReadBigEndian32(bytes + 44), 0x01020304u);
    // One byte less than the 86 a description needs, the largest size that must still be refused.
    Handle tooShort = NewHandleClear(85);
    EXPECT_EQ(ReadImageDescription(tooShort, fields), paramErr);
    DisposeHandle(tooShort);
}

TEST(Compressors, WriteWholeFilesWithinTheirMaximum) {
    // A GIF colour table has at most 256 entries, so an exact comparison needs a picture with few
    // enough colours; that case uses the blocks and the others the pattern.
    const Picture pattern = image_test::Pattern(23, 17, true), blocks = image_test::Blocks(23, 17);
    // Each case pairs a codec with an independent decoder. The exact flag is off for JPEG, which
    // is lossy: its decoded width is checked but its pixels are not. The depth is the one the
    // description must report, 32 where alpha is written and 24 where it is not.
    struct Case {
        CodecType type;
        const Picture* picture;
        std::function<Picture(const std::vector<unsigned char>&)> decode;
        bool exact;
        SInt16 depth;
    };
    // BMP and JPEG carry no alpha, so their result is held against the pattern with alpha forced
    // to 255: 0x40102030 becomes 0xFF102030, the colour bytes unchanged.
    Picture opaque = pattern;
    for (std::uint32_t& pixel : opaque.argb)
        pixel |= 0xFF000000u;
    const Case cases[] = {
        {kPNGCodecType, &pattern, image_test::DecodePNG, true, 32},
        {kWindowsRawCodecType, &pattern, image_test::DecodeBMP24, true, 24},
        {kGIFCodecType, &blocks, image_test::DecodeGIF, true, 24},
        {kJPEGCodecType, &pattern, image_test::DecodeJPEG, false, 24},
    };
    for (const Case& c : cases) {
        World world(*c.picture);
        const Rect bounds{0, 0, 17, 23};
        // The reported maximum sizes the buffer and is also passed as the compressor's limit, so a
        // maximum that is too small makes the compression itself fail.
        long maximum = 0;
        ASSERT_EQ(
            GetMaxCompressionSize(world.map(), &bounds, 32, codecNormalQuality, c.type, nullptr, &maximum),
            noErr);
        std::vector<char> data(static_cast<std::size_t>(maximum), 0);
        Description description;
        ASSERT_EQ(FCompressImage(world.map(), &bounds, 32, codecNormalQuality, c.type, nullptr, nullptr, 0,
                                 maximum, nullptr, nullptr, description.handle, data.data()),
                  noErr);
        const ImageDescriptionFields fields = description.fields();
        EXPECT_EQ(fields.codecType, c.type);
        EXPECT_EQ(fields.width, 23);
        EXPECT_EQ(fields.height, 17);
        EXPECT_EQ(fields.depth, c.depth);
        // These two checks stop the test before the data is sliced; a size above the maximum would
        // put the end of the range past the buffer.
        ASSERT_GT(fields.dataSize, 0);
        ASSERT_LE(fields.dataSize, maximum);
        // Only the reported number of bytes goes to the decoder, so a data size that is too short
        // cuts the file instead of being hidden by the rest of the buffer.
        const std::vector<unsigned char> file(data.begin(), data.begin() + fields.dataSize);
        const Picture decoded = c.decode(file);
        ASSERT_EQ(decoded.width, 23);
        const Picture& expected = c.type == kPNGCodecType || c.type == kGIFCodecType ? *c.picture : opaque;
        if (c.exact) {
            EXPECT_TRUE(SamePixels(decoded, expected)) << fields.codecType;
        }

        // A buffer one byte short is refused.
        EXPECT_EQ(FCompressImage(world.map(), &bounds, 32, codecNormalQuality, c.type, nullptr, nullptr, 0,
                                 fields.dataSize - 1, nullptr, nullptr, description.handle, data.data()),
                  codecSpatialErr);
    }
    // A part of the world, clipped to its bounds; a device-format world has no alpha to write.
    World device(pattern, 0);
    // Rows 10 to 30 and columns 20 to 40 reach past the 23 × 17 world. What remains is 23 - 20 = 3
    // columns and 17 - 10 = 7 rows, and the decoded pixel (0, 0) is the pattern's (20, 10).
    const Rect part{10, 20, 30, 40};
    std::vector<char> data(100000);
    Description description;
    ASSERT_EQ(FCompressImage(device.map(), &part, 32, codecNormalQuality, kPNGCodecType, nullptr, nullptr, 0,
                             100000, nullptr, nullptr, description.handle, data.data()),
              noErr);
    const Picture decoded = image_test::DecodePNG(
        std::vector<unsigned char>(data.begin(), data.begin() + description.fields().dataSize));
    ASSERT_EQ(decoded.width, 3);
    ASSERT_EQ(decoded.height, 7);
    EXPECT_EQ(decoded.at(0, 0), pattern.at(20, 10) | 0xFF000000u); // a device world's alpha is not written
    EXPECT_EQ(description.fields().depth, 24);
    long size = 0;
    EXPECT_EQ(GetMaxCompressionSize(device.map(), &part, 32, 0, MakeFourCharCode("????"), nullptr, &size),
              codecUnimpErr);
    // Nothing of this rectangle is left after clipping to the world, which is an error and not a
    // maximum of zero.
    const Rect outside{50, 50, 60, 60};
    EXPECT_EQ(GetMaxCompressionSize(device.map(), &outside, 32, 0, kPNGCodecType, nullptr, &size), paramErr);
}

// The destination pixel (x, y) takes the source pixel under the inverse image of its centre.
Picture Reference(const Picture& source, const Picture& destination, const Rect& sourceRect,
                  const std::function<bool(double, double, double&, double&)>& inverse,
                  const std::function<bool(int, int)>& writable) {
    // Starting from the destination means that each pixel skipped below must come out unchanged,
    // so drawing outside the mask, the clip or the image's area is caught as well.
    Picture expected = destination;
    for (int y = 0; y < destination.height; ++y)
        for (int x = 0; x < destination.width; ++x) {
            double u = 0, v = 0;
            // Sampling at the centre decides which source pixel is meant. Mirrored over a width of
            // 10, column 0 gives 10 - 0.5 = 9.5 and so column 9; without the half it would give
            // 10, which is outside the source.
            if (!writable(x, y) || !inverse(x + 0.5, y + 0.5, u, v)) continue;
            // Floor, not truncation: with the image placed at x = 3, column 2 gives 2.5 - 3 =
            // -0.5. Floor makes that -1, which is rejected, while truncation would make it 0 and
            // paint an extra column.
            const int su = int(std::floor(u)), sv = int(std::floor(v));
            // The limit is the source rectangle and not the whole picture, so neighbours of a
            // drawn part never count as expected pixels. Right and bottom edges are exclusive.
            if (su < sourceRect.left || su >= sourceRect.right || sv < sourceRect.top ||
                sv >= sourceRect.bottom)
                continue;
            expected.at(x, y) = source.at(su, sv);
        }
    return expected;
}

// A matrix that turns by 30 degrees about (5, 4) and then moves by (4, 4).
MatrixRecord Turned() {
    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    // (5, 4) is the centre of the 10 × 8 source, and the move takes it to (9, 8). The translation
    // has to come second, since the rotation is about a point in source coordinates.
    RotateMatrix(&matrix, Long2Fix(30), Long2Fix(5), Long2Fix(4));
    TranslateMatrix(&matrix, Long2Fix(4), Long2Fix(4));
    return matrix;
}

// The inverse of the affine map the matrix's fixed-point entries hold.
std::function<bool(double, double, double&, double&)> InverseOf(const MatrixRecord& m) {
    // The entries follow the row-vector convention: x = a·u + c·v + tx and y = b·u + d·v + ty.
    // Reading them back from the record, instead of recomputing sines, gives the reference the
    // same fixed-point rounding that the drawing sees. The third column is taken to be that of an
    // affine matrix.
    const double a = Fix2X(m.matrix[0][0]), b = Fix2X(m.matrix[0][1]), c = Fix2X(m.matrix[1][0]),
                 d = Fix2X(m.matrix[1][1]), tx = Fix2X(m.matrix[2][0]), ty = Fix2X(m.matrix[2][1]);
    // Must not be zero, as the next line divides by it. A pure rotation gives about 1.
    const double determinant = a * d - b * c;
    const double ia = d / determinant, ib = -b / determinant, ic = -c / determinant, id = a / determinant;
    // Chosen so that (tx, ty) maps back to (0, 0). For a quarter turn moved right by 8 (a = 0, b =
    // 1, c = -1, d = 0, tx = 8) this gives itx = 0 and ity = 8, hence u = y and v = 8 - x.
    const double itx = -(tx * ia + ty * ic), ity = -(tx * ib + ty * id);
    // Captured by value because the returned function outlives these locals.
    return [=](double x, double y, double& u, double& v) {
        u = ia * x + ic * y + itx;
        v = ib * x + id * y + ity;
        return true;
    };
}

TEST(Decompression, GeometryFollowsRectanglesMatricesMasksAndTheClip) {
    const Picture source = image_test::Pattern(10, 8);
    const std::uint32_t grey = Argb(255, 90, 90, 90);
    auto everywhere = [](int, int) { return true; };
    // The draw function makes the call under test; the inverse and the writable test state the
    // same geometry independently, and Reference turns them into the expected pixels.
    struct Case {
        std::string name;
        std::function<OSErr(RawImage&, World&)> draw;
        Rect sourceRect;
        std::function<bool(double, double, double&, double&)> inverse;
        std::function<bool(int, int)> writable;
    };
    const Rect whole{0, 0, 8, 10};
    const Case cases[] = {
        {"same size at (3, 2)",
         [](RawImage& image, World& to) {
             // Top 2, left 3, bottom 10, right 13: the same 10 × 8 size as the source, so nothing
             // is scaled.
             const Rect target{2, 3, 10, 13};
             return DecompressImage(image.data, image.description.handle, to.map(), nullptr, &target, srcCopy,
                                    nullptr);
         },
         whole,
         [](double x, double y, double& u, double& v) {
             u = x - 3;
             v = y - 2;
             return true;
         },
         everywhere},
        {"doubled",
         [](RawImage& image, World& to) {
             // Twice the source in both directions, which fills the 20 × 16 world. Column 3
             // samples 3.5 / 2 = 1.75, source column 1.
             const Rect target{0, 0, 16, 20};
             return DecompressImage(image.data, image.description.handle, to.map(), nullptr, &target, srcCopy,
                                    nullptr);
         },
         whole,
         [](double x, double y, double& u, double& v) {
             u = x / 2;
             v = y / 2;
             return true;
         },
         everywhere},
        {"a part, moved",
         [](RawImage& image, World& to) {
             // Columns 4 to 9 move to 1 to 6 and rows 2 to 6 move to 10 to 14, so the inverse adds
             // 3 to x and takes 8 from y.
             const Rect part{2, 4, 6, 9}, target{10, 1, 14, 6};
             return DecompressImage(image.data, image.description.handle, to.map(), &part, &target, srcCopy,
                                    nullptr);
         },
         Rect{2, 4, 6, 9},
         [](double x, double y, double& u, double& v) {
             u = x + 3;
             v = y - 8;
             return true;
         },
         everywhere},
        {"through a mask",
         [](RawImage& image, World& to) {
             const Rect target{0, 0, 8, 10};
             ScopedRgn mask;
             // SetRectRgn takes left, top, right, bottom, unlike the Rect initialisers. The mask
             // covers columns 2 to 5 from row 1 down; its bottom at 20 lies below the image and
             // limits nothing.
             SetRectRgn(mask, 2, 1, 6, 20);
             return DecompressImage(image.data, image.description.handle, to.map(), nullptr, &target, srcCopy,
                                    mask);
         },
         whole,
         [](double x, double y, double& u, double& v) {
             u = x;
             v = y;
             return true;
         },
         [](int x, int y) { return x >= 2 && x < 6 && y >= 1; }},
        {"within the current port's clip",
         [](RawImage& image, World& to) {
             CGrafPtr saved = nullptr;
             GetGWorld(&saved, nullptr);
             // ClipRect changes the clip of the current port, so the destination has to be current
             // first. The clip leaves rows 3 and 4 and is wider than the world, so columns are not
             // limited.
             SetGWorld(to.world, nullptr);
             const Rect clip{3, 0, 5, 40}, target{0, 0, 8, 10};
             ClipRect(&clip);
             const OSErr status = DecompressImage(image.data, image.description.handle, to.map(), nullptr,
                                                  &target, srcCopy, nullptr);
             // The destination is disposed at the end of the caller's loop pass, so it must not
             // stay the current port.
             SetGWorld(saved, nullptr);
             return status;
         },
         whole,
         [](double x, double y, double& u, double& v) {
             u = x;
             v = y;
             return true;
         },
         [](int, int y) { return y >= 3 && y < 5; }},
        {"quarter turn about the origin, then moved right",
         [](RawImage& image, World& to) {
             MatrixRecord matrix;
             SetIdentityMatrix(&matrix);
             // The turn sends (u, v) to (-v, u), which puts the image at columns -8 to 0. The move
             // by 8 brings it back into the world, where it is 8 wide and 10 high.
             RotateMatrix(&matrix, Long2Fix(90), 0, 0);
             TranslateMatrix(&matrix, Long2Fix(8), 0);
             return FDecompressImage(image.data, image.description.handle, to.map(), nullptr, &matrix,
                                     srcCopy, nullptr, nullptr, nullptr, codecHighQuality, nullptr, 0,
                                     nullptr, nullptr);
         },
         // (u, v) -> (8 - v, u)
         whole,
         [](double x, double y, double& u, double& v) {
             u = y;
             v = 8 - x;
             return true;
         },
         everywhere},
        {"mirrored left to right",
         [](RawImage& image, World& to) {
             MatrixRecord matrix;
             SetIdentityMatrix(&matrix);
             // A horizontal scale of -1 sends u to -u, and the move by 10, the source width, makes
             // that 10 - u.
             matrix.matrix[0][0] = FixRatio(-1, 1);
             TranslateMatrix(&matrix, Long2Fix(10), 0);
             return FDecompressImage(image.data, image.description.handle, to.map(), nullptr, &matrix,
                                     srcCopy, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr);
         },
         whole,
         [](double x, double y, double& u, double& v) {
             u = 10 - x;
             v = y;
             return true;
         },
         everywhere},
        {"turned 30 degrees about the centre",
         [](RawImage& image, World& to) {
             const MatrixRecord matrix = Turned();
             return FDecompressImage(image.data, image.description.handle, to.map(), nullptr, &matrix,
                                     srcCopy, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr);
         },
         whole, InverseOf(Turned()), everywhere},
    };
    World from(source);
    for (const Case& c : cases) {
        // A fresh destination for each case, so that pixels drawn by one case cannot satisfy the
        // next.
        World to(20, 16, k32ARGBPixelFormat, grey);
        const Picture before = to.picture();
        RawImage image(from);
        ASSERT_EQ(c.draw(image, to), noErr) << c.name;
        EXPECT_TRUE(SamePixels(to.picture(), Reference(source, before, c.sourceRect, c.inverse, c.writable)))
            << c.name;
    }
}

TEST(Decompression, GraphicsModesFollowTheirFormulas) {
    // Sources of every interesting alpha; the destination's pixels vary too.
    Picture source{8,
                   1,
                   {Argb(255, 200, 100, 50), Argb(0, 200, 100, 50), Argb(128, 255, 255, 255),
                    Argb(64, 0, 0, 0), Argb(200, 10, 250, 128), Argb(1, 255, 0, 255),
                    Argb(255, 255, 255, 255), Argb(128, 30, 40, 50)}};
    const Picture backdrop{8,
                           1,
                           {Argb(255, 0, 0, 0), Argb(255, 255, 255, 255), Argb(128, 40, 80, 120),
                            Argb(0, 90, 90, 90), Argb(255, 12, 34, 56), Argb(77, 255, 0, 0),
                            Argb(255, 1, 2, 3), Argb(255, 60, 200, 20)}};
    // White and a colour with three different components; the second reveals channels that are
    // mixed up.
    const RGBColor colours[] = {{0xFF00, 0xFF00, 0xFF00}, {0x4000, 0x8000, 0xC000}};
    const SInt16 modes[] = {srcCopy, ditherCopy, blend, transparent, 256, 257, 258, 259, 260, 261};
    World from(source);
    for (OSType format : {OSType{k32ARGBPixelFormat}, OSType{0}})
        for (const RGBColor& colour : colours)
            for (SInt16 mode : modes) {
                // The backdrop must be laid anew for each combination, because the formulas depend
                // on what the destination held before.
                World to(backdrop, format);
                CGrafPtr saved = nullptr;
                GetGWorld(&saved, nullptr);
                SetGWorld(to.world, nullptr);
                // Some modes take the operation colour and others the background colour. Setting
                // both to the same value lets one colour argument serve for each mode in the
                // reference.
                OpColor(&colour);
                RGBBackColor(&colour);
                RawImage image(from);
                const Rect target{0, 0, 1, 8};
                const OSErr status = DecompressImage(image.data, image.description.handle, to.map(), nullptr,
                                                     &target, mode, nullptr);
                // Restored before the assertion: a failed ASSERT leaves the function and disposes
                // the destination, which would otherwise still be the current port.
                SetGWorld(saved, nullptr);
                ASSERT_EQ(status, noErr) << mode;
                Picture expected = backdrop;
                // The target is 8 × 1 like the source, so source pixel x meets backdrop pixel x.
                // The last argument tells the reference whether the destination is an ARGB world
                // or a device one.
                for (int x = 0; x < 8; ++x)
                    expected.at(x, 0) =
                        image_test::Blend(mode, source.at(x, 0), backdrop.at(x, 0), colour, format != 0);
                EXPECT_TRUE(SamePixels(to.picture(), expected))
                    << "mode " << mode << (format ? " ARGB" : " device") << " colour " << colour.red;
            }
    // Mode 36 leaves out exactly the key colour: white here.
    World to(backdrop);
    RawImage image(from);
    const Rect target{0, 0, 1, 8};
    // The mode passed is 1, which is not in the list drawn above; the call reports paramErr
    // instead of falling back to a copy.
    EXPECT_EQ(DecompressImage(image.data, image.description.handle, to.map(), nullptr, &target, 1, nullptr),
              paramErr);
}

// A part of a world described in place (its top-left pixel's address, the world's row
// bytes as the row length, height × row bytes of data) decompresses in the alpha modes
// through a mask: pixels outside the mask stay, the others follow the mode's formula.
TEST(Decompression, PartOfAWorldInPlaceThroughAMaskInTheAlphaModes) {
    const Picture source = image_test::Pattern(12, 8, true);
    const Picture backdrop = image_test::Pattern(10, 10);
    World from(source);
    const int left = 3, top = 2, width = 6, height = 4;
    const SInt32 rowBytes = GetPixRowBytes(from.map());
    const RGBColor colour{0x8000, 0x4000, 0xC000};
    for (SInt16 mode : {256, 257, 258, 259, 260, 261}) {
        World to(backdrop);
        Description description;
        ImageDescriptionFields fields;
        fields.codecType = kRawCodecType;
        fields.width = width;
        fields.height = height;
        fields.depth = 32;
        // The row length follows from data size divided by height. It must be the world's full
        // row, although only 6 of its 12 pixels are used, or the second row would be read from the
        // wrong place.
        fields.dataSize = height * rowBytes;
        ASSERT_EQ(WriteImageDescription(description.handle, fields), noErr);
        // Two rows down and 3 pixels of 4 bytes in, so the image's pixel (0, 0) is the world's (3,
        // 2).
        Ptr data = GetPixBaseAddr(from.map()) + top * rowBytes + left * 4;
        ScopedRgn mask;
        SetRectRgn(mask, 0, 0, 4, 10); // the left part of the destination only
        CGrafPtr saved = nullptr;
        GetGWorld(&saved, nullptr);
        SetGWorld(to.world, nullptr);
        OpColor(&colour);
        // Same size as the part, placed at (1, 1), so the offsets in the reference below are plain
        // shifts without scaling.
        const Rect target{1, 1, SInt16(1 + height), SInt16(1 + width)};
        const OSErr status = DecompressImage(data, description.handle, to.map(), nullptr, &target, mode, mask);
        SetGWorld(saved, nullptr);
        ASSERT_EQ(status, noErr) << mode;
        Picture expected = backdrop;
        // The mask ends before column 4 and the target starts at column 1, so only x = 0, 1 and 2
        // of the 6 columns are blended. The rest keep the backdrop.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width && 1 + x < 4; ++x)
                expected.at(1 + x, 1 + y) = image_test::Blend(mode, source.at(left + x, top + y),
                                                              backdrop.at(1 + x, 1 + y), colour, true);
        EXPECT_TRUE(SamePixels(to.picture(), expected)) << "mode " << mode;
    }
}

TEST(Decompression, RefusesDataItCannotReadAndDecodesCompressedImages) {
    World from(image_test::Pattern(6, 4));
    World to(6, 4);
    RawImage image(from);
    const Rect target{0, 0, 4, 6};
    ImageDescriptionFields fields = image.description.fields();
    // A data size short of the rows, a codec we do not have, a buffer smaller than the data.
    fields.dataSize = 6 * 4 * 4 - 1;
    WriteImageDescription(image.description.handle, fields);
    EXPECT_EQ(
        DecompressImage(image.data, image.description.handle, to.map(), nullptr, &target, srcCopy, nullptr),
        paramErr);
    // The full size is put back so that the unknown codec is the only thing left to refuse.
    fields.dataSize = GetPixRowBytes(from.map()) * 4;
    fields.codecType = MakeFourCharCode("????");
    WriteImageDescription(image.description.handle, fields);
    EXPECT_EQ(
        DecompressImage(image.data, image.description.handle, to.map(), nullptr, &target, srcCopy, nullptr),
        codecUnimpErr);
    // With codec and data size valid again, the error can only come from the buffer size argument,
    // one byte less than the data size. The matrix cases above pass 0 there and succeed, so 0 does
    // not count as too small.
    fields.codecType = kRawCodecType;
    WriteImageDescription(image.description.handle, fields);
    EXPECT_EQ(FDecompressImage(image.data, image.description.handle, to.map(), nullptr, nullptr, srcCopy,
                               nullptr, nullptr, nullptr, 0, nullptr, fields.dataSize - 1, nullptr, nullptr),
              paramErr);

    // What the PNG compressor wrote decompresses into the same pixels.
    const Picture picture = image_test::Pattern(6, 4, true);
    // The pattern is made with alpha, so the round trip has to preserve the alpha byte as well as
    // the colours.
    World source(picture);
    const Rect bounds{0, 0, 4, 6};
    std::vector<char> data(4096);
    Description description;
    ASSERT_EQ(FCompressImage(source.map(), &bounds, 32, 0, kPNGCodecType, nullptr, nullptr, 0, 4096, nullptr,
                             nullptr, description.handle, data.data()),
              noErr);
    // Filled with 0 instead of the default opaque white, so alpha that was never written cannot
    // pass as opaque.
    World back(6, 4, k32ARGBPixelFormat, 0);
    ASSERT_EQ(
        DecompressImage(data.data(), description.handle, back.map(), nullptr, &bounds, srcCopy, nullptr),
        noErr);
    EXPECT_TRUE(SamePixels(back.picture(), picture));
}

} // namespace
