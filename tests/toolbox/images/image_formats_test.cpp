// Image file formats: each reader recognises only its own format, reports size, depth and
// alpha from the header, decodes the pixels the test's own encoders put in, refuses images
// over the size limit before allocating them, and survives every truncation; each writer
// makes files the test's own decoders read back.
#include "image_fixtures.h"

#include "images/image_formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using image_test::Argb;
using image_test::Picture;
using toolbox::images::ImageFormat;
using toolbox::quicktime::DecodedImage;
using toolbox::quicktime::ImageInfo;

// The order here is a contract: the recognition and truncation tests build their sample files in
// the same order (PNG, JPEG, GIF, BMP) and pair file and reader by index, so a new format must be
// added at the same place in all three lists.
const ImageFormat* const kFormats[] = {&toolbox::images::kPNGFormat, &toolbox::images::kJPEGFormat,
                                       &toolbox::images::kGIFFormat, &toolbox::images::kBMPFormat};

// Copies the decoded pixels into the fixtures' Picture type, so that a reader's result can be
// compared with the picture that went into the encoder.
Picture PictureOf(const DecodedImage& image) {
    return Picture{image.info.width, image.info.height, image.pixels};
}

// A BMP made by hand: headers (info header of headerSize bytes), palette, then rows.
std::vector<unsigned char> Bitmap(int width, int height, int bits, std::uint32_t compression,
                                  const std::vector<std::uint32_t>& palette,
                                  const std::vector<unsigned char>& rows, std::uint32_t headerSize = 40,
                                  const std::vector<std::uint32_t>& masks = {}) {
    using image_test::PutLittle;
    // The fields follow in file order: a 14-byte file header, then the info header. Nothing here
    // is checked for consistency, which lets the tests describe impossible bitmaps. The caller
    // must pad each row to a multiple of four bytes and put the bottom row first.
    std::vector<unsigned char> out{'B', 'M'};
    // Where the rows start: both headers, four bytes for each palette entry, and the masks when
    // they follow a 40-byte header. Two colours and no masks give 14 + 40 + 8 = 62. In a longer
    // header the masks are part of headerSize, so adding them again would point past the first
    // row.
    const std::uint32_t offset = 14 + headerSize + std::uint32_t(palette.size() * 4) +
                                 (headerSize == 40 ? std::uint32_t(masks.size() * 4) : 0);
    PutLittle(out, offset + std::uint32_t(rows.size()), 4);
    PutLittle(out, 0, 4);
    PutLittle(out, offset, 4);
    PutLittle(out, headerSize, 4);
    PutLittle(out, std::uint32_t(width), 4);
    // The height lands at byte 22 (14 for the file header, 4 for the header size, 4 for the
    // width); the top-down case overwrites it there.
    PutLittle(out, std::uint32_t(height), 4);
    PutLittle(out, 1, 2);
    PutLittle(out, std::uint32_t(bits), 2);
    PutLittle(out, compression, 4);
    PutLittle(out, std::uint32_t(rows.size()), 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, std::uint32_t(palette.size()), 4);
    PutLittle(out, 0, 4);
    std::vector<std::uint32_t> fields = masks;
    // A longer header is filled up to its full length: 56 bytes leave (56 - 40) / 4 = 4 fields,
    // just enough for the red, green, blue and alpha masks. Missing masks become zero. With a
    // 40-byte header the masks are written unchanged, right behind it.
    if (headerSize > 40) fields.resize((headerSize - 40) / 4, 0);
    for (std::uint32_t field : fields)
        PutLittle(out, field, 4);
    // Colours are given as 0xRRGGBB; written in little-endian order they become blue, green, red
    // and a zero byte, which is the order of a BMP palette. The mask keeps an alpha byte out of
    // that fourth place.
    for (std::uint32_t colour : palette)
        PutLittle(out, colour & 0xFFFFFF, 4);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

TEST(ImageFormats, EachRecognisesOnlyItsOwnFiles) {
    const Picture picture = image_test::Blocks(8, 8);
    // One file for each entry of kFormats, in the same order. The bitmap is a single 24-bit pixel,
    // three bytes and one byte of row padding.
    const std::vector<unsigned char> files[] = {
        image_test::EncodePNG(picture), image_test::EncodeJPEG(picture), image_test::EncodeGIF(picture),
        Bitmap(1, 1, 24, 0, {}, {1, 2, 3, 0})};
    for (std::size_t reader = 0; reader < 4; ++reader)
        for (std::size_t file = 0; file < 4; ++file) {
            ImageInfo info;
            const bool own = reader == file;
            EXPECT_EQ(kFormats[reader]->recognises(files[file]), own)
                << kFormats[reader]->name << " " << file;
            // For a foreign file any error will do; the comparison only asks whether success and
            // ownership agree. The garbage check below is stricter and wants one particular error
            // code.
            EXPECT_EQ(kFormats[reader]->readInfo(files[file], info) == noErr, own)
                << kFormats[reader]->name << " " << file;
        }
    // Sixty-four equal bytes are longer than any of the four signatures and match none, so the
    // refusal cannot come from the data simply being too short to look at.
    const std::vector<unsigned char> garbage(64, 0x5A);
    for (const ImageFormat* format : kFormats) {
        ImageInfo info;
        EXPECT_FALSE(format->recognises(garbage));
        EXPECT_EQ(format->readInfo(garbage, info), codecBadDataErr) << format->name;
    }
}

// Depth is 32 exactly when the image carries alpha.
TEST(ImageFormats, HeadersGiveSizeDepthAndAlpha) {
    const Picture pattern = image_test::Pattern(12, 10), blocks = image_test::Blocks(12, 10);
    image_test::GifOptions clear, inset;
    clear.transparentIndex = 0;
    // The 12-pixel frame starts at column 2 of a 14-pixel screen, so columns 0 and 1 are covered
    // by nothing. The reader must report the screen's width, 14, and alpha, because those columns
    // are transparent.
    inset.left = 2;
    inset.screenWidth = 14;
    inset.screenHeight = 10;
    struct Case {
        std::string name;
        const ImageFormat* format;
        std::vector<unsigned char> bytes;
        SInt16 depth;
    };
    using image_test::PngKind;
    // Depth 40 is QuickTime's way to write 8-bit grey: 32 plus the bits per pixel. The BMP row
    // data is all zero but of the right length: 12 × 3 × 10 = 360 bytes at 24 bits, 120 at 8 bits
    // and 480 at 32 bits. The last bitmap's 56-byte header holds a fourth mask, 0xFF000000, and
    // that mask is what gives it alpha.
    const Case cases[] = {
        {"PNG RGBA", &toolbox::images::kPNGFormat, image_test::EncodePNG(pattern, PngKind::RGBA), 32},
        {"PNG RGB", &toolbox::images::kPNGFormat, image_test::EncodePNG(pattern, PngKind::RGB), 24},
        {"PNG grey", &toolbox::images::kPNGFormat, image_test::EncodePNG(pattern, PngKind::Gray), 40},
        {"PNG palette", &toolbox::images::kPNGFormat, image_test::EncodePNG(pattern, PngKind::Palette), 8},
        {"PNG palette and tRNS", &toolbox::images::kPNGFormat,
         image_test::EncodePNG(pattern, PngKind::PaletteWithTransparency), 32},
        {"JPEG colour", &toolbox::images::kJPEGFormat, image_test::EncodeJPEG(pattern), 24},
        {"JPEG grey", &toolbox::images::kJPEGFormat, image_test::EncodeJPEG(pattern, true), 40},
        {"GIF", &toolbox::images::kGIFFormat, image_test::EncodeGIF(blocks), 8},
        {"GIF transparent colour", &toolbox::images::kGIFFormat, image_test::EncodeGIF(blocks, clear), 32},
        {"GIF frame inside its screen", &toolbox::images::kGIFFormat, image_test::EncodeGIF(blocks, inset),
         32},
        {"BMP 24-bit", &toolbox::images::kBMPFormat,
         Bitmap(12, 10, 24, 0, {}, std::vector<unsigned char>(360)), 24},
        {"BMP 8-bit", &toolbox::images::kBMPFormat,
         Bitmap(12, 10, 8, 0, {0, 0xFFFFFF}, std::vector<unsigned char>(120)), 8},
        {"BMP 32-bit with an alpha field", &toolbox::images::kBMPFormat,
         Bitmap(12, 10, 32, 3, {}, std::vector<unsigned char>(480), 56, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
         32},
    };
    for (const Case& c : cases) {
        ImageInfo info;
        // A failed read ends the test here, since the fields of info would mean nothing in the
        // checks below.
        ASSERT_EQ(c.format->readInfo(c.bytes, info), noErr) << c.name;
        EXPECT_EQ(info.width, c.name == "GIF frame inside its screen" ? 14 : 12) << c.name;
        EXPECT_EQ(info.height, 10) << c.name;
        EXPECT_EQ(info.depth, c.depth) << c.name;
        EXPECT_EQ(info.hasAlpha, c.depth == 32) << c.name;
    }
}

// Lossless readers give back exactly the pixels written; JPEG gives what libjpeg decodes.
TEST(ImageFormats, ReadersDecodeKnownPixels) {
    const Picture pattern = image_test::Pattern(13, 9, true), opaque = image_test::Pattern(13, 9);
    const Picture blocks = image_test::Blocks(13, 9);
    image_test::GifOptions clear, interlaced, inset;
    clear.transparentIndex = 1; // the second colour used
    interlaced.interlaced = true;
    // The frame is placed 3 columns right and 2 rows down on a 17 × 12 screen, without a
    // transparent colour; insetBlocks below is built with the same numbers, so the two must change
    // together.
    inset = {-1, 3, 2, 17, 12, false};
    // insetBlocks starts as 17 × 12 zero pixels, fully transparent; the loops below copy the
    // blocks in and leave the border as it is.
    Picture clearBlocks = blocks, insetBlocks{17, 12, std::vector<std::uint32_t>(17 * 12, 0)};
    // The colour to clear is read from blocks and not from clearBlocks: the loop sets clearBlocks'
    // own pixel at (4, 0) to zero, and later pixels of that colour would then no longer match.
    for (std::uint32_t& pixel : clearBlocks.argb)
        if (pixel == blocks.at(4, 0)) pixel = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            insetBlocks.at(x + 3, y + 2) = blocks.at(x, y);
    // The encoded bytes are kept because JPEG is lossy: the expected picture must come from
    // decoding these same bytes, not from the pixels that went in.
    const std::vector<unsigned char> jpeg = image_test::EncodeJPEG(opaque);
    struct Case {
        std::string name;
        const ImageFormat* format;
        std::vector<unsigned char> bytes;
        Picture expected;
    };
    const Case cases[] = {
        {"PNG with alpha", &toolbox::images::kPNGFormat, image_test::EncodePNG(pattern), pattern},
        {"PNG", &toolbox::images::kPNGFormat, image_test::EncodePNG(opaque, image_test::PngKind::RGB),
         opaque},
        {"JPEG", &toolbox::images::kJPEGFormat, jpeg, image_test::DecodeJPEG(jpeg)},
        {"GIF", &toolbox::images::kGIFFormat, image_test::EncodeGIF(blocks), blocks},
        {"GIF interlaced", &toolbox::images::kGIFFormat, image_test::EncodeGIF(blocks, interlaced), blocks},
        {"GIF transparent colour", &toolbox::images::kGIFFormat, image_test::EncodeGIF(blocks, clear),
         clearBlocks},
        {"GIF frame inside its screen", &toolbox::images::kGIFFormat, image_test::EncodeGIF(blocks, inset),
         insetBlocks},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        ASSERT_EQ(c.format->decode(c.bytes, image), noErr) << c.name;
        EXPECT_EQ(PictureOf(image).argb, c.expected.argb) << c.name;
    }
}

// Rows are padded to four bytes and stored bottom first unless the height is negative. In the
// 1-bit case 0xA0 begins with bits 1, 0, 1, so the bottom row is white, red, white, and 0x40 (0,
// 1, 0) gives red, white, red on top. In the 4-bit case 0x01 0x10 holds the indices 0, 1, 1 and a
// spare: red, blue, blue. In 5-5-5, 0x7C00 is red and 0x001F blue.
TEST(ImageFormats, BitmapsOfEveryLayout) {
    const std::uint32_t red = Argb(255, 255, 0, 0), blue = Argb(255, 0, 0, 255),
                        white = Argb(255, 255, 255, 255);
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
        std::vector<std::uint32_t> expected; // 3 × 2, rows from the top
    };
    // The RLE8 data reads: 3, 1 is a run of three blues; 0, 0 ends the bottom row; 0, 3 announces
    // three literal indices 0, 1, 0 and a padding byte; 0, 1 ends the bitmap. In the RLE4 data 0,
    // 2, 1, 1 moves one pixel right and one row up, and 1, 0x11 sets that single pixel blue.
    // Pixels that the move skips must come out as palette entry 0, here red.
    const Case cases[] = {
        // Bottom row first: blue red white / top: red white blue.
        {"24-bit",
         Bitmap(3, 2, 24, 0, {}, {255, 0, 0,   0,   0,   255, 255, 255, 255, 0, 0, 0, //
                                  0,   0, 255, 255, 255, 255, 255, 0,   0,   0, 0, 0}),
         {red, white, blue, blue, red, white}},
        {"1-bit",
         Bitmap(3, 2, 1, 0, {0xFF0000, 0xFFFFFF}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}),
         {red, white, red, white, red, white}},
        {"4-bit",
         Bitmap(3, 2, 4, 0, {0xFF0000, 0x0000FF}, {0x10, 0x00, 0, 0, 0x01, 0x10, 0, 0}),
         {red, blue, blue, blue, red, red}},
        {"16-bit 5-5-5",
         Bitmap(3, 2, 16, 0, {}, {0x1F, 0, 0, 0x7C, 0xFF, 0x7F, 0, 0, 0x00, 0x7C, 0x1F, 0, 0, 0, 0, 0}),
         {red, blue, Argb(255, 0, 0, 0), blue, red, white}},
        {"RLE8",
         Bitmap(3, 2, 8, 1, {0xFF0000, 0x0000FF}, {3, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1}),
         {red, blue, red, blue, blue, blue}},
        {"RLE4 with a move",
         Bitmap(3, 2, 4, 2, {0xFF0000, 0x0000FF}, {0, 2, 1, 1, 1, 0x11, 0, 0, 0, 1}),
         {red, blue, red, red, red, red}},
        {"top-down 8-bit",
         [] {
             // The first row in the data is 0, 1, 0 and must come out on top, as red, blue, red. A
             // reader that ignored the sign of the height would give the two rows in reverse.
             std::vector<unsigned char> bytes =
                 Bitmap(3, 2, 8, 0, {0xFF0000, 0x0000FF}, {0, 1, 0, 0, 1, 1, 1, 0});
             const std::int32_t negative = -2;
             // Byte 22 is the height field. It is not aligned for a 32-bit write, so the value is
             // copied bytewise.
             std::memcpy(bytes.data() + 22, &negative, 4);
             return bytes;
         }(),
         {red, blue, red, blue, blue, blue}},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        ASSERT_EQ(toolbox::images::kBMPFormat.decode(c.bytes, image), noErr) << c.name;
        EXPECT_EQ(image.pixels, c.expected) << c.name;
    }
    // Compressions a reader of bitmaps does not do, and contradictions.
    DecodedImage image;
    // Compression 4 is a defined BMP value, a JPEG stream inside the bitmap, so the answer is "not
    // implemented" and not "bad data".
    EXPECT_EQ(
        toolbox::images::kBMPFormat.decode(Bitmap(3, 2, 24, 4, {}, std::vector<unsigned char>(16)), image),
        codecUnimpErr);
    // Compression 1 is RLE8, which only makes sense with 8 bits per pixel. Together with 24 bits
    // the header contradicts itself, and that counts as bad data.
    EXPECT_EQ(
        toolbox::images::kBMPFormat.decode(Bitmap(3, 2, 24, 1, {}, std::vector<unsigned char>(16)), image),
        codecBadDataErr);
}

