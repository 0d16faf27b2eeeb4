// Layered files made by the tests: Photoshop documents with raw channel data (the layer
// records the reader walks, names with "luni" spellings and layer-set boundaries) and TARN
// chunk files (a header, then per layer its properties, PNG picture and regions). All
// numbers big-endian, as both formats store them.
#pragma once

#include <toolbox/regions.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../../toolbox/images/image_fixtures.h"

namespace stratum_test {

using Bytes = std::vector<unsigned char>;

inline void Put(Bytes& out, std::uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}
inline void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// ---- Photoshop ----

// One layer record of a document: its rectangle, name, flags byte and picture (width ×
// height of the rectangle; alpha from the picture). A set boundary has no pixels.
struct PsdLayer {
    int top = 0, left = 0;
    image_test::Picture picture; // its size is the layer's
    std::string name;
    std::string luni; // UTF-8 text stored as the "luni" block's UTF-16 (none when empty)
    bool hidden = false;
    bool boundary = false; // a layer-set boundary (flags 0x38)
    unsigned opacity = 255;
};

// A document of width × height whose layer records are given bottom-most first (file
// order); a set's opening boundary comes before its members, its closing one (which
// carries the set's name) after them.
inline Bytes PsdDocument(int width, int height, const std::vector<PsdLayer>& layers) {
    Bytes out;
    PutText(out, "8BPS");
    Put(out, 1, 2);
    Put(out, 0, 6);
    Put(out, 3, 2); // channels
    Put(out, std::uint32_t(height), 4);
    Put(out, std::uint32_t(width), 4);
    Put(out, 8, 2); // depth
    Put(out, 3, 2); // RGB
    Put(out, 0, 4); // colour mode data
    Put(out, 0, 4); // image resources

    Bytes records, channels;
    for (const PsdLayer& layer : layers) {
        const int w = layer.boundary ? 0 : layer.picture.width, h = layer.boundary ? 0 : layer.picture.height;
        Put(records, std::uint32_t(layer.top), 4);
        Put(records, std::uint32_t(layer.left), 4);
        Put(records, std::uint32_t(layer.top + h), 4);
        Put(records, std::uint32_t(layer.left + w), 4);
        const int channelIds[4] = {-1, 0, 1, 2};
        Put(records, 4, 2);
        for (int id : channelIds) {
            Put(records, std::uint16_t(id), 2);
            Put(records, std::uint32_t(2 + w * h), 4);
        }
        PutText(records, "8BIM");
        PutText(records, "norm");
        Put(records, layer.opacity, 1);
        Put(records, 0, 1);
        Put(records, (layer.hidden ? 0x02u : 0u) | (layer.boundary ? 0x38u : 0u), 1);
        Put(records, 0, 1);
        Bytes extra;
        Put(extra, 0, 4); // mask data
        Put(extra, 0, 4); // blending ranges
        const std::size_t nameStart = extra.size();
        Put(extra, layer.name.size(), 1);
        PutText(extra, layer.name);
        while ((extra.size() - nameStart) % 4 != 0)
            extra.push_back(0);
        if (!layer.luni.empty()) {
            std::u16string units;
            for (unsigned char c : layer.luni)
                units.push_back(char16_t(c)); // the tests' "luni" texts are ASCII
            PutText(extra, "8BIMluni");
            Put(extra, 4 + units.size() * 2, 4);
            Put(extra, units.size(), 4);
            for (char16_t unit : units)
                Put(extra, unit, 2);
        }
        Put(records, extra.size(), 4);
        records.insert(records.end(), extra.begin(), extra.end());
        for (int id : channelIds) {
            Put(channels, 0, 2); // raw
            const int shift = id == -1 ? 24 : 16 - 8 * id;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    channels.push_back(static_cast<unsigned char>(layer.picture.at(x, y) >> shift));
        }
    }
    Bytes info;
    Put(info, layers.size(), 2);
    info.insert(info.end(), records.begin(), records.end());
    info.insert(info.end(), channels.begin(), channels.end());
    if (info.size() % 2) info.push_back(0);
    Put(out, info.size() + 4 + 4, 4); // layer and mask information
    Put(out, info.size(), 4);         // layer information
    out.insert(out.end(), info.begin(), info.end());
    Put(out, 0, 4); // global mask
    // The merged image: raw, white.
    Put(out, 0, 2);
    out.insert(out.end(), std::size_t(width) * height * 3, 0xFF);
    return out;
}

// ---- TARN ----

// One layer of a chunk file.
struct TarnLayer {
    int x = 0, y = 0;
    image_test::Picture picture; // stored as PNG; its size is the layer's
    std::uint32_t flags = 1;     // visible
    int format = 1;
    int childCount = 0;
    bool hasPicture = true; // false: no picture chunk (a set, a region-only layer)
    std::string name;
    RgnHandle region = nullptr, buttonRegion = nullptr, toggleRegion = nullptr; // flattened when given
};

inline void Chunk(Bytes& out, std::uint32_t tag, const Bytes& payload) {
    Put(out, tag, 4);
    Put(out, payload.size(), 4);
    out.insert(out.end(), payload.begin(), payload.end());
}

inline Bytes Flattened(RgnHandle region) {
    std::vector<unsigned char> record;
    FlattenRegion(region, record);
    return Bytes(record.begin(), record.end());
}

// A file container holding the picture header and one layer chunk per layer (properties,
// picture, regions), in display order.
inline Bytes TarnFile(int width, int height, const std::vector<TarnLayer>& layers) {
    Bytes body;
    Bytes header;
    Put(header, layers.size(), 4);
    Put(header, layers.size(), 4); // plain count
    Put(header, std::uint32_t(width), 4);
    Put(header, std::uint32_t(height), 4);
    Put(header, std::uint32_t(width), 4);
    Put(header, std::uint32_t(height), 4);
    Put(header, 0, 4);
    Chunk(body, 0x21000002, header);
    for (const TarnLayer& layer : layers) {
        Bytes inside, properties;
        Put(properties, std::uint32_t(layer.x), 4);
        Put(properties, std::uint32_t(layer.y), 4);
        Put(properties, std::uint32_t(layer.picture.width), 4);
        Put(properties, std::uint32_t(layer.picture.height), 4);
        Put(properties, layer.flags, 4);
        Put(properties, 0, 4);
        Put(properties, 255, 4);
        Put(properties, 100, 4);
        PutText(properties, "norm");
        Put(properties, std::uint32_t(layer.format), 4);
        Put(properties, std::uint32_t(layer.childCount), 4);
        Put(properties, layer.name.size(), 1);
        PutText(properties, layer.name);
        Chunk(inside, 0x21000005, properties);
        if (layer.hasPicture) Chunk(inside, 0x2100000A, image_test::EncodePNG(layer.picture));
        if (layer.region != nullptr) Chunk(inside, 0x21000009, Flattened(layer.region));
        if (layer.buttonRegion != nullptr) Chunk(inside, 0x2100000C, Flattened(layer.buttonRegion));
        if (layer.toggleRegion != nullptr) Chunk(inside, 0x2100000D, Flattened(layer.toggleRegion));
        // A layer chunk's contents follow it directly: containers are read flat.
        Put(body, 0x21000004, 4);
        Put(body, inside.size(), 4);
        body.insert(body.end(), inside.begin(), inside.end());
    }
    Bytes file;
    Put(file, 0x21000000, 4);
    Put(file, body.size(), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace stratum_test
