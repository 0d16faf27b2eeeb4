// Photoshop documents: the file's sections, its layer records and their channels, and the
// PackBits rows, read for the graphics importer.
#include "images/photoshop_reader.h"

#include "images/image_formats.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace toolbox::images {

namespace {

using Bytes = std::span<const unsigned char>;

constexpr UInt16 kGreyscaleMode = 1;
constexpr UInt16 kRGBMode = 3;
constexpr SInt16 kTransparencyChannel = -1;

// One channel of a layer: its id and where its compression word and data lie.
struct Channel {
    SInt16 id = 0;
    std::size_t offset = 0; // the compression word
    std::size_t length = 0; // compression word and data
};

// One layer record's rectangle and channels.
struct Layer {
    SInt64 top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Channel> channels;
};

// What the walk over the file finds.
struct Layout {
    SInt64 width = 0, height = 0;
    UInt16 channelCount = 0;
    bool grey = false;
    bool mergedAlpha = false;     // the layer count was negative
    std::size_t mergedOffset = 0; // the merged image's compression word
    std::vector<Layer> layers;
};

using Cursor = BigEndianCursor;

// The layer records and where their channel data lie; false for anything malformed.
bool ReadLayers(Bytes bytes, Cursor& cursor, Layout& layout) {
    const UInt32 sectionLength = cursor.U32(); // layer and mask information
    const std::size_t sectionStart = cursor.at();
    if (cursor.failed() || !cursor.Has(sectionLength)) return false;
    layout.mergedOffset = sectionStart + sectionLength;
    if (sectionLength < 4) return true;
    const UInt32 infoLength = cursor.U32();
    const std::size_t infoEnd = cursor.at() + infoLength;
    if (infoLength == 0) return true;
    if (infoEnd > layout.mergedOffset || infoLength < 2) return false;
    const auto count = static_cast<SInt16>(cursor.U16());
    layout.mergedAlpha = count < 0;
    const int layers = count < 0 ? -static_cast<int>(count) : count;
    // Each record takes at least 34 bytes: refuse counts the section cannot hold before
    // allocating for them.
    if (static_cast<std::size_t>(layers) * 34 > infoEnd - cursor.at()) return false;
    layout.layers.resize(static_cast<std::size_t>(layers));
    for (Layer& layer : layout.layers) {
        layer.top = static_cast<SInt32>(cursor.U32());
        layer.left = static_cast<SInt32>(cursor.U32());
        layer.bottom = static_cast<SInt32>(cursor.U32());
        layer.right = static_cast<SInt32>(cursor.U32());
        const UInt16 channels = cursor.U16();
        if (cursor.failed() || !cursor.Has(std::size_t{channels} * 6)) return false;
        layer.channels.resize(channels);
        for (Channel& channel : layer.channels) {
            channel.id = static_cast<SInt16>(cursor.U16());
            channel.length = cursor.U32();
        }
        cursor.Skip(12); // blend signature and key, opacity, clipping, flags, filler
        const UInt32 extra = cursor.U32();
        cursor.Skip(extra);
        if (cursor.failed() || cursor.at() > infoEnd) return false;
    }
    // Channel data follows the records, layer after layer, channel after channel.
    std::size_t at = cursor.at();
    for (Layer& layer : layout.layers)
        for (Channel& channel : layer.channels) {
            if (channel.length > infoEnd - at) return false;
            channel.offset = at;
            at += channel.length;
        }
    return at <= infoEnd && infoEnd <= bytes.size();
}

// The whole file's layout; nullopt for a file that is not one we read.
std::optional<Layout> ReadLayout(Bytes bytes) {
    Cursor cursor(bytes);
    if (!cursor.Has(26) || std::memcmp(bytes.data(), "8BPS", 4) != 0) return std::nullopt;
    cursor.Skip(4);
    if (cursor.U16() != 1) return std::nullopt;
    cursor.Skip(6);
    Layout layout;
    layout.channelCount = cursor.U16();
    layout.height = cursor.U32();
    layout.width = cursor.U32();
    const UInt16 depth = cursor.U16();
    const UInt16 mode = cursor.U16();
    if (depth != 8 || (mode != kGreyscaleMode && mode != kRGBMode)) return std::nullopt;
    layout.grey = mode == kGreyscaleMode;
    if (layout.channelCount < (layout.grey ? 1 : 3)) return std::nullopt;
    cursor.SkipSection(); // colour mode data
    cursor.SkipSection(); // image resources
    if (cursor.failed() || !ReadLayers(bytes, cursor, layout)) return std::nullopt;
    return layout;
}

// Decodes one PackBits row into width bytes; false when a run overruns the row or the
// row's bytes.
bool UnpackRow(Bytes packed, unsigned char* row, std::size_t width) {
    std::size_t in = 0, out = 0;
    while (in < packed.size()) {
        const auto header = static_cast<signed char>(packed[in++]);
        if (header == -128) continue;
        if (header >= 0) {
            const std::size_t literal = static_cast<std::size_t>(header) + 1;
            if (literal > packed.size() - in || literal > width - out) return false;
            std::memcpy(row + out, packed.data() + in, literal);
            in += literal;
            out += literal;
        } else {
            const std::size_t repeat = static_cast<std::size_t>(1 - header);
            if (in >= packed.size() || repeat > width - out) return false;
            std::memset(row + out, packed[in++], repeat);
            out += repeat;
        }
    }
    return out == width;
}

// Reads the planes marked in wanted (one per plane stored) from the compression word at
// offset, within limit bytes: Photoshop stores a layer channel as one plane under its own
// word and the merged image as all its planes under one. Only the wanted planes are kept
// in out, in their order, so that a file cannot make us allocate for planes it does not
// hold.
OSErr ReadPlanes(Bytes bytes, std::size_t offset, std::size_t limit, std::size_t width, std::size_t height,
                 const std::vector<bool>& wanted, std::vector<unsigned char>& out) {
    Cursor cursor(bytes.first(std::min(bytes.size(), offset + std::min(limit, bytes.size()))), offset);
    const UInt16 compression = cursor.U16();
    if (cursor.failed()) return codecBadDataErr;
    const std::size_t planes = wanted.size(), plane = width * height;
    std::size_t kept = 0;
    for (bool want : wanted)
        kept += want ? 1 : 0;
    if (compression == 0) {
        if (plane != 0 && !cursor.Has(plane * planes)) return codecBadDataErr;
        out.assign(plane * kept, 0);
        for (std::size_t index = 0, slot = 0; index < planes; ++index)
            if (wanted[index])
                std::memcpy(out.data() + plane * slot++, bytes.data() + cursor.at() + plane * index, plane);
        return noErr;
    }
    if (compression != 1) return codecBadDataErr;
    const std::size_t rows = planes * height;
    if (!cursor.Has(rows * 2)) return codecBadDataErr;
    std::vector<UInt16> counts(rows);
    for (UInt16& count : counts)
        count = cursor.U16();
    out.assign(plane * kept, 0);
    std::size_t at = cursor.at(), slot = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        if (!cursor.Has(at - cursor.at() + counts[row])) return codecBadDataErr;
        const std::size_t index = row / height;
        if (wanted[index] && !UnpackRow(bytes.subspan(at, counts[row]),
                                        out.data() + slot * plane + (row % height) * width, width))
            return codecBadDataErr;
        if (wanted[index] && row % height == height - 1) ++slot;
        at += counts[row];
    }
    return noErr;
}