// Headers of images over the limit are refused before any pixel is allocated.
TEST(ImageFormats, OversizedImagesAreRefused) {
    const Picture small = image_test::Blocks(8, 8);
    std::vector<unsigned char> png = image_test::EncodePNG(small);
    // Byte 16 follows the 8-byte signature and the IHDR chunk's 4-byte length and 4-byte type. The
    // width is one more than the limit.
    WriteBigEndian32(png.data() + 16, kMaximumImageSide + 1); // IHDR width (its CRC no longer matches)
    std::vector<unsigned char> gif = image_test::EncodeGIF(small);
    // The screen width is a little-endian 16-bit number right after the six signature bytes.
    gif[6] = 0xFF; // screen 65535 wide
    gif[7] = 0xFF;
    std::vector<unsigned char> jpeg = image_test::EncodeJPEG(small);
    // After the two marker bytes come a 2-byte length and a 1-byte precision, so the height stands
    // at offset 5. The loop bound keeps the whole header up to the width inside the vector, and
    // the break makes sure that only the first match is changed.
    for (std::size_t at = 0; at + 8 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) { // SOF0: height then width
            WriteBigEndian16(jpeg.data() + at + 5, 20000);
            break;
        }
    // At this size the rows would take 60000 × 20000 bytes, 1.2 GB, while the file holds 12. The
    // expected error is the size error, so the limit has to be checked before the missing data is
    // noticed.
    const std::vector<unsigned char> bmp = Bitmap(20000, 20000, 24, 0, {}, std::vector<unsigned char>(12));
    struct Case {
        const ImageFormat* format;
        std::vector<unsigned char> bytes;
    };
    // PNG is left out of this list because its changed header may fail for either of two reasons,
    // so no single error code can be asked for.
    for (const Case& c : {Case{&toolbox::images::kGIFFormat, gif}, Case{&toolbox::images::kJPEGFormat, jpeg},
                          Case{&toolbox::images::kBMPFormat, bmp}}) {
        ImageInfo info;
        DecodedImage image;
        EXPECT_EQ(c.format->readInfo(c.bytes, info), codecSizeErr) << c.format->name;
        EXPECT_EQ(c.format->decode(c.bytes, image), codecSizeErr) << c.format->name;
        // An empty vector shows that the refusal came before the pixel buffer was set up.
        EXPECT_TRUE(image.pixels.empty());
    }
    ImageInfo info;
    EXPECT_NE(toolbox::images::kPNGFormat.readInfo(png, info), noErr); // the CRC or the size refuses it
}

