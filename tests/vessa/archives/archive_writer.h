// Media archives made by the tests and benchmarks: items raw or as LZO1X-1 chunks of 4096
// source bytes, a catalogue in the text the hosts compile, and a header that tests may
// falsify. Entries may be falsified too, to describe what a damaged archive would.
#pragma once

#include <toolbox/owned.h>

#include <lzo/lzo1x.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "archives/archive_format.h"

namespace archive_test {

// A catalogue entry, as written.
struct Entry {
    std::string url;
    bool compressed = false;
    int64_t start = 0; // 64-bit so tests can write values no writer would
    int64_t size = 0;
    std::vector<int64_t> chunks;
};

// LZO1X-1 of bytes.
inline std::vector<uint8_t> compressBlock(const uint8_t* bytes, size_t length) {
    static const bool ready = lzo_init() == LZO_E_OK;
    if (!ready) throw std::runtime_error("lzo_init");
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    std::vector<uint8_t> out(length + length / 16 + 64 + 3);
    lzo_uint outLength = out.size();
    if (lzo1x_1_compress(bytes, length, out.data(), &outLength, work.data()) != LZO_E_OK)
        throw std::runtime_error("lzo1x_1_compress");
    out.resize(outLength);
    return out;
}

// The catalogue text of entries (see vessa/archives/CATALOGUE.md).
inline std::string catalogueText(const std::vector<Entry>& entries) {
    std::string text = "module is oURLArchiveCatalogue end;\n\n"
                       "object oURLArchiveCatalogue is cURLArchiveCatalogue with\n    ENTRIES is [";
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        text += i == 0 ? "\n" : ",\n";
        text += "        cURLArchiveEntry with\n";
        text += "            URL is \"" + entry.url + "\";\n";
        text += std::string("            COMPRESSED is ") + (entry.compressed ? "true" : "false") + ";\n";
        text += "            START is " + std::to_string(entry.start) + ";\n";
        text += "            SIZE is " + std::to_string(entry.size) + ";\n";
        text += "            MOVIESTART is 0;\n            CHUNKS is {";
        for (size_t k = 0; k < entry.chunks.size(); ++k)
            text += (k == 0 ? "" : ", ") + std::to_string(entry.chunks[k]);
        text += "};\n        end";
    }
    text += "\n    ];\nend;\n";
    return text;
}

// Writes an archive file item by item; finish() appends the catalogue and the header.
class ArchiveWriter {
  public:
    explicit ArchiveWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb+")) {
        if (file_ == nullptr) throw std::runtime_error("cannot create " + path);
        std::array<unsigned char, vessa::archives::kHeaderSize> placeholder{};
        write(placeholder.data(), placeholder.size());
    }
    ~ArchiveWriter() {
        if (file_ != nullptr) std::fclose(file_);
    }
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Appends bytes as they are.
    Entry addRaw(const std::string& url, const std::vector<uint8_t>& bytes) {
        Entry entry{url, false, position(), static_cast<int64_t>(bytes.size()), {}};
        write(bytes.data(), bytes.size());
        return entry;
    }
    // Appends bytes as chunks of 4096 source bytes, with the closing empty chunk when the
    // length is a multiple of 4096.
    Entry addCompressed(const std::string& url, const std::vector<uint8_t>& bytes) {
        Entry entry{url, true, position(), static_cast<int64_t>(bytes.size()), {}};
        size_t offset = 0;
        do {
            size_t length = std::min(vessa::archives::kChunkSourceSize, bytes.size() - offset);
            std::vector<uint8_t> chunk = compressBlock(bytes.data() + offset, length);
            write(chunk.data(), chunk.size());
            entry.chunks.push_back(static_cast<int64_t>(chunk.size()));
            offset += length;
            if (length < vessa::archives::kChunkSourceSize) break;
        } while (true);
        return entry;
    }
    // Appends raw bytes that belong to no entry.
    void addBytes(const std::vector<uint8_t>& bytes) { write(bytes.data(), bytes.size()); }
    // Moves the end of the file to offset (a hole in between, read as zeros).
    void skipTo(int64_t offset) {
        if (fseeko(file_, offset, SEEK_SET) != 0) throw std::runtime_error("seek");
    }
    int64_t position() const { return ftello(file_); }

    // Appends the catalogue of entries and writes the header; answers it. Tests change
    // the header's words through adjust before they are written. The file stays open for
    // bytes after the catalogue (appendAt) until close().
    template <typename Adjust>
    vessa::archives::ArchiveHeader finish(const std::vector<Entry>& entries, Adjust adjust) {
        std::string text = catalogueText(entries);
        std::vector<uint8_t> stored =
            compressBlock(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        vessa::archives::ArchiveHeader header{
            vessa::archives::kArchiveMagic, static_cast<uint32_t>(position()),
            static_cast<uint32_t>(text.size()), static_cast<uint32_t>(stored.size())};
        write(stored.data(), stored.size());
        adjust(header);
        auto bytes = vessa::archives::writeArchiveHeader(header);
        int64_t end = position();
        skipTo(0);
        write(bytes.data(), bytes.size());
        skipTo(end);
        return header;
    }
    vessa::archives::ArchiveHeader finish(const std::vector<Entry>& entries) {
        return finish(entries, [](vessa::archives::ArchiveHeader&) {});
    }
    // Writes bytes at offset, past the catalogue.
    void appendAt(int64_t offset, const std::vector<uint8_t>& bytes) {
        skipTo(offset);
        write(bytes.data(), bytes.size());
    }
    void close() {
        if (file_ != nullptr && std::fclose(file_) != 0) throw std::runtime_error("close");
        file_ = nullptr;
    }

  private:
    void write(const void* bytes, size_t length) {
        if (length > 0 && std::fwrite(bytes, 1, length, file_) != length) throw std::runtime_error("write");
    }

    std::FILE* file_;
};

// length bytes that compress a little: a counter mixed with a simple generator.
inline std::vector<uint8_t> sampleBytes(size_t length, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(length);
    uint32_t state = seed;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>((i % 64 < 32) ? (i / 7) : (state >> 24));
    }
    return bytes;
}

} // namespace archive_test