// Pixels from grey or red, green, blue planes and an alpha plane (null: opaque).
void Compose(const unsigned char* red, const unsigned char* green, const unsigned char* blue,
             const unsigned char* alpha, DecodedImage& image) {
    for (std::size_t index = 0; index < image.pixels.size(); ++index)
        image.pixels[index] =
            Argb(alpha != nullptr ? alpha[index] : 255, red[index], green[index], blue[index]);
}

// The size of image number index (1: merged), or an error.
OSErr SizeOf(const Layout& layout, UInt32 index, ImageInfo& info) {
    SInt64 width = layout.width, height = layout.height;
    bool alpha = layout.mergedAlpha && layout.channelCount > (layout.grey ? 1 : 3);
    if (index == 0 || index > layout.layers.size() + 1) return paramErr;
    if (index > 1) {
        const Layer& layer = layout.layers[index - 2];
        width = layer.right - layer.left;
        height = layer.bottom - layer.top;
        alpha = false;
        for (const Channel& channel : layer.channels)
            alpha = alpha || channel.id == kTransparencyChannel;
    }
    if (OSErr status = CheckImageSize(width, height); status != noErr) return status;
    info.width = static_cast<SInt32>(width);
    info.height = static_cast<SInt32>(height);
    info.hasAlpha = alpha;
    info.depth = alpha ? 32 : layout.grey ? 40 : 24;
    return noErr;
}

