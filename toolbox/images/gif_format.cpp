// GIF through giflib: the first image of a GIF87a or GIF89a file read record by record (so
// each frame's size is checked before anything is allocated), placed on its logical screen;
// GIF89a files written with an exact palette when the image has at most 256 colours, else a
// fixed 6 × 7 × 6 colour cube, and a transparent colour for pixels whose alpha is below 128.
#include "images/image_formats.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

namespace toolbox::images {

namespace {

// Reads the first frame of a GIF onto its logical screen, and writes an image as a GIF of one
// frame. ReadInfo and Decode each open a GifReader over the bytes and call ReadToFirstImage, which
// leaves giflib standing at the frame's pixel data; Decode then pulls the lines in stored order.
// Writing goes from Index, which picks a palette and an index for each pixel, to WriteGif, which
// sends them through giflib into a vector. giflib reaches memory in both directions through the
// callbacks ReadMemory and WriteMemory.
bool Recognises(std::span<const unsigned char> bytes) {
    return bytes.size() >= 6 &&
           (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

// ---- Reading ----

struct MemoryInput {
    std::span<const unsigned char> bytes;
    std::size_t position = 0;
};

// giflib's read callback. Near the end it hands over fewer bytes than wanted, which giflib takes
// as a failed read; position never passes the end, so the subtraction can't wrap.
int ReadMemory(GifFileType* file, GifByteType* target, int wanted) {
    auto* input = static_cast<MemoryInput*>(file->UserData);
    const std::size_t count =
        std::min<std::size_t>(std::size_t(std::max(wanted, 0)), input->bytes.size() - input->position);
    std::memcpy(target, input->bytes.data() + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

// An open GIF, closed with its owner.
struct GifReader {
    // giflib keeps a pointer to this member as its UserData, so the reader must stay where it was
    // built; that is one reason copying is deleted.
    MemoryInput input;
    GifFileType* file = nullptr;

    // file stays null when the signature is wrong or giflib can't open the data, and callers must
    // test it before use.
    explicit GifReader(std::span<const unsigned char> bytes) : input{bytes} {
        int error = 0;
        if (Recognises(bytes)) file = DGifOpen(&input, ReadMemory, &error);
    }
    ~GifReader() {
        int error = 0;
        if (file != nullptr) DGifCloseFile(file, &error);
    }
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;
};

// The first image's placement and what its graphic control extension says.
struct FirstFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    // The default is giflib's -1, which no pixel index equals, so nothing is skipped unless an
    // extension names a colour.
    int transparentIndex = NO_TRANSPARENT_COLOR;
    SInt32 screenWidth = 0, screenHeight = 0;
    // Borrowed from the open GIF, so it must not be used after the GifReader is gone.
    const ColorMapObject* colours = nullptr;
};

// Reads records up to the first image's descriptor.
OSErr ReadToFirstImage(GifFileType* file, FirstFrame& frame) {
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &record) == GIF_ERROR) return codecBadDataErr;
        if (record == TERMINATE_RECORD_TYPE) return codecBadDataErr; // no image at all
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(file, &code, &block) == GIF_ERROR) return codecBadDataErr;
            // An extension may come without data, hence the null test. In giflib's block the first
            // byte is the length and the data follows. If several control extensions precede the
            // image, the last one that parses counts.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    frame.transparentIndex = control.TransparentColor;
            }
            // The remaining sub-blocks must be read through to the null that ends them, or the
            // next record would be looked for in the middle of the extension.
            while (block != nullptr)
                if (DGifGetExtensionNext(file, &block) == GIF_ERROR) return codecBadDataErr;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(file) == GIF_ERROR) return codecBadDataErr;
        const GifImageDesc& description = file->Image;
        frame.left = description.Left;
        frame.top = description.Top;
        frame.width = description.Width;
        frame.height = description.Height;
        frame.interlaced = description.Interlace;
        // The frame's own palette goes before the screen's; with neither, the indexes have no
        // colours and the file is refused below.
        frame.colours = description.ColorMap != nullptr ? description.ColorMap : file->SColorMap;
        // A screen of no size takes the frame's.
        frame.screenWidth = file->SWidth > 0 ? file->SWidth : frame.left + frame.width;
        frame.screenHeight = file->SHeight > 0 ? file->SHeight : frame.top + frame.height;
        if (frame.colours == nullptr) return codecBadDataErr;
        // Both sizes are checked because both lead to allocations: Decode's line buffer has the
        // frame's width, the image the screen's size.
        if (OSErr status = CheckImageSize(frame.width, frame.height); status != noErr) return status;
        return CheckImageSize(frame.screenWidth, frame.screenHeight);
    }
}