// Every prefix of every file is read without harm: an error, or a picture filled out (JPEG,
// whose reader finishes a cut image in grey, and a file missing only its closing marker:
// PNG's IEND chunk, GIF's trailer byte).
TEST(ImageFormats, TruncatedFilesAreSurvived) {
    const Picture picture = image_test::Pattern(16, 12, true);
    // Same order as kFormats again. The bitmap is RLE8: a run of four, end of row, a run of four,
    // end of bitmap. Losing even its last byte cuts the end marker in half, so no BMP prefix may
    // succeed.
    const std::vector<unsigned char> files[] = {image_test::EncodePNG(picture),
                                                image_test::EncodeJPEG(picture),
                                                image_test::EncodeGIF(image_test::Blocks(16, 12)),
                                                Bitmap(4, 2, 8, 1, {0xFF0000}, {4, 0, 0, 0, 4, 0, 0, 1})};
    for (std::size_t kind = 0; kind < 4; ++kind) {
        const std::vector<unsigned char>& file = files[kind];
        // Starts with the empty prefix and stops one byte short of the complete file.
        for (std::size_t length = 0; length < file.size(); ++length) {
            const std::span<const unsigned char> prefix(file.data(), length);
            DecodedImage image;
            const OSErr status = kFormats[kind]->decode(prefix, image);
            // How many bytes at the end a reader may miss and still succeed: 12 for the IEND chunk
            // (length, type and CRC of four bytes each), 1 for the GIF trailer, none for BMP. JPEG
            // is handled by the next condition.
            const std::size_t closing = kFormats[kind] == &toolbox::images::kPNGFormat   ? 12
                                        : kFormats[kind] == &toolbox::images::kGIFFormat ? 1
                                                                                         : 0;
            // This permits success but does not demand it. For a PNG of 100 bytes, lengths 88 to
            // 99 may give a picture or an error, and shorter ones must fail.
            const bool whole =
                kFormats[kind] == &toolbox::images::kJPEGFormat || length + closing >= file.size();
            if (!whole) {
                EXPECT_NE(status, noErr) << kFormats[kind]->name << " cut at " << length;
            }
            if (status == noErr) {
                // Whenever a reader reports success, the buffer must match the size it reports,
                // because callers index it by width and height. Widening the width first makes the
                // multiplication happen in size_t.
                EXPECT_EQ(image.pixels.size(), std::size_t(image.info.width) * image.info.height);
            }
        }
    }
}

