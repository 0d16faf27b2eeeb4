// Reading a media archive (see archive_reader.h).

#include "archives/archive_reader.h"

#include <lzo/lzo1x.h>
#include <toolbox/files.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "archives/archive_format.h"

namespace vessa::archives {
namespace {

// Bytes held by the WorkBuffers of the whole process, and the highest total since the last reset.
// They are atomic because buffers may be used from several threads.
std::atomic<uint64_t> memoryCurrent{0};
std::atomic<uint64_t> memoryPeak{0};

void countAllocation(size_t size) {
    uint64_t now = memoryCurrent.fetch_add(size) + size;
    uint64_t peak = memoryPeak.load();
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // value: with now 500 and peak 300, a rival's 600 makes the condition false.
    while (now > peak && !memoryPeak.compare_exchange_weak(peak, now)) {
    }
}

// lzo_init once per process; false when this LZO build is unusable.
bool lzoReady() {
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// The length of the open file, or -1.
int64_t fileLength(std::FILE* file) {
    // Leaves the file positioned at its end, so a caller must seek before reading again.
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    return ftello(file);
}

// Unpacks one block of stored bytes into output (room bytes); answers LZO's result and
// sets unpacked to the bytes written, also when the block fails part-way.
int32_t unpack(const uint8_t* stored, size_t storedLength, uint8_t* output, size_t room, size_t& unpacked) {
    if (!lzoReady()) return kArchiveDamaged;
    // LZO takes the room in length and puts the count written there. The safe variant reports an
    // error when the output would exceed the room.
    lzo_uint length = room;
    int result = lzo1x_decompress_safe(stored, storedLength, output, &length, nullptr);
    // The clamp lets callers advance by unpacked without passing the end of their buffer.
    unpacked = std::min<size_t>(length, room);
    return result;
}

// Writes bytes to out; the File Manager status of a failure, else 0.
int32_t writeAll(std::FILE* out, const uint8_t* bytes, size_t length) {
    if (length == 0 || std::fwrite(bytes, 1, length, out) == length) return 0;
    return OSStatusFromErrno(errno != 0 ? errno : EIO);
}

// Reads the chunks back to back from where copyEntryToFile has positioned the archive. The entry
// must have passed checkEntry, because each stored length is read into a buffer of fixed size.
// SIZE plays no part: the output is as long as the chunks unpack to.
int32_t copyChunks(std::FILE* archive, const ArchiveEntry& entry, std::FILE* out) {
    WorkBuffer input, output;
    if (!input.allocate(kChunkInputSize) || !output.allocate(kChunkOutputSize)) return kArchiveOutOfMemory;
    for (int32_t chunk : entry.chunks) {
        size_t read = std::fread(input.data(), 1, static_cast<size_t>(chunk), archive);
        size_t unpacked = 0;
        int32_t result = unpack(input.data(), read, output.data(), output.size(), unpacked);
        // Writing comes before the result check, so the good start of a damaged chunk still
        // reaches the file. If two chunks of 4096 bytes are followed by one failing after 1000,
        // out receives 9192 bytes. A write error takes precedence over LZO's.
        if (int32_t written = writeAll(out, output.data(), unpacked); written != 0) return written;
        if (result != LZO_E_OK) return result;
    }
    return 0;
}

int32_t copyRaw(std::FILE* archive, const ArchiveEntry& entry, std::FILE* out) {
    WorkBuffer block;
    if (!block.allocate(kChunkInputSize)) return kArchiveOutOfMemory;
    size_t left = static_cast<size_t>(entry.size);
    while (left > 0) {
        size_t read = std::fread(block.data(), 1, std::min(left, block.size()), archive);
        // The end of the archive ends the copy with status 0, so out can receive fewer than SIZE
        // bytes.
        if (read == 0) break;
        if (int32_t written = writeAll(out, block.data(), read); written != 0) return written;
        left -= read;
    }
    return 0;
}

} // namespace

WorkBuffer::~WorkBuffer() {
    std::free(release());
}

// Drops the old block and its contents first; after a failure the buffer is empty with size 0. A
// request for 0 bytes still allocates one, so a null pointer means only that memory ran out.
bool WorkBuffer::allocate(size_t size, bool zeroed) {
    std::free(release());
    size_t bytes = std::max<size_t>(size, 1);
    data_ = static_cast<uint8_t*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (data_ == nullptr) return false;
    size_ = size;
    countAllocation(bytes);
    return true;
}

// The caller now owns the block and must free it with std::free. The counter drops here, though
// the memory still exists, by the same minimum of one byte that allocate counted.
uint8_t* WorkBuffer::release() {
    if (data_ != nullptr) memoryCurrent.fetch_sub(std::max<size_t>(size_, 1));
    uint8_t* data = data_;
    data_ = nullptr;
    size_ = 0;
    return data;
}

ReaderMemory readerMemory() {
    return {memoryCurrent.load(), memoryPeak.load()};
}

void resetReaderMemoryPeak() {
    memoryPeak.store(memoryCurrent.load());
}

// Reads the header from the current position, so the file must stand at its start. On success text
// holds exactly the unpacked catalogue, with no NUL added.
int32_t readCatalogue(std::FILE* file, WorkBuffer& text) {
    std::array<unsigned char, kHeaderSize> headerBytes{};
    if (std::fread(headerBytes.data(), 1, headerBytes.size(), file) != headerBytes.size())
        return kArchiveDamaged;
    ArchiveHeader header = readArchiveHeader(headerBytes);
    // The header's sizes are checked before they size anything.
    int64_t length = fileLength(file);
    // The sum needs 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and
    // pass the length check.
    uint64_t end = uint64_t{header.catalogueOffset} + header.compressedCatalogueSize;
    if (length < 0 || end > static_cast<uint64_t>(length)) return kArchiveDamaged;
    // Keeps a small file from demanding a huge buffer: 1000 stored bytes may claim at most 256000
    // unpacked.
    if (header.catalogueSize > kLargestExpansion * header.compressedCatalogueSize) return kArchiveDamaged;

    WorkBuffer stored;
    if (!text.allocate(header.catalogueSize) || !stored.allocate(header.compressedCatalogueSize))
        return kArchiveOutOfMemory;
    if (fseeko(file, header.catalogueOffset, SEEK_SET) != 0 ||
        std::fread(stored.data(), 1, stored.size(), file) != stored.size())
        return kArchiveDamaged;
    size_t unpacked = 0;
    if (int32_t result = unpack(stored.data(), stored.size(), text.data(), text.size(), unpacked);
        result != LZO_E_OK)
        return result;
    // A longer catalogue has already failed in unpack for lack of room, so this catches a shorter
    // one.
    return unpacked == header.catalogueSize ? 0 : kArchiveDamaged;
}

// Runs before any seek or allocation, since a negative value cast to size_t would become enormous.
// Chunk lengths matter only for compressed entries, as raw copying ignores them. A start beyond
// the archive's end is not detected here.
int32_t checkEntry(const ArchiveEntry& entry) {
    if (entry.start < 0 || entry.size < 0) return kArchiveDamaged;
    if (!entry.compressed) return 0;
    bool chunksFit = std::all_of(entry.chunks.begin(), entry.chunks.end(), [](int32_t chunk) {
        return chunk >= 0 && static_cast<size_t>(chunk) <= kChunkInputSize;
    });
    return chunksFit ? 0 : kArchiveDamaged;
}

int32_t copyEntryToFile(std::FILE* archive, const ArchiveEntry& entry, std::FILE* out) {
    if (int32_t refused = checkEntry(entry); refused != 0) return refused;
    if (fseeko(archive, entry.start, SEEK_SET) != 0) return kArchiveDamaged;
    return entry.compressed ? copyChunks(archive, entry, out) : copyRaw(archive, entry, out);
}

// On success item.size() is SIZE + 1. The buffer begins zeroed, so whatever a short read or short
// chunks leave unfilled stays zero, as does the last byte.
int32_t loadEntryIntoMemory(std::FILE* archive, const ArchiveEntry& entry, WorkBuffer& item) {
    if (int32_t refused = checkEntry(entry); refused != 0) return refused;
    // The extra byte is never written: the space left counts from SIZE.
    if (!item.allocate(static_cast<size_t>(entry.size) + 1, true)) return kArchiveOutOfMemory;
    if (fseeko(archive, entry.start, SEEK_SET) != 0) return kArchiveDamaged;
    size_t size = static_cast<size_t>(entry.size);
    if (!entry.compressed) {
        std::fread(item.data(), 1, size, archive);
        return 0;
    }
    WorkBuffer input;
    if (!input.allocate(kChunkInputSize)) return kArchiveOutOfMemory;
    size_t position = 0;
    for (int32_t chunk : entry.chunks) {
        size_t read = std::fread(input.data(), 1, static_cast<size_t>(chunk), archive);
        size_t unpacked = 0;
        // Each chunk gets only the space left: with SIZE 5000, a first chunk of 4096 bytes leaves
        // 904 for the second. The subtraction cannot wrap, because unpack never reports more than
        // the room it was given.
        int32_t result = unpack(input.data(), read, item.data() + position, size - position, unpacked);
        position += unpacked;
        if (result != LZO_E_OK) return result;
    }
    return 0;
}

} // namespace vessa::archives