OSErr DecodeMerged(Bytes bytes, const Layout& layout, DecodedImage& image) {
    const std::size_t colours = layout.grey ? 1 : 3;
    const bool alpha = layout.mergedAlpha && layout.channelCount > colours;
    std::vector<bool> wanted(layout.channelCount, false);
    for (std::size_t plane = 0; plane < colours + (alpha ? 1 : 0); ++plane)
        wanted[plane] = true;
    std::vector<unsigned char> planes;
    const std::size_t width = static_cast<std::size_t>(image.info.width),
                      height = static_cast<std::size_t>(image.info.height);
    if (OSErr status = ReadPlanes(bytes, layout.mergedOffset, bytes.size() - layout.mergedOffset, width,
                                  height, wanted, planes);
        status != noErr)
        return status;
    const std::size_t plane = width * height;
    const unsigned char* red = planes.data();
    const unsigned char* green = layout.grey ? red : red + plane;
    const unsigned char* blue = layout.grey ? red : red + 2 * plane;
    Compose(red, green, blue, alpha ? red + colours * plane : nullptr, image);
    return noErr;
}

OSErr DecodeLayer(Bytes bytes, const Layout& layout, const Layer& layer, DecodedImage& image) {
    const std::size_t width = static_cast<std::size_t>(image.info.width),
                      height = static_cast<std::size_t>(image.info.height);
    const std::size_t plane = width * height;
    // Colour planes 0 to 2 (grey: 0), then alpha; a colour channel the record lacks stays 0.
    std::vector<unsigned char> planes(plane * 4, 0);
    bool hasAlpha = false;
    const std::vector<bool> wanted{true};
    for (const Channel& channel : layer.channels) {
        std::size_t slot;
        if (channel.id == kTransparencyChannel)
            slot = 3;
        else if (channel.id >= 0 && channel.id < (layout.grey ? 1 : 3))
            slot = static_cast<std::size_t>(channel.id);
        else
            continue; // masks and extra channels are not part of the picture
        std::vector<unsigned char> one;
        if (OSErr status = ReadPlanes(bytes, channel.offset, channel.length, width, height, wanted, one);
            status != noErr)
            return status;
        std::memcpy(planes.data() + slot * plane, one.data(), plane);
        hasAlpha = hasAlpha || slot == 3;
    }
    const unsigned char* red = planes.data();
    const unsigned char* green = layout.grey ? red : red + plane;
    const unsigned char* blue = layout.grey ? red : red + 2 * plane;
    Compose(red, green, blue, hasAlpha ? planes.data() + 3 * plane : nullptr, image);
    return noErr;
}

class PhotoshopReader final : public quicktime::ImageReader {
  public:
    CodecType codecType() const override { return MakeFourCharCode("8BPS"); }
    bool Recognises(Bytes bytes) const override {
        return bytes.size() >= 6 && std::memcmp(bytes.data(), "8BPS\0\1", 6) == 0;
    }
    OSErr ReadInfo(Bytes bytes, ImageInfo& info) const override { return ReadImageInfo(bytes, 1, info); }
    OSErr Decode(Bytes bytes, DecodedImage& image) const override { return DecodeImage(bytes, 1, image); }
    OSErr CountImages(Bytes bytes, UInt32& count) const override {
        const std::optional<Layout> layout = ReadLayout(bytes);
        if (!layout) return codecBadDataErr;
        count = static_cast<UInt32>(layout->layers.size() + 1);
        return noErr;
    }
    OSErr ReadImageInfo(Bytes bytes, UInt32 index, ImageInfo& info) const override {
        const std::optional<Layout> layout = ReadLayout(bytes);
        if (!layout) return codecBadDataErr;
        return SizeOf(*layout, index, info);
    }
    OSErr DecodeImage(Bytes bytes, UInt32 index, DecodedImage& image) const override {
        const std::optional<Layout> layout = ReadLayout(bytes);
        if (!layout) return codecBadDataErr;
        ImageInfo info;
        if (OSErr status = SizeOf(*layout, index, info); status != noErr) return status;
        if (OSErr status = AllocatePixels(info, image); status != noErr) return status;
        return index == 1 ? DecodeMerged(bytes, *layout, image)
                          : DecodeLayer(bytes, *layout, layout->layers[index - 2], image);
    }
};

} // namespace

std::shared_ptr<const quicktime::ImageReader> PhotoshopImageReader() {
    static const auto reader = std::make_shared<const PhotoshopReader>();
    return reader;
}

} // namespace toolbox::images
