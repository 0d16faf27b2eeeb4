// Our own readers of WAV, AIFF and AIFF-C headers, for the builds that have no FFmpeg
// (Windows): from a file's first bytes they learn the sample description, where the
// sound's bytes begin and how many sample frames the file declares, giving the values the
// FFmpeg-backed movie importers give for the same files (quicktime/sound_importers.h).
//
// clang-format off
// | file                        | format | compression id | sample size | bytes a frame  |
// |-----------------------------|--------|----------------|-------------|----------------|
// | WAV 8-bit PCM               | 'raw ' | 0              | 8           | channels       |
// | WAV 16-bit PCM              | 'sowt' | 0              | 16          | 2 × channels   |
// | WAV mu-law, A-law           | 'ulaw', 'alaw' | -1     | 16          | channels       |
// | AIFF, AIFF-C 'NONE'/'twos' 8, 16-bit | 'twos' | 0     | 8, 16       | 1 or 2 × chans |
// | AIFF-C 'sowt' 16-bit        | 'sowt' | 0              | 16          | 2 × channels   |
// | AIFF-C 'ulaw', 'alaw'       | same   | -1             | 16          | channels       |
// clang-format on
//
// WAV's extensible format chunk is read through its sub-format. The data offset lies
// after the data chunk's header (WAV) or after the SSND chunk's header and its offset
// field (AIFF); the duration is the data chunk's size over the frame size (WAV) or the
// COMM chunk's frame count (AIFF). The rate is the whole-hertz rate (AIFF's 80-bit rate
// rounded to nearest).
//
// Left out: every other compression (24- and 32-bit integers, floats, IMA and Microsoft
// ADPCM, MP3, anything an ACM codec would decode) is refused with siInvalidCompression;
// bytes that are not one of these files, or lack the description or the sound's start,
// with badFileFormat; a rate above 65535 Hz with siInvalidSampleRate.
#pragma once

#include <toolbox/types.h>

#include <span>

namespace toolbox::soundfiles {

struct SoundFileFacts {
    OSType format = 0;        // 'raw ', 'twos', 'sowt', 'ulaw' or 'alaw'
    SInt16 compressionID = 0; // notCompressed, or fixedCompression for mu-law and A-law
    SInt16 channels = 0;      // 1 to 8
    SInt16 sampleSize = 0;    // bits of a decoded sample: 8 or 16 (16 for mu-law and A-law)
    UInt32 sampleRate = 0;    // whole sample frames per second, 1 to 65535
    SInt32 bytesPerFrame = 0; // stored bytes of one sample frame of every channel
    SInt64 dataOffset = 0;    // where the first sample's bytes begin in the file
    SInt64 dataBytes = 0;     // bytes of sound the file declares
    SInt64 duration = 0;      // sample frames the file declares
};

// Reads a WAV, AIFF or AIFF-C file's header from its first bytes (see the file comment).
OSErr ReadSoundFileHeader(std::span<const unsigned char> bytes, SoundFileFacts& facts);

} // namespace toolbox::soundfiles
