// Arbitrary bytes as a media archive: its catalogue, then one entry described by the
// input's first bytes, loaded to a disk file and into memory. Nothing may read or write
// outside its buffers; what the readers answer must agree with what they produced.
#include <toolbox/owned.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "archives/archive_reader.h"

namespace {

using vessa::archives::ArchiveEntry;
using vessa::archives::WorkBuffer;

constexpr size_t kEntryBytes = 16;        // compressed flag, START, SIZE, chunk count, chunks seed
constexpr int32_t kLargestSize = 1 << 20; // keeps memory loads small

uint32_t word(const uint8_t* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= kEntryBytes) return 0;
    const uint8_t* archiveBytes = data + kEntryBytes;
    size_t archiveSize = size - kEntryBytes;
    std::vector<uint8_t> copy(archiveBytes, archiveBytes + archiveSize);
    OwnedFile archive(fmemopen(copy.data(), copy.size(), "rb"));
    if (!archive) return 0;

    WorkBuffer catalogue;
    if (vessa::archives::readCatalogue(archive.get(), catalogue) == 0 && catalogue.data() == nullptr)
        std::abort();

    // An entry: START anywhere (negative too), SIZE bounded, up to 15 chunk lengths.
    std::vector<int32_t> chunks(data[12] % 16);
    uint32_t seed = word(data + 12);
    for (int32_t& chunk : chunks) {
        seed = seed * 1103515245u + 12345u;
        chunk = static_cast<int32_t>(seed >> 13) - 4096;
    }
    ArchiveEntry entry{(data[0] & 1) != 0, static_cast<int32_t>(word(data + 4)) % (int32_t(archiveSize) + 64),
                       static_cast<int32_t>(word(data + 8)) % kLargestSize, chunks};

    OwnedFile sink(std::fopen("/dev/null", "wb"));
    if (sink) vessa::archives::copyEntryToFile(archive.get(), entry, sink.get());
    WorkBuffer item;
    if (vessa::archives::loadEntryIntoMemory(archive.get(), entry, item) == 0 &&
        item.size() != static_cast<size_t>(entry.size) + 1)
        std::abort();
    return 0;
}
