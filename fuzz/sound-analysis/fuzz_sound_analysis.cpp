// Feeds random header bytes through the movie importers, the audio format analysis and
// the chunk and time queries. The input's first 9 bytes choose the stream: 4 bytes of
// stream size beyond the header (at most 16 MiB), 4 bytes of buffer size (at least 512
// bytes, so the chunk table stays small), 1 byte of stream option; the rest is the header.
#include "movie_support.h"
#include "quicktime_format.h"

#include <cstddef>
#include <cstdint>

namespace {

std::uint32_t ReadWord(const std::uint8_t* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | bytes[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = OS_Kernel_Initialize() == 0;
    if (!started || size < 9) return 0;
    const unsigned long beyond = ReadWord(data) % (16u << 20);
    const unsigned long bufferSize = 512 + ReadWord(data + 4) % (1u << 20);
    const Mavo_StreamOption option = data[8] % 3;
    const std::span<const unsigned char> header(data + 9, size - 9);

    movie_support::GuardedBytes bytes(header);
    Movie movie = movie_support::MovieFromBytes(bytes.span());
    if (movie == nullptr) return 0;
    Track track = GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType | movieTrackEnabledOnly);
    auto* format = new CQuickTimeFormat;
    const unsigned long headerBytes = header.size();
    unsigned long extra = 0;
    if (format->DoAnalyzeMovieTrack(movie, track, option, headerBytes, headerBytes + beyond,
                                    headerBytes + kExtraHeaderBytes, bufferSize, extra) == 0) {
        unsigned long offset = 0, length = 0;
        short last = 0;
        for (unsigned long position = 0;
             format->GetAudioChunkInfo(kReadCursor, position, offset, length, last) == 0 && !last;)
            position = offset + length;
        format->MoveToChunkInfo(kPlayCursor, headerBytes / 2);
        format->OffsetToTime(headerBytes, 1000);
        format->GetFileOffset_End(format->GetDuration(1000) / 2, 1000);
        format->BytesToFrame(static_cast<long>(bufferSize));
    }
    delete format;
    DisposeMovie(movie);
    return 0;
}
