// An FFmpeg demuxer over bytes in memory. Reads stay within the bytes: a read at or past
// their end answers end-of-file, so a stream's first bytes can be read as the start of a
// file whose rest has not arrived, without touching anything beyond them.
#pragma once

#include <toolbox/types.h>

#include <span>

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

namespace toolbox::quicktime {

// Keeps FFmpeg's log to fatal messages, for every user of FFmpeg in the toolbox: a
// malformed file or sound is an answer its caller gets, not a line on standard error.
void QuietenFFmpegOnce();

class FormatReader {
  public:
    // Reads the header of bytes with the named demuxer ("aiff", "wav", "mp3", "mov").
    FormatReader(std::span<const unsigned char> bytes, const char* demuxer);
    ~FormatReader();
    FormatReader(const FormatReader&) = delete;
    FormatReader& operator=(const FormatReader&) = delete;

    // Whether the demuxer read a header.
    bool Opened() const { return context_ != nullptr; }
    AVFormatContext* Context() const { return context_; }
    // Where the demuxer stands after the header: the start of the first stream's data for
    // the sound demuxers.
    SInt64 HeaderEnd() const { return headerEnd_; }
    // The first audio stream, or null.
    AVStream* FirstAudioStream() const;

  private:
    static int Read(void* opaque, unsigned char* buffer, int size);
    static SInt64 Seek(void* opaque, SInt64 offset, int whence);

    std::span<const unsigned char> bytes_; // what may be read
    std::size_t position_ = 0;             // next byte to read
    AVIOContext* io_ = nullptr;            // owns its buffer
    AVFormatContext* context_ = nullptr;   // null unless the header was read
    SInt64 headerEnd_ = 0;
};

} // namespace toolbox::quicktime
