// One test-written archive holding an item for every row the readers must tell apart, and
// what each row gives: its bytes on disk and in memory, or the code each loader raises.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "archives/archive_format.h"

namespace archive_test {

// What loading one entry gives.
struct Outcome {
    int32_t code = 0;           // 0, or the code raised
    std::vector<uint8_t> bytes; // the disk file's bytes, or the memory buffer's SIZE bytes
    bool fileExists = true;     // disk loads: whether the disk file was made at all
    bool prefix = false;        // disk loads: the file holds a shorter prefix of bytes
};

struct Row {
    const char* name;
    Entry entry;
    Outcome disk;
    Outcome memory;
};

// The catalogue starts above 2^24 (a hole before it) so offsets use every byte of the
// header's words; items written after the catalogue stand for an archive cut short.
inline constexpr int64_t kCatalogueOffset = (int64_t{1} << 24) + 4321;
inline constexpr int64_t kTailOffset = kCatalogueOffset + (int64_t{1} << 20);

// The bytes of the file at path (none when there is no such file).
inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Expects got to be what a row expects of a load.
inline void expectOutcome(const Outcome& got, const Outcome& expected, const std::string& what) {
    EXPECT_EQ(got.code, expected.code) << what;
    EXPECT_EQ(got.fileExists, expected.fileExists) << what;
    if (expected.prefix) {
        EXPECT_LT(got.bytes.size(), expected.bytes.size()) << what;
        EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.end(), expected.bytes.begin())) << what;
    } else if (expected.code == 0 || expected.fileExists) {
        EXPECT_EQ(got.bytes, expected.bytes) << what;
    }
}

