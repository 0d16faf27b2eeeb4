// The TARN chunk file: a flat sequence of chunks, all numbers big-endian.
//
//   chunk:  tag (4, compared as a signed number), payload length (4), payload
//
// Container chunks (the file, the layer and three plain containers) do not use their length:
// reading goes on with the first chunk inside their payload, so nesting reads flat. A layer
// chunk starts a new record; properties fill the current record; a layer select makes an
// earlier record current again for pictures and regions that come later. Unknown tags, and
// tags of 0x80000000 and above, are skipped by their length.
#pragma once

#include <toolbox/types.h>

#include <cstddef>

namespace stratum::tarn {

enum Tag : SInt32 {
    kFileContainer = 0x21000000,
    kUnused = 0x21000001,
    kPictureHeader = 0x21000002,
    kContainer = 0x21000003,
    kLayer = 0x21000004,
    kLayerProperties = 0x21000005,
    kContainerB = 0x21000006,
    kContainerC = 0x21000007,
    kLayerSelect = 0x21000008,
    kRegion = 0x21000009,
    kPicture = 0x2100000A,
    kUnusedB = 0x2100000B,
    kButtonRegion = 0x2100000C,
    kToggleRegion = 0x2100000D,
};

inline constexpr std::size_t kChunkHeaderSize = 8;

// Picture header payload (28 bytes).
inline constexpr std::size_t kHeaderSize = 28;
inline constexpr std::size_t kHeaderCount = 0, kHeaderPlainCount = 4, kHeaderExtentH = 8, kHeaderExtentV = 12,
                             kHeaderDocumentWidth = 16, kHeaderDocumentHeight = 20, kHeaderWord = 26;

// Layer properties payload: 45 bytes, then the name's bytes. Opacity and JPEG quality are
// the lowest bytes of their 32-bit fields. A writer sets the length to 45 + n; the reader
// does not consult it: the next chunk begins right after the name.
inline constexpr std::size_t kPropertiesFixedSize = 45;
inline constexpr std::size_t kPropertyX = 0, kPropertyY = 4, kPropertyWidth = 8, kPropertyHeight = 12,
                             kPropertyFlags = 16, kPropertyReserved = 20, kPropertyOpacity = 24,
                             kPropertyJpegQuality = 28, kPropertyBlendKey = 32, kPropertyFormat = 36,
                             kPropertyChildCount = 40, kPropertyNameLength = 44;

// Layer select payload: the record's number, 1 to the header's count.
inline constexpr std::size_t kSelectSize = 4;

// Region payloads are flattened regions (toolbox/regions.h); stored sizes are 16-bit, so a
// payload above this is malformed.
inline constexpr std::size_t kLargestRegionPayload = 32767;

} // namespace stratum::tarn
