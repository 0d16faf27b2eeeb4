// The media archive file: a project's media folder packed into one file, written by the
// media plug-in's authoring build and read by both hosts and both builds of that plug-in.
//
// Layout (every word unsigned 32-bit big-endian, offsets from the first byte):
//
//   0   magic                       0x1012 (readers do not check it)
//   4   catalogue offset            where the compressed catalogue starts
//   8   catalogue size              its length once unpacked
//   12  compressed catalogue size   its length as stored
//   16  items                       the archived files, back to back, in writing order
//   catalogue offset                the catalogue: qel source text as one LZO1X-1 block
//
// A writer writes the magic and three placeholder words, then the items, appends the
// catalogue (its offset is the file's length before it) and rewrites words 1 to 3 last.
//
// An item starts at its entry's START and is stored raw (SIZE bytes as they are), as
// chunks (chunk k is the LZO1X-1 block of source bytes 4096·k to 4096·k + 4095; the last
// holds the remaining 0 to 4095 bytes, so a source whose length is a multiple of 4096,
// 0 included, ends with a chunk made from no bytes; the stored length of each chunk is
// listed in the entry's CHUNKS), or as a flattened movie that plays in place from the
// archive (its movie atom at MOVIESTART, equal to START; SIZE reaches to the end of the
// archive as it stood once the movie was written). The catalogue's text is described in
// CATALOGUE.md beside this file.
#pragma once

#include <toolbox/types.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vessa::archives {

inline constexpr uint32_t kArchiveMagic = 0x1012;
inline constexpr size_t kHeaderSize = 16;

// Source bytes per chunk.
inline constexpr size_t kChunkSourceSize = 4096;
// The readers' chunk input: no stored chunk is longer (also the raw copy block).
inline constexpr size_t kChunkInputSize = 262144;
// The disk loader's chunk output: LZO1X's worst case for a full input block.
inline constexpr size_t kChunkOutputSize = kChunkInputSize + kChunkInputSize / 64 + 19;
// LZO1X unpacks to at most this many times its stored length.
inline constexpr uint64_t kLargestExpansion = 256;

// The header's four words.
struct ArchiveHeader {
    uint32_t magic;
    uint32_t catalogueOffset;
    uint32_t catalogueSize;           // unpacked
    uint32_t compressedCatalogueSize; // as stored
};

inline ArchiveHeader readArchiveHeader(const std::array<unsigned char, kHeaderSize>& bytes) {
    return {ReadBigEndian32(&bytes[0]), ReadBigEndian32(&bytes[4]), ReadBigEndian32(&bytes[8]),
            ReadBigEndian32(&bytes[12])};
}

inline std::array<unsigned char, kHeaderSize> writeArchiveHeader(const ArchiveHeader& header) {
    std::array<unsigned char, kHeaderSize> bytes{};
    WriteBigEndian32(&bytes[0], header.magic);
    WriteBigEndian32(&bytes[4], header.catalogueOffset);
    WriteBigEndian32(&bytes[8], header.catalogueSize);
    WriteBigEndian32(&bytes[12], header.compressedCatalogueSize);
    return bytes;
}

} // namespace vessa::archives