inline std::vector<uint8_t> concatenated(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Headers a test-written archive may carry, and the code reading its catalogue gives:
// each adjusts the header of an archive holding entry "a" (4 raw bytes at 16).
struct HeaderCase {
    const char* what;
    void (*adjust)(vessa::archives::ArchiveHeader&);
    int32_t code;
};
inline const std::vector<Entry> kHeaderCaseEntries = {{"a", false, 16, 4, {}}};
inline const HeaderCase kHeaderCases[] = {
    {"as written", [](vessa::archives::ArchiveHeader&) {}, 0},
    {"catalogue past the end", [](vessa::archives::ArchiveHeader& h) { h.catalogueOffset += 1; }, -1},
    {"stored size past the end", [](vessa::archives::ArchiveHeader& h) { h.compressedCatalogueSize += 1; },
     -1},
    {"offset and size wrapping 32 bits",
     [](vessa::archives::ArchiveHeader& h) { h.catalogueOffset = 0xFFFFFFF0; }, -1},
    {"more than LZO expands",
     [](vessa::archives::ArchiveHeader& h) { h.catalogueSize = h.compressedCatalogueSize * 256 + 1; }, -1},
    {"huge unpacked size", [](vessa::archives::ArchiveHeader& h) { h.catalogueSize = 0xFFFFFFFF; }, -1},
    {"unpacks to less than stated", [](vessa::archives::ArchiveHeader& h) { h.catalogueSize += 1; }, -1},
    {"unpacks to more than stated", [](vessa::archives::ArchiveHeader& h) { h.catalogueSize -= 1; },
     LZO_E_OUTPUT_OVERRUN},
    {"stored block cut short", [](vessa::archives::ArchiveHeader& h) { h.compressedCatalogueSize -= 2; },
     LZO_E_INPUT_OVERRUN},
    {"nothing stored",
     [](vessa::archives::ArchiveHeader& h) { h.compressedCatalogueSize = 0, h.catalogueSize = 0; },
     LZO_E_INPUT_OVERRUN},
};

// Writes the archive of kHeaderCaseEntries at path with the header c makes.
inline void writeHeaderCase(const std::string& path, const HeaderCase& c) {
    ArchiveWriter writer(path);
    writer.addBytes({1, 2, 3, 4});
    writer.finish(kHeaderCaseEntries, c.adjust);
}

// Writes the archive at path; answers its rows, with every entry in its catalogue.
inline std::vector<Row> writeRowsArchive(const std::string& path,
                                         uint32_t magic = vessa::archives::kArchiveMagic) {
    ArchiveWriter writer(path);
    std::vector<Row> rows;
    std::vector<uint8_t> raw = sampleBytes(10000, 1);
    std::vector<uint8_t> source8192 = sampleBytes(8192, 2);
    std::vector<uint8_t> source5000 = sampleBytes(5000, 3);
    std::vector<uint8_t> none;

    auto both = [](const std::vector<uint8_t>& bytes) {
        return std::pair{Outcome{0, bytes}, Outcome{0, bytes}};
    };
    auto add = [&](const char* name, Entry entry, std::pair<Outcome, Outcome> outcomes) {
        rows.push_back({name, std::move(entry), outcomes.first, outcomes.second});
    };
    auto refused = [](int32_t code) { return std::pair{Outcome{code, {}, false}, Outcome{code, {}}}; };

    add("raw", writer.addRaw("raw.bin", raw), both(raw));
    add("compressed, 8192-byte source", writer.addCompressed("compressed.bin", source8192), both(source8192));
    add("compressed, 5000-byte source", writer.addCompressed("odd.bin", source5000), both(source5000));
    add("compressed empty", writer.addCompressed("empty.bin", none), both(none));
    add("raw empty", writer.addRaw("emptyraw.bin", none), both(none));

    // A compressed entry with no chunks: an empty file, or SIZE bytes never filled.
    Entry noChunks{"nochunks.bin", true, writer.position(), 10, {}};
    add("no chunks", noChunks, {Outcome{0, {}}, Outcome{0, std::vector<uint8_t>(10, 0)}});

    // The second chunk's stored bytes replaced by an end marker and garbage: the first
    // chunk's bytes stay on disk.
    Entry corrupt = writer.addCompressed("corrupt.bin", source8192);
    {
        std::vector<uint8_t> garbage(static_cast<size_t>(corrupt.chunks[1]), 0xFF);
        garbage[0] = 0x11, garbage[1] = 0, garbage[2] = 0;
        writer.appendAt(corrupt.start + corrupt.chunks[0], garbage);
        writer.skipTo(corrupt.start + corrupt.chunks[0] + corrupt.chunks[1] + corrupt.chunks[2]);
    }
    std::vector<uint8_t> firstChunk(source8192.begin(), source8192.begin() + 4096);
    add("corrupt chunk", corrupt,
        {Outcome{LZO_E_INPUT_NOT_CONSUMED, firstChunk}, Outcome{LZO_E_INPUT_NOT_CONSUMED, {}}});

    Entry oversized = noChunks;
    oversized.url = "oversized.bin";
    oversized.chunks = {100, int64_t{vessa::archives::kChunkInputSize} + 1};
    add("oversized chunk", oversized, refused(-1));
    Entry negativeChunk = oversized;
    negativeChunk.url = "negativechunk.bin";
    negativeChunk.chunks = {-1};
    add("negative chunk", negativeChunk, refused(-1));
    Entry negativeSize{"negative.bin", false, 16, -1, {}};
    add("negative SIZE", negativeSize, refused(-1));
    Entry negativeStart{"negativestart.bin", false, -16, 10, {}};
    add("negative START", negativeStart, refused(-1));

    // More chunks than SIZE holds: the memory loader's bound is SIZE, the disk loader's is
    // its output buffer.
    Entry overlong = writer.addCompressed("overlong.bin", source8192);
    overlong.size = 5000;
    add("chunks unpacking past SIZE", overlong, {Outcome{0, source8192}, Outcome{LZO_E_OUTPUT_OVERRUN, {}}});

    // Items past the catalogue, cut short by the end of the file: a raw one whose bytes
    // run into the compressed one's, which holds half its first chunk.
    std::vector<uint8_t> tail = sampleBytes(50, 4);
    std::vector<uint8_t> halfChunk = compressBlock(source8192.data(), 4096);
    halfChunk.resize(halfChunk.size() / 2);
    std::vector<uint8_t> rawTail = concatenated(tail, halfChunk);
    Entry truncatedRaw{"truncated.bin", false, kTailOffset, static_cast<int64_t>(rawTail.size()) + 100, {}};
    add("truncated raw", truncatedRaw,
        {Outcome{0, rawTail}, Outcome{0, concatenated(rawTail, std::vector<uint8_t>(100, 0))}});
    ArchiveWriter scratch(path + ".chunks"); // compresses the truncated item's chunks
    Entry truncatedChunks = scratch.addCompressed("truncatedchunks.bin", source8192);
    scratch.close();
    std::filesystem::remove(path + ".chunks");
    truncatedChunks.start = kTailOffset + static_cast<int64_t>(tail.size());
    add("truncated chunks", truncatedChunks,
        {Outcome{LZO_E_INPUT_OVERRUN, firstChunk, true, true}, Outcome{LZO_E_INPUT_OVERRUN, {}}});

    writer.skipTo(kCatalogueOffset);
    std::vector<Entry> entries;
    for (const Row& row : rows)
        entries.push_back(row.entry);
    writer.finish(entries, [&](vessa::archives::ArchiveHeader& header) { header.magic = magic; });
    writer.appendAt(kTailOffset, rawTail);
    writer.close();
    return rows;
}

} // namespace archive_test