ImageInfo InfoOf(const FirstFrame& frame) {
    const bool covers = frame.left == 0 && frame.top == 0 && frame.width >= frame.screenWidth &&
                        frame.height >= frame.screenHeight;
    // A frame that leaves part of the screen bare needs alpha even with no transparent colour,
    // since the bare pixels stay clear. A 10 × 8 frame on a 10 × 10 screen is thus reported as
    // 32-bit.
    const bool alpha = frame.transparentIndex != NO_TRANSPARENT_COLOR || !covers;
    return ImageInfo{frame.screenWidth, frame.screenHeight, SInt16(alpha ? 32 : 8), alpha};
}

OSErr ReadInfo(std::span<const unsigned char> bytes, ImageInfo& info) {
    GifReader reader(bytes);
    FirstFrame frame;
    if (reader.file == nullptr) return codecBadDataErr;
    if (OSErr status = ReadToFirstImage(reader.file, frame); status != noErr) return status;
    info = InfoOf(frame);
    return noErr;
}

// The rows of an interlaced image in the order they are stored.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int row = 0; row < height; ++row)
            rows.push_back(row);
        return rows;
    }
    // Four passes that together visit each row once. For a height of 10 they give 0, 8, then 4,
    // then 2, 6, then 1, 3, 5, 7, 9.
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int row = starts[pass]; row < height; row += steps[pass])
            rows.push_back(row);
    return rows;
}

