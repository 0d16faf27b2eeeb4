// BMP, our own reader and writer. Every number is little-endian.
//
// Read: the 14-byte file header ("BM", file size, reserved, offset of the pixels), then a
// core header (12 bytes: 16-bit width and height) or an info header of 40 bytes or more
// (signed 32-bit width and height, a negative height meaning rows from the top), 1 plane;
// 1, 4 and 8-bit pixels through a palette (3-byte entries after a core header, else 4),
// 16-bit (5-5-5 unless bit fields say otherwise), 24-bit and 32-bit pixels, with
// compressions none (0), RLE8 (1), RLE4 (2) and bit fields (3, and 6 with an alpha field).
// Rows are padded to 4 bytes. An alpha mask (in a header of 56 bytes or more, or
// compression 6) gives the image alpha; 32-bit pixels without one are opaque. Pixels an RLE
// image skips take palette entry 0.
//
// Written: a 40-byte info header, 24-bit pixels from the bottom row up, 72 dpi.
#include "images/image_formats.h"

#include <algorithm>
#include <array>
#include <new>

namespace toolbox::images {

namespace {

// Turns BMP files into 32-bit ARGB pixels and such pixels into 24-bit BMP files. Reading starts in
// ReadLayout, which checks the headers and gathers what they say in a Layout; ReadInfo stops
// there, while Decode goes on to allocate the image and passes the Layout to the uncompressed or
// the run-length decoder. Both decoders lean on those checks, so they must run only on a Layout
// that ReadLayout accepted and an image that AllocatePixels sized from it. Encode keeps no state
// and appends a whole file to the caller's vector.
constexpr std::size_t kFileHeaderSize = 14, kInfoHeaderSize = 40, kCoreHeaderSize = 12;
enum : UInt32 { kNone = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Neither this nor Little32 checks bounds; callers first make sure that the bytes are there.
UInt16 Little16(std::span<const unsigned char> bytes, std::size_t offset) {
    return static_cast<UInt16>(bytes[offset] | bytes[offset + 1] << 8);
}
UInt32 Little32(std::span<const unsigned char> bytes, std::size_t offset) {
    // Each byte is widened before its shift, as a top byte of 128 or more shifted as an int would
    // reach the sign bit.
    return UInt32(bytes[offset]) | UInt32(bytes[offset + 1]) << 8 | UInt32(bytes[offset + 2]) << 16 |
           UInt32(bytes[offset + 3]) << 24;
}
void PutLittle16(std::vector<unsigned char>& out, UInt32 value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}
void PutLittle32(std::vector<unsigned char>& out, UInt32 value) {
    PutLittle16(out, value & 0xFFFF);
    PutLittle16(out, value >> 16);
}

bool Recognises(std::span<const unsigned char> bytes) {
    // The 4 bytes more are the header-size field at offset 14, which ReadLayout reads with no
    // further check.
    return bytes.size() >= kFileHeaderSize + 4 && bytes[0] == 'B' && bytes[1] == 'M';
}

// One colour channel of a bit-field pixel.
struct Field {
    UInt32 mask = 0;
    int shift = 0;
    UInt32 maximum = 0; // the mask's value range, for scaling to 8 bits

