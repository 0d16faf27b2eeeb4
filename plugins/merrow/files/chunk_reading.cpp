// Reading a stream in chunks (see chunk_reading.h).
#include "files/chunk_reading.h"

#include <optional>

namespace merrow {

namespace {

// One read's chunk. The stream is locked while bytes are read (so the unlocked reads are
// safe) and unlocked while a chunk is handed over, since the sink may run any qel code.
class ChunkReader {
  public:
    ChunkReader(FILE* stream, ChunkSink& sink) : stream(stream), sink(sink) { flockfile(stream); }
    ~ChunkReader() {
        if (locked) funlockfile(stream);
    }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    // The next byte, or nothing at the end of the file (or on a read error).
    std::optional<uint8_t> next() {
        int byte = getc_unlocked(stream);
        if (byte == EOF) return std::nullopt;
        return static_cast<uint8_t>(byte);
    }
    bool full() const { return size == kChunkBytes; }
    void store(uint8_t byte) { bytes[size++] = byte; }

    // Hands the chunk over, unless it is empty at the end of the file. A chunk cut at the
    // limit keeps an unpaired last byte of a Unicode file for the next chunk.
    void handOver(bool cutAtLimit, bool atEndOfFile) {
        if (size == 0 && atEndOfFile) return;
        funlockfile(stream);
        locked = false;
        int length = size;
        bool split = false;
        if (sink.isUnicode() && length % 2 != 0) {
            --length;
            split = cutAtLimit;
        }
        uint8_t unpaired = split ? bytes[length] : 0;
        sink.append(std::span<const uint8_t>(bytes, static_cast<std::size_t>(length)));
        size = 0;
        if (split) store(unpaired);
        flockfile(stream);
        locked = true;
    }

  private:
    FILE* stream;
    ChunkSink& sink;
    bool locked = true;
    uint8_t bytes[kChunkBytes];
    int size = 0;
};

} // namespace

ReadEnd readCounted(FILE* stream, int32_t count, ChunkSink& sink) {
    ChunkReader reader(stream, sink);
    int64_t remaining = count;
    for (;;) {
        std::optional<uint8_t> byte = reader.next();
        bool counted = remaining-- > 0; // every byte read takes one, stored or not
        if (!byte) {
            reader.handOver(false, true);
            return ReadEnd::EndOfFile;
        }
        if (!counted) {
            reader.handOver(false, false);
            return ReadEnd::CountRanOut;
        }
        if (reader.full()) reader.handOver(true, false); // the byte starts the next chunk
        reader.store(*byte);
    }
}

ReadEnd readUntil(FILE* stream, uint8_t delimiter, ChunkSink& sink) {
    ChunkReader reader(stream, sink);
    for (;;) {
        std::optional<uint8_t> byte = reader.next();
        if (!byte) {
            reader.handOver(false, true);
            return ReadEnd::EndOfFile;
        }
        if (*byte == delimiter) {
            reader.handOver(false, false);
            return ReadEnd::Delimiter;
        }
        if (reader.full()) reader.handOver(true, false);
        reader.store(*byte);
    }
}

} // namespace merrow
