// The movie importers of sound files: each reads a stream's first bytes (its header and
// possibly some audio) and adds one sound track describing the whole stream.
//
// What each importer finds (the sound description and the first sample's reference):
//
// clang-format off
// | file                   | format         | version | compression id | first sample's size  |
// |------------------------|----------------|---------|----------------|----------------------|
// | AIFF 8/16-bit          | 'twos'         | 0       | 0              | bytes per frame      |
// | AIFF 24/32-bit         | 'in24', 'in32' | 0       | 0              | bytes per frame      |
// | AIFF-C 'NONE','twos'   | 'twos'         | 0       | 0              | bytes per frame      |
// | AIFF-C 'sowt'          | 'sowt'         | 0       | 0              | bytes per frame      |
// | AIFF-C 'fl32','fl64'   | same           | 0       | 0              | bytes per frame      |
// | AIFF-C 'ulaw','alaw'   | same           | 0       | -1             | channels             |
// | AIFF-C 'ima4'          | 'ima4'         | 1       | -1 (a)         | 34 × channels        |
// | WAV 8-bit PCM          | 'raw '         | 0       | 0              | channels             |
// | WAV 16-bit PCM         | 'sowt'         | 0       | 0              | 2 × channels         |
// | WAV 24/32-bit PCM      | 'in24', 'in32' | 1 (b)   | 0              | bytes per frame      |
// | WAV 32/64-bit float    | 'fl32', 'fl64' | 1 (b)   | 0              | bytes per frame      |
// | WAV mu-law, A-law      | 'ulaw', 'alaw' | 0       | -1             | channels             |
// | WAV IMA ADPCM (4-bit)  | 'ms' 0x0011    | 1       | -1 (c)         | block size           |
// | WAV MS ADPCM           | 'ms' 0x0002    | 1       | -1 (c)         | block size           |
// | MP3 (layer III)        | '.mp3'         | 1       | -2 (d)         | first frame's length |
// clang-format on
//
// (a) 64 samples, 34 bytes per packet and channel. (b) Little-endian samples under the
// big-endian format's code: the description ends in a 'wave' extension holding 'frma',
// 'enda' (1) and a terminator atom, which the Sound Manager reads (siDecompressionParams).
// (c) A packet is one channel's block: block size / channels bytes holding (bytes - 4) ×
// 2 + 1 samples (IMA) or (bytes - 7) × 2 + 2 (MS); a frame is the whole block. (d) Samples
// per frame; bytes per frame of an unpadded frame.
//
// The data offset is where the audio begins: after the SSND chunk's header and its offset
// field (AIFF), after the data chunk's header (WAV), at the first audio frame after any
// ID3v2 tag and Xing or Info frame (MP3). Sample sizes are 16 bits for the compressed
// formats (what they decode to) and the stored size for linear ones; the rate is the
// whole-hertz rate as 16.16.
//
// Media duration, in sample frames (the media's time scale is the sample rate): the
// COMM chunk's frame count (× 64 for ima4, whose count is in packets), FFmpeg's count
// (WAV: the fact chunk's, else the data chunk's size / block size × samples per block),
// the Xing or Info frame's count × samples per frame, else the frames whose headers lie
// in the bytes given (MP3).
//
// No movie is made from bytes that lack the description (COMM, fmt, a frame header) or
// the audio's start (SSND or data chunk header, an audio frame's header), nor from codecs
// outside the table; a rate above 65535 Hz (which cannot be a 16.16 rate) is refused with
// siInvalidSampleRate.
#pragma once

#include "quicktime/movie_records.h"

#include <span>

namespace toolbox::quicktime {

// Adds a track made from bytes to movie; badFileFormat when they are not the importer's.
using MovieImporter = OSErr (*)(std::span<const unsigned char> bytes, MovieRecord& movie);

OSErr ImportAiffSound(std::span<const unsigned char> bytes, MovieRecord& movie);
OSErr ImportWaveSound(std::span<const unsigned char> bytes, MovieRecord& movie);
OSErr ImportMp3Sound(std::span<const unsigned char> bytes, MovieRecord& movie);

} // namespace toolbox::quicktime
