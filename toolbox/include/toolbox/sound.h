// Sound Manager: the sound format codes and the compression information that tells how
// a format's bytes group into packets and frames.
//
// A packet is the smallest unit a format can be cut at: samplesPerPacket sample frames
// of one channel in bytesPerPacket bytes (1 and 2 for 16-bit linear sound, 64 and 34
// for IMA 4:1). A frame here is one packet for every channel, bytesPerFrame bytes.
// Variable compressions (MPEG layer 3) have no fixed packet size: their packet and frame
// sizes are 0 and the stream's own headers tell each packet's length.
#pragma once

#include <toolbox/types.h>

// Sound data formats (the four-character codes of sample descriptions).
inline constexpr OSType kSoundNotCompressed = MakeFourCharCode("NONE");      // linear, byte order by size
inline constexpr OSType k8BitOffsetBinaryFormat = MakeFourCharCode("raw ");  // unsigned 8-bit
inline constexpr OSType k16BitBigEndianFormat = MakeFourCharCode("twos");    // signed, big-endian
inline constexpr OSType k16BitLittleEndianFormat = MakeFourCharCode("sowt"); // signed, little-endian
inline constexpr OSType k24BitFormat = MakeFourCharCode("in24");             // signed 24-bit big-endian
inline constexpr OSType k32BitFormat = MakeFourCharCode("in32");             // signed 32-bit big-endian
inline constexpr OSType kFloat32Format = MakeFourCharCode("fl32");           // IEEE float, big-endian
inline constexpr OSType kFloat64Format = MakeFourCharCode("fl64");           // IEEE double, big-endian
inline constexpr OSType kULawCompression = MakeFourCharCode("ulaw");         // 8-bit mu-law
inline constexpr OSType kALawCompression = MakeFourCharCode("alaw");         // 8-bit A-law
inline constexpr OSType kIMACompression = MakeFourCharCode("ima4");          // IMA ADPCM 4:1
inline constexpr OSType kMPEGLayer3Format = MakeFourCharCode(".mp3");        // MPEG audio layer 3
// WAV's block ADPCM: blocks of a per-file size, each a header and 4-bit samples per channel.
inline constexpr OSType kMicrosoftADPCMFormat = 0x6D730002; // 'ms', 2
inline constexpr OSType kDVIIntelIMAFormat = 0x6D730011;    // 'ms', 0x11

// The atoms of a sound description's 'wave' extension (siDecompressionParams) that say
// how a format's samples are stored: 'enda' holds a big-endian 16-bit flag, 1 for
// little-endian samples (24- and 32-bit integers and floats, whose codes name big-endian
// ones otherwise); 'frma' names the format; an atom of type 0 ends the list.
inline constexpr OSType kAudioFormatAtomType = MakeFourCharCode("frma");
inline constexpr OSType kAudioEndianAtomType = MakeFourCharCode("enda");
inline constexpr OSType kAudioTerminatorAtomType = 0;

// Whether format is one of the block ADPCM formats.
constexpr bool IsAdpcmBlockFormat(OSType format) {
    return format == kDVIIntelIMAFormat || format == kMicrosoftADPCMFormat;
}

// The sample frames one channel's block of bytes holds in a block ADPCM format (those its
// header holds, one or two, then two a byte), or 0 for another format or a block too small.
constexpr UInt32 AdpcmBlockSamples(OSType format, UInt32 bytesPerChannel) {
    if (format == kDVIIntelIMAFormat) return bytesPerChannel > 4 ? (bytesPerChannel - 4) * 2 + 1 : 0;
    if (format == kMicrosoftADPCMFormat) return bytesPerChannel > 7 ? (bytesPerChannel - 7) * 2 + 2 : 0;
    return 0;
}

// Compression ids of sample descriptions and sound headers.
enum : SInt16 {
    notCompressed = 0,       // linear samples
    fixedCompression = -1,   // packets of a fixed size; look the format up
    variableCompression = -2 // packets of varying size
};

// Sound Manager results.
enum : OSErr {
    siInvalidCompression = -223, // the format is not one the Sound Manager knows
    siInvalidSampleRate = -225   // a rate a 16.16 sample rate cannot hold (above 65535 Hz)
};

// How a format's bytes group into packets (see the file comment).
struct CompressionInfo {
    SInt32 recordSize = 0;       // sizeof(CompressionInfo) as filled in
    OSType format = 0;           // the format resolved (kSoundNotCompressed becomes raw or twos)
    SInt16 compressionID = 0;    // notCompressed, fixedCompression or variableCompression
    UInt16 samplesPerPacket = 0; // sample frames in one packet
    UInt16 bytesPerPacket = 0;   // bytes of one packet of one channel (0: variable)
    UInt16 bytesPerFrame = 0;    // bytes of one packet of every channel (0: variable)
    UInt16 bytesPerSample = 0;   // bytes of one decoded sample
    UInt16 futureUse1 = 0;
};
using CompressionInfoPtr = CompressionInfo*;

// Fills info for format with numChannels channels of sampleSize bits. compressionID
// fixedCompression (or any id) looks the format up; kSoundNotCompressed stands for raw
// (8 bits) or twos (more). siInvalidCompression for an unknown format, paramErr for no
// channels, no sample size or a null info; info is then zero-filled.
TOOLBOX_API OSErr GetCompressionInfo(SInt16 compressionID, OSType format, SInt16 numChannels,
                                     SInt16 sampleSize, CompressionInfoPtr info);
