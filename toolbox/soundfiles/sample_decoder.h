// Decoding the sample formats that our own sound file readers describe (8- and 16-bit
// linear PCM as 'raw ', 'twos' and 'sowt', mu-law and A-law) into interleaved floats
// from -1 to 1, channels as stored. Linear samples are scaled as FFmpeg's decoder and
// resampler scale them (a signed 16-bit sample over 32768, an 8-bit one over 128), and
// mu-law and A-law expand to the 16-bit values of ITU-T G.711 first, so a sound plays
// the same on every build.
#pragma once

#include <toolbox/types.h>

#include <span>
#include <vector>

namespace toolbox::soundfiles {

struct SampleFormat {
    OSType format = 0;     // 'raw ', 'twos', 'sowt', 'ulaw' or 'alaw'
    SInt16 sampleSize = 0; // 8 or 16 for 'twos'; 8 for 'raw '; 16 for the others
    SInt16 channels = 0;
};

// Stored bytes of one sample frame of every channel; 0 for a format this decoder lacks.
std::size_t FrameBytes(const SampleFormat& format);

// The 16-bit linear values of a mu-law and of an A-law byte (G.711).
SInt16 ExpandMuLaw(unsigned char byte);
SInt16 ExpandALaw(unsigned char byte);

// Appends the samples of every whole frame in bytes to out and answers the bytes used
// (a partial frame at the end is left for the next call); 0 for a format it lacks.
std::size_t DecodeSamples(const SampleFormat& format, std::span<const unsigned char> bytes,
                          std::vector<float>& out);

} // namespace toolbox::soundfiles
