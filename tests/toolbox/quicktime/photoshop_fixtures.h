// Photoshop documents for the tests: layered files made by ImageMagick's convert (run by
// argument vector) and read back by it, and a small writer of our own for the structures
// convert cannot make (hidden layers, layer sets, names with options, "luni" blocks,
// damaged runs).
#pragma once

#include "../printing/command_output.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace photoshop_test {

using Bytes = std::vector<unsigned char>;

using printing_test::CommandOutput;

// A fresh folder under the system's temporary folder.
inline std::string TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/stratum-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A layered file by convert: a 40 × 30 background (image 0 to convert, the merged picture)
// and two layers, a 20 × 10 gradient whose alpha rises to the right at (5, 7) and an opaque
// 12 × 12 square at (20, 15). Grey or RGB, PackBits or raw.
inline std::string MakeConvertPSD(const std::string& folder, bool grey, bool packBits) {
    const std::string path = folder + "/" + (grey ? "grey" : "rgb") + (packBits ? "-rle" : "-raw") + ".psd";
    const std::string background = grey ? "xc:gray(200)" : "xc:rgb(250,240,230)";
    const std::string gradient = grey ? "gradient:white-black" : "gradient:red-blue";
    const std::string square = grey ? "xc:gray(90)" : "xc:lime";
    CommandOutput({"convert",
                   "-size",
                   "40x30",
                   background,
                   "(",
                   "-size",
                   "20x10",
                   gradient,
                   "-alpha",
                   "set",
                   "-channel",
                   "A",
                   "-fx",
                   "i/w",
                   "+channel",
                   "-repage",
                   "+5+7",
                   ")",
                   "(",
                   "-size",
                   "12x12",
                   square,
                   "-repage",
                   "+20+15",
                   ")",
                   "-depth",
                   "8",
                   "-compress",
                   packBits ? "RLE" : "None",
                   path});
    return path;
}

// convert's own reading of image index of the file (0: merged) as RGBA bytes.
struct RgbaImage {
    int width = 0;
    int height = 0;
    Bytes rgba;
};

inline RgbaImage ConvertImage(const std::string& path, int index) {
    const std::string image = path + "[" + std::to_string(index) + "]";
    RgbaImage result;
    std::istringstream size(CommandOutput({"identify", "-format", "%w %h", image}));
    size >> result.width >> result.height;
    const std::string bytes = CommandOutput({"convert", image, "-depth", "8", "rgba:-"});
    result.rgba.assign(bytes.begin(), bytes.end());
    return result;
}

// ---- A writer of our own. ----

inline void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}
inline void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}
inline void PutText(Bytes& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
}

// One channel: its id and its plane (width × height bytes), written raw or PackBits, or
// given as finished bytes after the compression word (for damaged data).
struct WrittenChannel {
    std::int16_t id = 0;
    Bytes plane;
    bool packBits = false;
    bool finished = false; // plane already holds the bytes after the compression word
    std::uint16_t compression = 0;
};

struct WrittenLayer {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<WrittenChannel> channels;
    const char* blendSignature = "8BIM";
    const char* blendKey = "norm";
    unsigned char opacity = 255;
    unsigned char flags = 0;    // 0x02 hidden; 0x38 together mark a set boundary
    std::string name;           // the Pascal name's bytes
    std::u16string unicodeName; // a "luni" block when not empty
    bool writeUnicode = false;
};

struct WrittenDocument {
    std::uint32_t width = 40, height = 30;
    bool grey = false;
    std::uint16_t version = 1;
    unsigned char reserved[6] = {};
    std::vector<WrittenLayer> layers;
    bool negativeCount = false;
    std::int32_t countOverride = 0x10000; // a count written instead of the layers' when below 0x10000
};

// PackBits rows of a plane: each row as literal runs of at most 128 bytes, or repeats.
inline Bytes PackRows(const Bytes& plane, std::size_t width, std::size_t height,
                      std::vector<std::uint16_t>& counts) {
    Bytes out;
    for (std::size_t row = 0; row < height; ++row) {
        const std::size_t start = out.size();
        std::size_t x = 0;
        while (x < width) {
            const unsigned char value = plane[row * width + x];
            std::size_t run = 1;
            while (x + run < width && run < 128 && plane[row * width + x + run] == value)
                ++run;
            if (run >= 3) {
                out.push_back(static_cast<unsigned char>(257 - run));
                out.push_back(value);
                x += run;
                continue;
            }
            std::size_t literal = std::min<std::size_t>(width - x, 128);
            out.push_back(static_cast<unsigned char>(literal - 1));
            out.insert(out.end(), plane.begin() + std::ptrdiff_t(row * width + x),
                       plane.begin() + std::ptrdiff_t(row * width + x + literal));
            x += literal;
        }
        counts.push_back(static_cast<std::uint16_t>(out.size() - start));
    }
    return out;
}

