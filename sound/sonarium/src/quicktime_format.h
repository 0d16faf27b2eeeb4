// The audio format learnt from the sound track of a movie made from a stream's first
// bytes (the header), and the stream's chunk table.
//
// The chunk table covers the audio from its first byte to the end of the stream without
// gaps: the first chunk is the audio in the header (plus the extra bytes that complete
// its last frame), the others are chunks of whole frames. Sample data is never decoded:
// the format only says how its bytes group into frames of samplesPerPacket samples.
#pragma once

#include "audio_format.h"

#include <toolbox/movies.h>
#include <toolbox/sound.h>

#include <cstdint>

// The stream option of an input: stream through a ring of buffers (0), read the whole
// stream at once (1), keep some seconds buffered (2).
using Mavo_StreamOption = std::int32_t; // as the interface has it (sonarium/mavo.h)
inline constexpr Mavo_StreamOption kStreamThroughBuffers = 0;
inline constexpr Mavo_StreamOption kStreamWhole = 1;
inline constexpr Mavo_StreamOption kStreamKeepSeconds = 2;

// Spare bytes after the first buffer's bytes in a header buffer, for completing a frame.
inline constexpr unsigned long kExtraHeaderBytes = 10240;

// One chunk of the stream, three 32-bit words in the machine's byte order.
struct AudioChunkRecord {
    std::uint32_t offset; // source offset relative to the stream's start offset
    std::uint32_t length; // bytes
    std::uint32_t unused; // always 0
};

class CQuickTimeFormat : public CAudioFormat {
  public:
    CQuickTimeFormat() = default;
    ~CQuickTimeFormat() override;

    // Learns the format from the movie's sound track and builds the chunk table for a
    // stream of streamSize bytes of which headerBytes were read into a buffer of
    // headerBufferSize bytes. extra: bytes to read after the header to complete its last
    // frame. 0, Mavo_ErrNoSoundTrack for a track or description that cannot be used,
    // kEngineNoMemory without memory for the table, kEngineBadArgument for sizes that
    // contradict each other.
    long DoAnalyzeMovieTrack(Movie movie, Track track, Mavo_StreamOption option, unsigned long headerBytes,
                             unsigned long streamSize, unsigned long headerBufferSize,
                             unsigned long bufferSize, unsigned long& extra);

    double OffsetToTime(unsigned long offset, unsigned long scale) override;
    unsigned long GetFileOffset_Begin(double time, unsigned long scale) override;
    unsigned long GetFileOffset_End(double time, unsigned long scale) override;
    unsigned long GetBestBufferSize(long requested) override;
    unsigned long BytesToFrame(long bytes) override;
    long InitSoundChannel(CSoundOutputHandler* output, SndChannel* channel,
                          ExtendedScheduledSoundHeader* header, CSoundInputHandler* input) override;
    long SetupPlayBuffer(CAudioBuffer* buffer, SndChannel* channel, ExtendedScheduledSoundHeader* header,
                         CSoundInputHandler* input, unsigned long start, unsigned long limit) override;
    short IsVariableCompressed() override;
    unsigned long RepeatPlayBytes(ExtendedScheduledSoundHeader* header, unsigned char* block,
                                  unsigned long blockBytes) override;
    void GoToBeginning(short cursor) override;
    short MoveToChunkInfo(short cursor, unsigned long offset) override;
    short GetAudioChunkInfo(short cursor, unsigned long position, unsigned long& offset,
                            unsigned long& length, short& last) override;

    UnsignedFixed fRate = 0; // the description's 16.16 rate
    OSType fDataFormat = 0;
    short fSampleSize = 0;                   // bits per sample
    CompressionInfo fCompressionInfo;        // packet layout
    Handle fDecompressionAtoms = nullptr;    // the description's 'wave' extension, or null
    OS_Handle fChunkTableHandle = nullptr;   // the chunk table's memory, locked
    AudioChunkRecord* fChunkTable = nullptr; // its records
    long fChunkCount = 0;
    unsigned long fChunkSize = 0; // bytes per chunk after the first
    unsigned long fBytesPerFrame = 0;
    unsigned long fSamplesPerPacket = 0;
    long fCursors[2] = {0, 0}; // chunk indexes: kPlayCursor, kReadCursor

  private:
    // Reads the first sound description into the fields; Mavo_ErrNoSoundTrack when unusable.
    long ReadSoundDescription(Media media);
    // Fills the chunk table: the first chunk, then chunks of chunkSize to the stream's end.
    long BuildChunkTable(unsigned long dataOffset, unsigned long firstLength, unsigned long streamSize,
                         unsigned long chunkSize);
    // Stores the duration in frames and as the duration time.
    void SetDuration(std::uint64_t frames);
    // The source position where the audio data begins.
    unsigned long AudioStart() const;
    // Whether cursor names one of the two cursors.
    static bool IsCursor(short cursor) { return cursor == kPlayCursor || cursor == kReadCursor; }
};
