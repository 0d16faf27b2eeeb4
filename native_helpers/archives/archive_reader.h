// Reading a media archive (archive_format.h): its catalogue, and an item into a disk file
// or into memory. Plain C++ over stdio and LZO, so the natives and the fuzz target share
// it; the natives add the qel side.
//
// Every function answers 0 or a code, and leaves nothing allocated on failure but what it
// says. The codes: kOutOfMemory (12) when a buffer cannot be had; LZO's own (negative)
// result when a block does not unpack; kArchiveDamaged (LZO_E_ERROR, -1) for what the
// readers refuse before touching the data: a header that is cut short, a catalogue that
// does not lie within the file or would unpack beyond LZO's largest expansion, one that
// unpacks to another length than its header says, a negative START or SIZE, a chunk
// length below 0 or above the chunk input buffer; the File Manager status of a failing
// disk write.
//
// Working memory comes from the system allocator in fixed blocks (chunk input, chunk
// output), so a disk load's memory does not grow with the item; readerMemory() counts it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace vessa::archives {

inline constexpr int32_t kArchiveOutOfMemory = 12;
inline constexpr int32_t kArchiveDamaged = -1;

// A block of the system allocator, freed with the object unless handed over.
class WorkBuffer {
  public:
    WorkBuffer() = default;
    ~WorkBuffer();
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    // A block of size bytes (one at least), zero-filled when asked; false without memory.
    bool allocate(size_t size, bool zeroed = false);
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // Hands the block to the caller, who frees it with std::free.
    uint8_t* release();

  private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Bytes of working memory the readers hold now, and the most they held since the last
// resetReaderMemoryPeak().
struct ReaderMemory {
    uint64_t current;
    uint64_t peak;
};
ReaderMemory readerMemory();
void resetReaderMemoryPeak();

// Reads the header of the archive open as file and unpacks its catalogue into text
// (catalogue size bytes).
int32_t readCatalogue(std::FILE* file, WorkBuffer& text);

// An item as its catalogue entry describes it.
struct ArchiveEntry {
    bool compressed;                 // stored as chunks
    int32_t start;                   // offset of its first byte or chunk
    int32_t size;                    // unpacked length
    std::span<const int32_t> chunks; // stored length of each chunk (compressed items)
};

// Refuses an entry the readers cannot read safely (kArchiveDamaged), else 0.
int32_t checkEntry(const ArchiveEntry& entry);

// Copies the item from archive into out. A chunk that fails to unpack still has its
// output written, so out keeps every chunk unpacked before the failure. A raw copy
// stops early at the end of the archive.
int32_t copyEntryToFile(std::FILE* archive, const ArchiveEntry& entry, std::FILE* out);

// Loads the item from archive into item: size + 1 zero-filled bytes, so a short read
// leaves zeros; each chunk unpacks into the space left before size.
int32_t loadEntryIntoMemory(std::FILE* archive, const ArchiveEntry& entry, WorkBuffer& item);

} // namespace vessa::archives
