// MPEG audio frame headers: the four bytes before each frame of an MP3 stream, which
// give the frame's length, sample rate, channels and samples per frame.
#pragma once

#include <toolbox/types.h>

#include <span>

namespace toolbox::quicktime {

struct MpegAudioFrame {
    UInt32 sampleRate = 0;      // samples per second
    UInt16 channels = 0;        // 1 or 2
    UInt16 layer = 0;           // 1, 2 or 3
    UInt16 samplesPerFrame = 0; // 384, 576 or 1152
    UInt32 bitRate = 0;         // bits per second
    UInt32 length = 0;          // bytes of the frame, header and padding included
    UInt32 nominalLength = 0;   // bytes of an unpadded frame of this bit rate
};

// Reads the frame header at offset of bytes; false when the four bytes are not all there
// or are not a valid header (no sync, reserved version, layer or rate, free or bad bit rate).
bool ReadMpegAudioHeader(std::span<const unsigned char> bytes, std::size_t offset, MpegAudioFrame& frame);

} // namespace toolbox::quicktime
