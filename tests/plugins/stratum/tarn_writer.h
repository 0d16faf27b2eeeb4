// A writer of TARN chunk files for the tests and the fuzz seeds: single chunks for
// structure cases, and whole files from a collection read with compression on.
#pragma once

#include "layers/layer_collection.h"
#include "readers/tarn_format.h"

#include <toolbox/regions.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarn_test {

using Bytes = std::vector<unsigned char>;
namespace tarn = stratum::tarn;

inline void Put32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// One chunk; a container's payload is the chunks inside it.
inline Bytes Chunk(std::int32_t tag, const Bytes& payload) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(tag));
    Put32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A chunk whose length field says something other than its payload's size.
inline Bytes ChunkWithLength(std::int32_t tag, std::uint32_t length, const Bytes& payload) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(tag));
    Put32(out, length);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct HeaderFields {
    std::int32_t count = 0, plainCount = 0, extentH = 0, extentV = 0, width = 0, height = 0;
    std::uint16_t word = 0;
};

inline Bytes HeaderPayload(const HeaderFields& h) {
    Bytes out;
    for (std::int32_t value : {h.count, h.plainCount, h.extentH, h.extentV, h.width, h.height})
        Put32(out, static_cast<std::uint32_t>(value));
    out.push_back(0);
    out.push_back(0);
    out.push_back(static_cast<unsigned char>(h.word >> 8));
    out.push_back(static_cast<unsigned char>(h.word));
    return out;
}

inline Bytes Header(std::int32_t count) {
    HeaderFields fields;
    fields.count = count;
    return Chunk(tarn::kPictureHeader, HeaderPayload(fields));
}

inline Bytes PropertiesPayload(const stratum::LayerRecord& r) {
    Bytes out;
    for (std::int32_t value : {r.x, r.y, r.width, r.height})
        Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, r.flags);
    Put32(out, static_cast<std::uint32_t>(r.reserved));
    Put32(out, r.opacity);
    Put32(out, r.jpegQuality);
    Put32(out, r.blendKey);
    Put32(out, static_cast<std::uint32_t>(r.format));
    Put32(out, static_cast<std::uint32_t>(r.childCount));
    out.insert(out.end(), r.name, r.name + 1 + r.name[0]);
    return out;
}

inline stratum::LayerRecord Record(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                   const std::string& name, std::int32_t format = 1) {
    stratum::LayerRecord record;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.format = format;
    record.opacity = 255;
    record.flags = 1;
    record.name[0] = static_cast<unsigned char>(name.size());
    name.copy(reinterpret_cast<char*>(record.name + 1), name.size());
    return record;
}

inline Bytes Properties(const stratum::LayerRecord& record) {
    return Chunk(tarn::kLayerProperties, PropertiesPayload(record));
}

inline Bytes Number(std::int32_t value) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(value));
    return out;
}

inline Bytes FlattenedRegion(RgnHandle region) {
    Bytes out;
    FlattenRegion(region, out);
    return out;
}

inline Bytes RectRegion(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    RgnHandle region = NewRgn();
    SetRectRgn(region, left, top, right, bottom);
    Bytes out = FlattenedRegion(region);
    DisposeRgn(region);
    return out;
}

// A whole file of a collection read with compression on: a file container holding the
// header and, per record, a layer chunk with its properties, picture and regions.
inline Bytes WriteCollection(const stratum::LayerCollection& collection) {
    HeaderFields header{collection.count,   collection.plainCount,    collection.extentH,
                        collection.extentV, collection.documentWidth, collection.documentHeight,
                        collection.tarnWord};
    Bytes inside = Chunk(tarn::kPictureHeader, HeaderPayload(header));
    for (std::int32_t index = 0; index < collection.count; ++index) {
        const stratum::LayerRecord& record = collection.records[index];
        Bytes layer = Properties(record);
        if (record.compressedData != nullptr) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(*record.compressedData);
            const Bytes picture(bytes, bytes + record.compressedSize);
            layer = Join({layer, Chunk(tarn::kPicture, picture)});
        }
        if (record.region != nullptr)
            layer = Join({layer, Chunk(tarn::kRegion, FlattenedRegion(record.region))});
        if (record.buttonRegion != nullptr)
            layer = Join({layer, Chunk(tarn::kButtonRegion, FlattenedRegion(record.buttonRegion))});
        if (record.toggleRegion != nullptr)
            layer = Join({layer, Chunk(tarn::kToggleRegion, FlattenedRegion(record.toggleRegion))});
        inside = Join({inside, Chunk(tarn::kLayer, layer)});
    }
    return Chunk(tarn::kFileContainer, inside);
}

} // namespace tarn_test