OSErr Decode(std::span<const unsigned char> bytes, DecodedImage& image) {
    GifReader reader(bytes);
    FirstFrame frame;
    if (reader.file == nullptr) return codecBadDataErr;
    if (OSErr status = ReadToFirstImage(reader.file, frame); status != noErr) return status;
    if (OSErr status = AllocatePixels(InfoOf(frame), image); status != noErr) return status;
    std::vector<GifPixelType> line;
    std::vector<int> order;
    try {
        line.resize(std::size_t(frame.width));
        order = RowOrder(frame.height, frame.interlaced);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    const ColorMapObject& colours = *frame.colours;
    for (int row : order) {
        // Lines come from one continuous compressed stream, so a line below the screen must still
        // be read before it is dropped.
        if (DGifGetLine(reader.file, line.data(), frame.width) == GIF_ERROR) return codecBadDataErr;
        const int y = frame.top + row;
        if (y >= frame.screenHeight) continue;
        for (int x = 0; x < frame.width && frame.left + x < frame.screenWidth; ++x) {
            const int index = line[std::size_t(x)];
            // Skipped pixels keep the 0 from AllocatePixels, which is fully clear.
            if (index == frame.transparentIndex) continue;
            std::uint32_t pixel = Argb(255, 0, 0, 0);
            // An index beyond the palette draws opaque black.
            if (index < colours.ColorCount) {
                const GifColorType& colour = colours.Colors[index];
                pixel = Argb(255, colour.Red, colour.Green, colour.Blue);
            }
            image.pixels[std::size_t(y) * std::size_t(frame.screenWidth) + std::size_t(frame.left + x)] =
                pixel;
        }
    }
    return noErr;
}

// ---- Writing ----

int WriteMemory(GifFileType* file, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<unsigned char>*>(file->UserData);
    try {
        out->insert(out->end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        // The exception must not travel through giflib's C code; a count of 0 tells giflib that
        // the write failed.
        return 0;
    }
    return count;
}

// Drops the alpha byte, so that pixels differing only in alpha share one palette entry.
constexpr std::uint32_t kColourMask = 0x00FFFFFFu;

// True for a pixel written as the transparent colour.
bool IsClear(std::uint32_t pixel, bool hasAlpha) {
    // Alpha 127 is clear and 128 is opaque; without hasAlpha the top byte is ignored.
    return hasAlpha && (pixel >> 24) < 128;
}

// A palette and the index of each pixel.
struct Indexed {
    std::vector<GifColorType> palette;
    std::vector<GifPixelType> indexes; // width × height
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

// Exact palette when the colours fit, else the colour cube.
void Index(const PixelsToEncode& pixels, Indexed& result) {
    // Keyed by colour, so the palette comes out in ascending order of red, green, blue. The
    // indexes are placeholders until the whole set is known.
    std::map<std::uint32_t, int> exact;
    bool clear = false, fits = true;
    for (SInt32 y = 0; y < pixels.height && fits; ++y)
        for (SInt32 x = 0; x < pixels.width; ++x) {
            const std::uint32_t pixel = pixels.pixels[std::ptrdiff_t(y) * pixels.rowWords + x];
            if (IsClear(pixel, pixels.hasAlpha)) {
                clear = true;
                continue;
            }
            // The 256th different opaque colour makes the exact palette give way to the cube.
            // Stopping at 255 leaves one of the 256 entries for the transparent colour.
            if (exact.emplace(pixel & kColourMask, 0).second && exact.size() > 255) {
                fits = false;
                break;
            }
        }
    if (fits)
        for (auto& [colour, index] : exact) {
            index = static_cast<int>(result.palette.size());
            result.palette.push_back(
                {GifByteType(colour >> 16), GifByteType(colour >> 8), GifByteType(colour)});
        }
    else
        for (int red = 0; red < 6; ++red)
            for (int green = 0; green < 7; ++green)
                for (int blue = 0; blue < 6; ++blue)
                    result.palette.push_back(
                        {GifByteType(red * 51), GifByteType(green * 255 / 6), GifByteType(blue * 51)});
    if (clear) {
        result.transparentIndex = static_cast<int>(result.palette.size());
        result.palette.push_back({0, 0, 0});
    }
    result.indexes.resize(std::size_t(pixels.width) * std::size_t(pixels.height));
    for (SInt32 y = 0; y < pixels.height; ++y)
        for (SInt32 x = 0; x < pixels.width; ++x) {
            const std::uint32_t pixel = pixels.pixels[std::ptrdiff_t(y) * pixels.rowWords + x];
            int index = result.transparentIndex;
            if (!IsClear(pixel, pixels.hasAlpha)) {
                const std::uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF,
                                    blue = pixel & 0xFF;
                // The cube index follows the order in which its palette was built: a red step is 7
                // * 6 = 42 entries, a green step 6. Red 200, green 100, blue 30 round to steps 4,
                // 2 and 1, so 168 + 12 + 1 = 181, whose colour is 204, 85, 51.
                index = fits ? exact[pixel & kColourMask]
                             : int((red * 5 + 127) / 255) * 42 + int((green * 6 + 127) / 255) * 6 +
                                   int((blue * 5 + 127) / 255);
            }
            result.indexes[std::size_t(y) * std::size_t(pixels.width) + std::size_t(x)] =
                static_cast<GifPixelType>(index);
        }
}

// Writes the file; false when giflib fails.
bool WriteGif(const PixelsToEncode& pixels, Indexed& indexed, std::vector<unsigned char>& out) {
    int error = 0;
    GifFileType* file = EGifOpen(&out, WriteMemory, &error);
    if (file == nullptr) return false;
    // giflib accepts only palettes whose size is a power of two, so 5 colours are padded to 8 and
    // the cube's 252 to 256. The padding must come before the map is made, as giflib copies
    // mapSize entries.
    int mapSize = 2;
    while (mapSize < static_cast<int>(indexed.palette.size()))
        mapSize *= 2;
    indexed.palette.resize(std::size_t(mapSize), GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(mapSize, indexed.palette.data());
    bool written = map != nullptr;
    // Must precede the screen descriptor, which writes the version; the transparency extension
    // belongs to GIF89a.
    EGifSetGifVersion(file, true);
    written = written && EGifPutScreenDesc(file, pixels.width, pixels.height, 8, 0, map) == GIF_OK;
    // The control extension applies to the image that follows it, so it goes out before the image
    // descriptor.
    if (written && indexed.transparentIndex != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, indexed.transparentIndex};
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        written = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    // With no palette of its own, the frame uses the screen's. It is not interlaced, so rows
    // follow from the top down.
    written = written && EGifPutImageDesc(file, 0, 0, pixels.width, pixels.height, false, nullptr) == GIF_OK;
    for (SInt32 y = 0; written && y < pixels.height; ++y)
        written = EGifPutLine(file, indexed.indexes.data() + std::size_t(y) * std::size_t(pixels.width),
                              pixels.width) == GIF_OK;
    // Closing also writes the trailer and frees file, so it runs even after an earlier failure,
    // and its own failure counts.
    if (EGifCloseFile(file, &error) == GIF_ERROR) written = false;
    // giflib made its own copy for the screen, so this one is still ours to free.
    GifFreeMapObject(map);
    return written;
}

std::size_t MaximumSize(SInt32 width, SInt32 height) {
    // At most 12 bits a pixel, sub-block lengths, the palette and the records around them.
    return std::size_t(width) * std::size_t(height) * 2 + 4096;
}

OSErr Encode(const PixelsToEncode& pixels, CodecQ, std::vector<unsigned char>& out) {
    // GIF stores both sides as 16-bit numbers.
    if (pixels.width > 65535 || pixels.height > 65535) return codecSizeErr;
    Indexed indexed;
    // The file is built apart from out, so a failed write leaves no partial GIF behind the
    // caller's data.
    std::vector<unsigned char> file;
    try {
        Index(pixels, indexed);
        file.reserve(MaximumSize(pixels.width, pixels.height));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    if (!WriteGif(pixels, indexed, file)) return codecErr;
    try {
        out.insert(out.end(), file.begin(), file.end());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

} // namespace

const ImageFormat kGIFFormat{"GIF",     kGIFCodecType, kQTFileTypeGIF, true,        &Recognises,
                             &ReadInfo, &Decode,       &Encode,        &MaximumSize};

} // namespace toolbox::images