inline Bytes ChannelBytes(const WrittenChannel& channel, std::size_t width, std::size_t height) {
    Bytes out;
    if (channel.finished) {
        Put16(out, channel.compression);
        out.insert(out.end(), channel.plane.begin(), channel.plane.end());
        return out;
    }
    Put16(out, channel.packBits ? 1 : 0);
    if (!channel.packBits) {
        out.insert(out.end(), channel.plane.begin(), channel.plane.end());
        return out;
    }
    std::vector<std::uint16_t> counts;
    const Bytes rows = PackRows(channel.plane, width, height, counts);
    for (std::uint16_t count : counts)
        Put16(out, count);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

inline Bytes WriteDocument(const WrittenDocument& document) {
    Bytes out;
    PutText(out, "8BPS");
    Put16(out, document.version);
    out.insert(out.end(), document.reserved, document.reserved + 6);
    const std::uint16_t channels = document.grey ? 1 : 3;
    Put16(out, channels);
    Put32(out, document.height);
    Put32(out, document.width);
    Put16(out, 8);
    Put16(out, document.grey ? 1 : 3);
    Put32(out, 0); // colour mode data
    Put32(out, 0); // image resources
    Bytes info;
    const auto count = static_cast<std::int16_t>(document.layers.size());
    Put16(info, static_cast<std::uint16_t>(document.countOverride < 0x10000 ? document.countOverride
                                           : document.negativeCount         ? -count
                                                                            : count));
    std::vector<Bytes> channelData;
    for (const WrittenLayer& layer : document.layers) {
        Put32(info, static_cast<std::uint32_t>(layer.top));
        Put32(info, static_cast<std::uint32_t>(layer.left));
        Put32(info, static_cast<std::uint32_t>(layer.bottom));
        Put32(info, static_cast<std::uint32_t>(layer.right));
        Put16(info, static_cast<std::uint16_t>(layer.channels.size()));
        const std::size_t width =
            std::size_t(std::max<std::int64_t>(0, std::int64_t(layer.right) - layer.left));
        const std::size_t height =
            std::size_t(std::max<std::int64_t>(0, std::int64_t(layer.bottom) - layer.top));
        for (const WrittenChannel& channel : layer.channels) {
            channelData.push_back(ChannelBytes(channel, width, height));
            Put16(info, static_cast<std::uint16_t>(channel.id));
            Put32(info, static_cast<std::uint32_t>(channelData.back().size()));
        }
        PutText(info, layer.blendSignature);
        PutText(info, layer.blendKey);
        info.push_back(layer.opacity);
        info.push_back(0); // clipping
        info.push_back(layer.flags);
        info.push_back(0);
        Bytes extra;
        Put32(extra, 0); // mask data
        Put32(extra, 0); // blending ranges
        const std::size_t nameLength = std::min<std::size_t>(layer.name.size(), 255);
        extra.push_back(static_cast<unsigned char>(nameLength));
        extra.insert(extra.end(), layer.name.begin(), layer.name.begin() + std::ptrdiff_t(nameLength));
        while (extra.size() % 4 != 0)
            extra.push_back(0); // the name padded to a multiple of 4
        if (layer.writeUnicode) {
            PutText(extra, "8BIM");
            PutText(extra, "luni");
            Put32(extra, static_cast<std::uint32_t>(4 + 2 * layer.unicodeName.size()));
            Put32(extra, static_cast<std::uint32_t>(layer.unicodeName.size()));
            for (char16_t unit : layer.unicodeName)
                Put16(extra, unit);
        }
        Put32(info, static_cast<std::uint32_t>(extra.size()));
        info.insert(info.end(), extra.begin(), extra.end());
    }
    for (const Bytes& data : channelData)
        info.insert(info.end(), data.begin(), data.end());
    if (info.size() % 2 != 0) info.push_back(0);
    Put32(out, static_cast<std::uint32_t>(info.size() + 4 + 4)); // layer and mask section
    Put32(out, static_cast<std::uint32_t>(info.size()));
    out.insert(out.end(), info.begin(), info.end());
    Put32(out, 0); // global mask
    Put16(out, 0); // merged image, raw: white
    out.insert(out.end(), std::size_t(document.width) * document.height * channels, 0xFF);
    return out;
}

// A plane of width × height holding value everywhere.
inline Bytes Plane(std::size_t width, std::size_t height, unsigned char value) {
    return Bytes(width * height, value);
}

// A layer at (left, top) of that size with colour channels of one value each and an alpha
// plane (none when empty).
inline WrittenLayer ColourLayer(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                                unsigned char red, unsigned char green, unsigned char blue, Bytes alpha,
                                std::string name, bool packBits = true) {
    WrittenLayer layer;
    layer.left = left;
    layer.top = top;
    layer.right = left + width;
    layer.bottom = top + height;
    const std::size_t w = std::size_t(std::max(0, width)), h = std::size_t(std::max(0, height));
    if (!alpha.empty()) layer.channels.push_back({-1, std::move(alpha), packBits});
    layer.channels.push_back({0, Plane(w, h, red), packBits});
    layer.channels.push_back({1, Plane(w, h, green), packBits});
    layer.channels.push_back({2, Plane(w, h, blue), packBits});
    layer.name = std::move(name);
    return layer;
}

} // namespace photoshop_test
