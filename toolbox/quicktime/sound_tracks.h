// Sound tracks: what an importer learns about a sound stream, and the track, media,
// sound description and sample table made from it.
#pragma once

#include "quicktime/movie_records.h"

struct AVCodecParameters;
struct AVStream;

namespace toolbox::quicktime {

struct SoundStreamFacts {
    OSType format = 0;        // sample description format ('twos', 'ima4', '.mp3'...)
    SInt16 version = 0;       // description version: 0, or 1 with the packet layout below
    SInt16 compressionID = 0; // notCompressed, fixedCompression or variableCompression
    SInt16 channels = 0;
    SInt16 sampleSize = 0;       // bits of a decoded sample
    UInt32 sampleRate = 0;       // whole samples per second, 1 to 65535 (the description's 16.16 rate)
    SInt32 samplesPerPacket = 0; // version 1 packet layout
    SInt32 bytesPerPacket = 0;
    SInt32 bytesPerFrame = 0;
    SInt32 bytesPerSample = 0;
    bool littleEndian = false;      // 24/32-bit or float samples stored little-endian ('enda')
    SInt64 dataOffset = 0;          // where the first sample's bytes begin in the stream
    SInt64 duration = 0;            // sample frames the stream declares; 0 when unknown
    std::vector<SampleRun> samples; // the sample table; empty: one run of fixed packets from dataOffset
};

// Fills format, version, compression id, channels, sample size, rate, packet layout and
// byte order from FFmpeg's description of an audio stream. siInvalidSampleRate for a
// rate above 65535 Hz (a 16.16 rate cannot hold it); badFileFormat for a codec that has
// no sound description format here, no channels, no rate, or a block ADPCM block that
// holds no samples or more than a header's packet size can say.
OSErr DescribeAudioCodec(const AVCodecParameters& codec, SoundStreamFacts& facts);

// The stream's declared duration in sample frames of sampleRate, or 0 when FFmpeg did
// not learn one.
SInt64 StreamFrames(const AVStream& stream, UInt32 sampleRate);

// Makes a sound track from the facts, for a movie of the given time scale.
std::unique_ptr<TrackRecord> MakeSoundTrack(const SoundStreamFacts& facts, TimeScale movieTimeScale);

} // namespace toolbox::quicktime
