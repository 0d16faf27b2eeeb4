// The audio of one input as the rest of the engine sees it: duration, rates, how the
// stream divides into chunks that are read and played whole, and how stream positions
// and times convert. CQuickTimeFormat (quicktime_format.h) learns all this from the
// sound track of a movie made from the stream's first bytes.
//
// Two cursors walk the chunk table: cursor 1 for reading, cursor 0 for playing.
#pragma once

#include "engine_object.h"

#include <platcore/os.h>

class CAudioBuffer;
class CSoundInputHandler;
class CSoundOutputHandler;
struct ExtendedScheduledSoundHeader;
struct SndChannel;

inline constexpr short kPlayCursor = 0;
inline constexpr short kReadCursor = 1;

class CAudioFormat : public EngineObject {
  public:
    CAudioFormat();
    virtual ~CAudioFormat();

    // The time (in scale units per second) at a stream position.
    virtual double OffsetToTime(unsigned long offset, unsigned long scale) = 0;
    // The first and last byte of the packet that holds a time.
    virtual unsigned long GetFileOffset_Begin(double time, unsigned long scale) = 0;
    virtual unsigned long GetFileOffset_End(double time, unsigned long scale) = 0;
    // The size play buffers should have.
    virtual unsigned long GetBestBufferSize(long requested) = 0;
    // Sample frames in bytes of packets.
    virtual unsigned long BytesToFrame(long bytes) = 0;
    // Installs the format on a Sound Manager channel and fills the scheduled-sound
    // header's format and callback fields (the output comes back in each completion).
    virtual long InitSoundChannel(CSoundOutputHandler* output, SndChannel* channel,
                                  ExtendedScheduledSoundHeader* header, CSoundInputHandler* input) = 0;
    // Points the header at the bytes of buffer to play: from start (a stream position,
    // 0 for the buffer's play offset) through limit (the last byte to play, 0 for the end
    // of its play length).
    virtual long SetupPlayBuffer(CAudioBuffer* buffer, SndChannel* channel,
                                 ExtendedScheduledSoundHeader* header, CSoundInputHandler* input,
                                 unsigned long start, unsigned long limit) = 0;
    virtual short IsVariableCompressed() = 0;
    // Repeats the bytes the header points at (a whole sound that loops) as many times as
    // fit in block, and points the header at the copies; answers how many there are (1:
    // the header is left as it was, for a variable format or bytes too long to repeat).
    virtual unsigned long RepeatPlayBytes(ExtendedScheduledSoundHeader* header, unsigned char* block,
                                          unsigned long blockBytes) = 0;
    // Moves a cursor to the first chunk.
    virtual void GoToBeginning(short cursor) = 0;
    // Moves a cursor to the chunk that holds a stream position; 1 when none does.
    virtual short MoveToChunkInfo(short cursor, unsigned long offset) = 0;
    // The chunk at a cursor, stepping on when it ends before position; 1 when none is left.
    virtual short GetAudioChunkInfo(short cursor, unsigned long position, unsigned long& offset,
                                    unsigned long& length, short& last) = 0;

    // The duration in scale units per second; 0.0 while unknown.
    double GetDuration(unsigned long scale);

    long fDuration = 0;   // sample frames (0 until known)
    long fSampleRate = 0; // whole samples per second; the duration's time scale
    short fChannelCount = 0;
    OS_Time fDurationTime = nullptr; // the duration in units of fSampleRate
    long fBytesPerSecond = 0;
    unsigned long fStartOffset = 0; // source position of the stream's first byte (set by the input)
};