    explicit Field(UInt32 fieldMask = 0) : mask(fieldMask) {
        if (mask == 0) return;
        // Finds the lowest set bit, which exists because a zero mask has already returned. For
        // 0x03E0 shift becomes 5 and maximum 31.
        while (((mask >> shift) & 1) == 0)
            ++shift;
        maximum = mask >> shift;
    }
    // Scales the field to 0 to 255, adding half the maximum to round to nearest: 16 in a 5-bit
    // field gives (16 * 255 + 15) / 31 = 132. The product is 64-bit because a wide mask would
    // overflow 32 bits. With no mask the result is absent, which PixelAt sets to 255 for alpha and
    // 0 for colours.
    UInt32 Of(UInt32 pixel, UInt32 absent) const {
        if (maximum == 0) return absent;
        return UInt32((std::uint64_t((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
    }
};

// Everything the headers say.
struct Layout {
    SInt32 width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    UInt32 compression = kNone;
    std::size_t pixelOffset = 0;
    std::array<Field, 4> fields; // red, green, blue, alpha
    std::vector<std::uint32_t> palette;
    bool hasAlpha = false;
};

// Fills layout step by step, so it may be half filled when an error is returned; callers use it
// only after noErr.
OSErr ReadLayout(std::span<const unsigned char> bytes, Layout& layout) {
    if (!Recognises(bytes)) return codecBadDataErr;
    layout.pixelOffset = Little32(bytes, 10);
    const UInt32 headerSize = Little32(bytes, kFileHeaderSize);
    const bool core = headerSize == kCoreHeaderSize;
    // The subtraction can't wrap, since Recognises has already required 18 bytes.
    if (!core && (headerSize < kInfoHeaderSize || headerSize > bytes.size() - kFileHeaderSize))
        return codecBadDataErr;
    if (bytes.size() < kFileHeaderSize + (core ? kCoreHeaderSize : kInfoHeaderSize)) return codecBadDataErr;
    const std::size_t header = kFileHeaderSize;
    std::int64_t height = 0;
    if (core) {
        layout.width = Little16(bytes, header + 4);
        height = Little16(bytes, header + 6);
        layout.bits = Little16(bytes, header + 10);
    } else {
        layout.width = static_cast<SInt32>(Little32(bytes, header + 4));
        height = static_cast<SInt32>(Little32(bytes, header + 8));
        layout.bits = Little16(bytes, header + 14);
        layout.compression = Little32(bytes, header + 16);
    }
    layout.topDown = height < 0;
    // Negated in 64 bits, as the lowest 32-bit height has no positive counterpart. Its 2147483648
    // turns negative again in the cast, and CheckImageSize refuses it.
    layout.height = static_cast<SInt32>(height < 0 ? -height : height);
    if (OSErr status = CheckImageSize(layout.width, layout.height); status != noErr) return status;

    const int bits = layout.bits;
    const UInt32 compression = layout.compression;
    const bool paletted = bits == 1 || bits == 4 || bits == 8;
    const bool valid =
        (compression == kNone && (paletted || bits == 16 || bits == 24 || bits == 32)) ||
        (compression == kRLE8 && bits == 8) || (compression == kRLE4 && bits == 4) ||
        ((compression == kBitFields || compression == kAlphaBitFields) && (bits == 16 || bits == 32));
    // Codes 4, 5 and above 6 are reported as unsupported; a code handled here with the wrong
    // depth, such as RLE8 with 4-bit pixels, is bad data.
    if (!valid)
        return compression > kAlphaBitFields || compression == 4 || compression == 5 ? codecUnimpErr
                                                                                     : codecBadDataErr;
    // DecodeRunLength counts rows from the bottom and has no path for the other order.
    if (layout.topDown && (compression == kRLE8 || compression == kRLE4)) return codecBadDataErr;

    // Bit fields: in the header from 52 bytes on, else right after a 40-byte header.
    std::size_t after = header + headerSize;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        // When only three masks are read, the alpha field keeps its zero mask and hasAlpha stays
        // false.
        const std::size_t count = compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
        std::size_t at = header + kInfoHeaderSize;
        if (headerSize == kInfoHeaderSize) after += count * 4;
        if (after > bytes.size() || at + count * 4 > bytes.size()) return codecBadDataErr;
        for (std::size_t field = 0; field < count; ++field)
            layout.fields[field] = Field(Little32(bytes, at + field * 4));
    } else if (bits == 16) {
        layout.fields = {Field(0x7C00), Field(0x03E0), Field(0x001F), Field(0)};
    } else if (bits >= 24) {
        // PixelAt uses these for 32-bit pixels only; 24-bit ones have their own case there.
        layout.fields = {Field(0xFF0000), Field(0x00FF00), Field(0x0000FF), Field(0)};
    }
    layout.hasAlpha = layout.fields[3].mask != 0;

    if (paletted) {
        const std::size_t entrySize = core ? 3 : 4;
        std::size_t count = core ? 0 : Little32(bytes, header + 32);
        // A count of 0, or one above what the depth can index, becomes the full 2, 16 or 256
        // entries.
        if (count == 0 || count > (std::size_t{1} << bits)) count = std::size_t{1} << bits;
        // Cut to the whole entries the file holds: 40 bytes left after an info header give at most
        // 10. PaletteColour answers opaque black for indexes past the end.
        count = std::min(count, (bytes.size() - std::min(after, bytes.size())) / entrySize);
        for (std::size_t entry = 0; entry < count; ++entry) {
            const std::size_t at = after + entry * entrySize;
            layout.palette.push_back(Argb(255, bytes[at + 2], bytes[at + 1], bytes[at]));
        }
        if (layout.palette.empty()) layout.palette.push_back(Argb(255, 0, 0, 0));
    }
    // Both decoders subtract this offset from the file size, and an offset past the end would make
    // that unsigned result wrap.
    if (layout.pixelOffset >= bytes.size()) return codecBadDataErr;
    return noErr;
}

// The depth reported is not always the file's: 16-bit pixels and 32-bit ones without alpha both
// count as 24.
ImageInfo InfoOf(const Layout& layout) {
    const bool paletted = layout.bits <= 8;
    return ImageInfo{layout.width, layout.height,
                     SInt16(layout.hasAlpha ? 32
                            : paletted      ? layout.bits
                                            : 24),
                     layout.hasAlpha};
}

OSErr ReadInfo(std::span<const unsigned char> bytes, ImageInfo& info) {
    Layout layout;
    if (OSErr status = ReadLayout(bytes, layout); status != noErr) return status;
    info = InfoOf(layout);
    return noErr;
}

std::uint32_t PaletteColour(const Layout& layout, UInt32 index) {
    return index < layout.palette.size() ? layout.palette[index] : Argb(255, 0, 0, 0);
}

// The pixel at x of an uncompressed row.
std::uint32_t PixelAt(const Layout& layout, const unsigned char* row, SInt32 x) {
    switch (layout.bits) {
    case 1:
        // The leftmost pixel sits in the highest bit, so x = 10 is bit 5 of byte 1.
        return PaletteColour(layout, (row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        return PaletteColour(layout, (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF);
    case 8:
        return PaletteColour(layout, row[x]);
    case 24:
        return Argb(255, row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    default: {
        const unsigned char* at = row + std::size_t(x) * (layout.bits / 8);
        const UInt32 value = layout.bits == 16 ? UInt32(at[0] | at[1] << 8)
                                               : UInt32(at[0]) | UInt32(at[1]) << 8 | UInt32(at[2]) << 16 |
                                                     UInt32(at[3]) << 24;
        const auto& f = layout.fields;
        return Argb(f[3].Of(value, 255), f[0].Of(value, 0), f[1].Of(value, 0), f[2].Of(value, 0));
    }
    }
}

OSErr DecodeUncompressed(std::span<const unsigned char> bytes, const Layout& layout, DecodedImage& image) {
    // Rows fill whole 32-bit units: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 = 4
    // units make 16 bytes.
    const std::size_t rowSize = (std::size_t(layout.width) * layout.bits + 31) / 32 * 4;
    // Dividing avoids a product that might overflow. The last row must have its padding too.
    if ((bytes.size() - layout.pixelOffset) / rowSize < std::size_t(layout.height)) return codecBadDataErr;
    for (SInt32 y = 0; y < layout.height; ++y) {
        const unsigned char* row = bytes.data() + layout.pixelOffset + std::size_t(y) * rowSize;
        const SInt32 target = layout.topDown ? y : layout.height - 1 - y;
        std::uint32_t* pixels = image.pixels.data() + std::size_t(target) * std::size_t(layout.width);
        for (SInt32 x = 0; x < layout.width; ++x)
            pixels[x] = PixelAt(layout, row, x);
    }
    return noErr;
}

// RLE8 and RLE4: runs and literal stretches of palette indexes, rows from the bottom.
OSErr DecodeRunLength(std::span<const unsigned char> bytes, const Layout& layout, DecodedImage& image) {
    // AllocatePixels leaves every pixel at 0, which has no alpha; palette colours are opaque.
    std::fill(image.pixels.begin(), image.pixels.end(), PaletteColour(layout, 0));
    const bool four = layout.compression == kRLE4;
    std::size_t at = layout.pixelOffset;
    SInt32 x = 0, y = 0;           // y counts rows from the bottom
    auto put = [&](UInt32 index) { // pixels past the row's end are dropped
        // Only the column needs a test, because the loop below holds y under the height whenever
        // put is called. A run too long for its row does not go on in the next.
        if (x >= layout.width) return;
        image.pixels[std::size_t(layout.height - 1 - y) * std::size_t(layout.width) + std::size_t(x)] =
            PaletteColour(layout, index);
        ++x;
    };
    // Once an end-of-row code closes the top row the loop stops, so the end-of-image code may be
    // absent there. Data that runs out earlier is an error.
    while (y < layout.height) {
        if (bytes.size() - at < 2) return codecBadDataErr;
        const unsigned count = bytes[at], value = bytes[at + 1];
        at += 2;
        if (count > 0) { // a run
            // In RLE4 the two halves of value take turns: count 5 with value 0x12 gives 1, 2, 1,
            // 2, 1.
            for (unsigned k = 0; k < count; ++k)
                put(four ? (k % 2 == 0 ? value >> 4 : value & 0xF) : value);
            continue;
        }
        if (value == 0) { // end of row
            x = 0;
            ++y;
        } else if (value == 1) { // end of the image
            break;
        } else if (value == 2) { // move
            if (bytes.size() - at < 2) return codecBadDataErr;
            // x stops at the width, so repeated moves can't push it on without limit; a y past the
            // last row ends the loop.
            x = std::min(x + bytes[at], layout.width);
            y += bytes[at + 1];
            at += 2;
        } else { // value literal indexes, padded to a 16-bit boundary
            // Five RLE4 indexes take 3 bytes, padded to 4.
            const std::size_t stored = four ? (value + 1) / 2 : value;
            const std::size_t padded = stored + stored % 2;
            if (bytes.size() - at < padded) return codecBadDataErr;
            for (unsigned k = 0; k < value; ++k)
                put(four ? (k % 2 == 0 ? bytes[at + k / 2] >> 4 : bytes[at + k / 2] & 0xF) : bytes[at + k]);
            at += padded;
        }
    }
    return noErr;
}

// The image is allocated before the pixel data is read, so after a decoder's error it may hold a
// partly drawn picture.
OSErr Decode(std::span<const unsigned char> bytes, DecodedImage& image) {
    Layout layout;
    if (OSErr status = ReadLayout(bytes, layout); status != noErr) return status;
    if (OSErr status = AllocatePixels(InfoOf(layout), image); status != noErr) return status;
    if (layout.compression == kRLE8 || layout.compression == kRLE4)
        return DecodeRunLength(bytes, layout, image);
    return DecodeUncompressed(bytes, layout, image);
}

// This is the exact size, and Encode writes it into the file header. A 5 × 2 image has 15-byte
// rows padded to 16, so 54 + 2 * 16 = 86.
std::size_t MaximumSize(SInt32 width, SInt32 height) {
    return kFileHeaderSize + kInfoHeaderSize +
           std::size_t(height) * ((std::size_t(width) * 3 + 3) & ~std::size_t{3});
}

OSErr Encode(const PixelsToEncode& pixels, CodecQ, std::vector<unsigned char>& out) {
    const std::size_t rowSize = (std::size_t(pixels.width) * 3 + 3) & ~std::size_t{3};
    const std::size_t fileSize = MaximumSize(pixels.width, pixels.height);
    if (fileSize > 0x7FFFFFFF) return codecSizeErr;
    constexpr UInt32 kDotsPerMetre = 2835; // 72 dots per inch
    try {
        // Reserving the whole file first means that running out of memory shows here, before out
        // has gained a byte.
        out.reserve(out.size() + fileSize);
        out.push_back('B');
        out.push_back('M');
        PutLittle32(out, UInt32(fileSize));
        PutLittle32(out, 0);
        PutLittle32(out, kFileHeaderSize + kInfoHeaderSize);
        PutLittle32(out, kInfoHeaderSize);
        PutLittle32(out, UInt32(pixels.width));
        // A positive height declares rows from the bottom up, which the loop below must match.
        PutLittle32(out, UInt32(pixels.height));
        PutLittle16(out, 1);
        PutLittle16(out, 24);
        PutLittle32(out, kNone);
        PutLittle32(out, UInt32(rowSize * std::size_t(pixels.height)));
        PutLittle32(out, kDotsPerMetre);
        PutLittle32(out, kDotsPerMetre);
        PutLittle32(out, 0);
        PutLittle32(out, 0);
        for (SInt32 y = pixels.height - 1; y >= 0; --y) {
            // rowWords counts 32-bit words, so source rows may lie further apart than the width.
            const std::uint32_t* row = pixels.pixels + std::ptrdiff_t(y) * pixels.rowWords;
            for (SInt32 x = 0; x < pixels.width; ++x) {
                out.push_back(static_cast<unsigned char>(row[x]));
                out.push_back(static_cast<unsigned char>(row[x] >> 8));
                out.push_back(static_cast<unsigned char>(row[x] >> 16));
            }
            out.insert(out.end(), rowSize - std::size_t(pixels.width) * 3, 0);
        }
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

} // namespace

// The functions above are private to this file, and the GIF code uses the same names for its own;
// other code reaches them through this record.
const ImageFormat kBMPFormat{
    "BMP",   kWindowsRawCodecType, kQTFileTypeBMP, false, &Recognises, &ReadInfo, &Decode,
    &Encode, &MaximumSize};

} // namespace toolbox::images