// Writers: the test's own decoders read every file back.
TEST(ImageFormats, WritersMakeFilesOtherDecodersRead) {
    const Picture pattern = image_test::Pattern(23, 17, true), blocks = image_test::Blocks(23, 17);
    // Encodes one picture and checks on the way that the writer keeps within its own maximumSize,
    // the bound a caller would use to size a buffer.
    auto encode = [](const ImageFormat& format, const Picture& picture, bool alpha,
                     CodecQ quality = codecNormalQuality) {
        std::vector<unsigned char> out;
        // Only a pointer to the picture's pixels is passed on, so the picture must live until
        // encode returns; a temporary argument does, as it lasts to the end of the calling
        // expression.
        const toolbox::images::PixelsToEncode pixels{picture.argb.data(), picture.width, picture.width,
                                                     picture.height, alpha};
        EXPECT_EQ(format.encode(pixels, quality, out), noErr) << format.name;
        EXPECT_LE(out.size(), format.maximumSize(picture.width, picture.height)) << format.name;
        return out;
    };
    EXPECT_EQ(image_test::DecodePNG(encode(toolbox::images::kPNGFormat, pattern, true)).argb, pattern.argb);
    Picture opaque = pattern;
    // Sets alpha to 255 and leaves the colours alone: the result a writer must produce from
    // pattern when it is told to ignore alpha.
    for (std::uint32_t& pixel : opaque.argb)
        pixel |= 0xFF000000u;
    // The writer gets pattern with its varying alpha bytes still in place, so this fails if they
    // leak into a file that should be opaque.
    EXPECT_EQ(image_test::DecodePNG(encode(toolbox::images::kPNGFormat, pattern, false)).argb, opaque.argb);
    EXPECT_EQ(image_test::DecodeBMP24(encode(toolbox::images::kBMPFormat, pattern, false)).argb, opaque.argb);
    EXPECT_EQ(image_test::DecodeGIF(encode(toolbox::images::kGIFFormat, blocks, false)).argb, blocks.argb);

    // GIF: alpha below 128 becomes the transparent colour; many colours go to the cube.
    Picture clear = blocks;
    // Alpha 0x40 is 64, below 128. The expected pixel is 0, not just transparent red: the colour
    // under a transparent pixel is not kept.
    clear.at(0, 0) = 0x40FF0000;
    Picture expected = blocks;
    expected.at(0, 0) = 0;
    EXPECT_EQ(image_test::DecodeGIF(encode(toolbox::images::kGIFFormat, clear, true)).argb, expected.argb);
    const Picture cube =
        image_test::DecodeGIF(encode(toolbox::images::kGIFFormat, image_test::Pattern(40, 40), false));
    // 40 × 40 pixels. The size must be right before the loop below uses one index for both
    // pictures.
    ASSERT_EQ(cube.argb.size(), 1600u);
    for (std::size_t index = 0; index < cube.argb.size(); ++index) {
        // The original is made anew for each pixel, which relies on Pattern giving the same
        // picture for the same arguments. The channels are compared as signed ints, since an
        // unsigned difference would wrap round when the decoded value is the larger one.
        const std::uint32_t original = image_test::Pattern(40, 40).argb[index], got = cube.argb[index];
        for (int shift : {16, 8, 0})
            EXPECT_LE(std::abs(int(original >> shift & 0xFF) - int(got >> shift & 0xFF)), 26) << index;
    }

    // JPEG: a JFIF file, close to the pixels at high quality, smaller at low quality.
    const std::vector<unsigned char> high =
        encode(toolbox::images::kJPEGFormat, opaque, false, codecHighQuality);
    const std::vector<unsigned char> low =
        encode(toolbox::images::kJPEGFormat, opaque, false, codecMinQuality);
    // Makes sure that the iterators up to begin() + 10 in the next check stay inside the file.
    ASSERT_GT(high.size(), 10u);
    // The first six bytes are the start marker, the APP0 marker and the segment length, two bytes
    // each; the identifier comes straight after them.
    EXPECT_EQ(std::string(high.begin() + 6, high.begin() + 10), "JFIF");
    const Picture decoded = image_test::DecodeJPEG(high);
    ASSERT_EQ(decoded.argb.size(), opaque.argb.size());
    EXPECT_LT(low.size(), high.size());
}

} // namespace
