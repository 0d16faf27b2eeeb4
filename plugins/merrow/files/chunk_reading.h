// Reading a stream in chunks, the way cMW_File hands text to qel: one byte at a time
// through the buffered stream, at most kChunkBytes bytes a chunk, each chunk handed over
// by itself (to qel, one APPENDTOREADBUFFER each).
//
// A read stops when its chunk is full, at the end of the file, or at its own end (a count
// of bytes run out, or a delimiter). The byte read when a chunk was full is not lost: it
// starts the next chunk. In a Unicode file a chunk holds whole 16-bit units, so a chunk
// cut at the limit after an odd number of bytes hands its last byte on to the next one;
// at the end of a read an odd last byte belongs to no unit and is dropped.
//
// The end of the file is told by the read's result, never by a byte's value (0xFF is data).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace merrow {

// Bytes a chunk holds at most (512 with the terminating zero of the original buffer).
inline constexpr int kChunkBytes = 511;

// Who receives the chunks: asked per chunk whether the file is Unicode, then handed it.
class ChunkSink {
  public:
    virtual ~ChunkSink() = default;
    // True for a file of 16-bit units, asked once for every chunk handed over.
    virtual bool isUnicode() = 0;
    // One chunk: whole units (an even count of bytes) in a Unicode file.
    virtual void append(std::span<const uint8_t> chunk) = 0;
};

// How a read ended.
enum class ReadEnd {
    EndOfFile,   // the file ended (also when the count ran out on the file's last byte)
    CountRanOut, // one byte beyond the count was read: the caller gives it back
    Delimiter,   // the delimiter was read and consumed
};

// Reads up to count bytes (none for a count of 0 or below). Every byte read takes one from
// the count; once it is used up one more byte is read, which the caller pushes back. An
// empty chunk is handed over unless the read ended at the end of the file.
ReadEnd readCounted(FILE* stream, int32_t count, ChunkSink& sink);

// Reads up to the delimiter byte, which is consumed and belongs to no chunk; a delimiter
// first hands over one empty chunk.
ReadEnd readUntil(FILE* stream, uint8_t delimiter, ChunkSink& sink);

} // namespace merrow
