// WAV, AIFF and AIFF-C headers read without FFmpeg (see sound_file_reader.h).
#include "soundfiles/sound_file_reader.h"

#include <toolbox/movies.h>
#include <toolbox/sound.h>

#include <cmath>

namespace toolbox::soundfiles {

namespace {

constexpr SInt16 kMostChannels = 8;

// ---- Bytes at an offset, refused past the end. ----

bool HasCode(std::span<const unsigned char> bytes, std::size_t offset, const char* code) {
    UInt32 value = 0;
    return ReadBigEndian32At(bytes, offset, value) && value == MakeFourCharCode(code);
}

bool ReadLittleEndian16At(std::span<const unsigned char> bytes, std::size_t offset, UInt16& value) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return false;
    value = static_cast<UInt16>(bytes[offset] | (bytes[offset + 1] << 8));
    return true;
}

bool ReadLittleEndian32At(std::span<const unsigned char> bytes, std::size_t offset, UInt32& value) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return false;
    const unsigned char* at = bytes.data() + offset;
    value = UInt32(at[0]) | (UInt32(at[1]) << 8) | (UInt32(at[2]) << 16) | (UInt32(at[3]) << 24);
    return true;
}

// A chunk of an IFF (big-endian sizes) or RIFF (little-endian sizes) file: where its
// header starts and the size it declares.
struct Chunk {
    std::size_t offset = 0;
    UInt32 size = 0;
};

// The first chunk with the given id whose 8-byte header lies within the bytes; chunks
// follow the 12-byte file header and are padded to even sizes.
bool FindChunk(std::span<const unsigned char> bytes, const char* id, bool bigEndian, Chunk& chunk) {
    UInt64 offset = 12;
    UInt32 size = 0;
    while (offset <= bytes.size() && (bigEndian ? ReadBigEndian32At(bytes, offset + 4, size)
                                                : ReadLittleEndian32At(bytes, offset + 4, size))) {
        if (HasCode(bytes, offset, id)) {
            chunk = {static_cast<std::size_t>(offset), size};
            return true;
        }
        offset += UInt64{8} + size + (size & 1);
    }
    return false;
}

// Whether a chunk's whole body (at least need bytes of it) lies within the bytes.
bool BodyWithin(std::span<const unsigned char> bytes, const Chunk& chunk, UInt32 need) {
    return chunk.size >= need && UInt64{chunk.offset} + 8 + need <= bytes.size();
}

// Checks channels and rate and completes the frame size and the duration.
OSErr Complete(SoundFileFacts& facts, SInt32 bytesPerSample) {
    if (facts.channels < 1 || facts.channels > kMostChannels || facts.sampleRate == 0) return badFileFormat;
    if (facts.sampleRate > 65535) return siInvalidSampleRate;
    facts.bytesPerFrame = bytesPerSample * facts.channels;
    return noErr;
}

// ---- WAV ----

// WAV format tags ours decodes.
constexpr UInt16 kWavePcm = 1;
constexpr UInt16 kWaveALaw = 6;
constexpr UInt16 kWaveMuLaw = 7;
constexpr UInt16 kWaveExtensible = 0xFFFE;
// What follows the format tag in an extensible chunk's sub-format GUID.
constexpr unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

OSErr ReadWave(std::span<const unsigned char> bytes, SoundFileFacts& facts) {
    Chunk format;
    if (!FindChunk(bytes, "fmt ", false, format) || !BodyWithin(bytes, format, 16)) return badFileFormat;
    const std::size_t body = format.offset + 8;
    UInt16 tag = 0, channels = 0, blockAlign = 0, bits = 0;
    UInt32 rate = 0;
    ReadLittleEndian16At(bytes, body, tag);
    ReadLittleEndian16At(bytes, body + 2, channels);
    ReadLittleEndian32At(bytes, body + 4, rate);
    ReadLittleEndian16At(bytes, body + 12, blockAlign);
    ReadLittleEndian16At(bytes, body + 14, bits);
    if (tag == kWaveExtensible) {
        if (!BodyWithin(bytes, format, 40)) return badFileFormat;
        for (std::size_t index = 0; index < sizeof kGuidTail; ++index)
            if (bytes[body + 26 + index] != kGuidTail[index]) return siInvalidCompression;
        ReadLittleEndian16At(bytes, body + 24, tag);
    }
    SInt32 bytesPerSample = 1;
    if (tag == kWavePcm && bits == 8) {
        facts.format = k8BitOffsetBinaryFormat;
        facts.sampleSize = 8;
    } else if (tag == kWavePcm && bits == 16) {
        facts.format = k16BitLittleEndianFormat;
        facts.sampleSize = 16;
        bytesPerSample = 2;
    } else if ((tag == kWaveMuLaw || tag == kWaveALaw) && bits == 8) {
        facts.format = tag == kWaveMuLaw ? kULawCompression : kALawCompression;
        facts.compressionID = fixedCompression;
        facts.sampleSize = 16;
    } else {
        return siInvalidCompression;
    }
    facts.channels = static_cast<SInt16>(channels > kMostChannels ? 0 : channels);
    facts.sampleRate = rate;
    if (const OSErr checked = Complete(facts, bytesPerSample); checked != noErr) return checked;
    if (blockAlign != facts.bytesPerFrame) return badFileFormat;
    Chunk data;
    if (!FindChunk(bytes, "data", false, data)) return badFileFormat;
    facts.dataOffset = static_cast<SInt64>(data.offset) + 8;
    facts.dataBytes = data.size;
    facts.duration = facts.dataBytes / facts.bytesPerFrame;
    return noErr;
}

// ---- AIFF and AIFF-C ----

// An 80-bit extended rate as whole hertz, rounded to nearest; 0 for a negative, tiny or
// huge value (which Complete refuses).
UInt32 ExtendedRate(const unsigned char* bytes) {
    const UInt16 signAndExponent = ReadBigEndian16(bytes);
    const UInt64 mantissa = (UInt64{ReadBigEndian32(bytes + 2)} << 32) | ReadBigEndian32(bytes + 6);
    if ((signAndExponent & 0x8000) != 0 || mantissa == 0) return 0;
    const int shift = static_cast<int>(signAndExponent) - 16383 - 63;
    if (shift >= 0) return UINT32_MAX; // 2^63 Hz or more
    if (shift < -63) return 0;
    const UInt64 value = (mantissa >> -shift) + ((mantissa >> (-shift - 1)) & 1);
    return value > UINT32_MAX ? UINT32_MAX : static_cast<UInt32>(value);
}

OSErr ReadAiff(std::span<const unsigned char> bytes, bool compressed, SoundFileFacts& facts) {
    Chunk common;
    if (!FindChunk(bytes, "COMM", true, common) || !BodyWithin(bytes, common, compressed ? 22 : 18))
        return badFileFormat;
    const unsigned char* body = bytes.data() + common.offset + 8;
    const UInt16 channels = ReadBigEndian16(body);
    const UInt32 frames = ReadBigEndian32(body + 2);
    const UInt16 bits = ReadBigEndian16(body + 6);
    const OSType compression = compressed ? ReadBigEndian32(body + 18) : kSoundNotCompressed;
    SInt32 bytesPerSample = 1;
    if ((compression == kSoundNotCompressed || compression == k16BitBigEndianFormat) && (bits == 8 || bits == 16)) {
        facts.format = k16BitBigEndianFormat;
        facts.sampleSize = static_cast<SInt16>(bits);
        bytesPerSample = bits / 8;
    } else if (compression == k16BitLittleEndianFormat && bits == 16) {
        facts.format = k16BitLittleEndianFormat;
        facts.sampleSize = 16;
        bytesPerSample = 2;
    } else if (compression == kULawCompression || compression == kALawCompression) {
        facts.format = compression;
        facts.compressionID = fixedCompression;
        facts.sampleSize = 16;
    } else {
        return siInvalidCompression;
    }
    facts.channels = static_cast<SInt16>(channels > kMostChannels ? 0 : channels);
    facts.sampleRate = ExtendedRate(body + 8);
    if (const OSErr checked = Complete(facts, bytesPerSample); checked != noErr) return checked;
    // The SSND header and its offset field must be whole in the bytes.
    Chunk sound;
    if (!FindChunk(bytes, "SSND", true, sound) || sound.size < 8 || UInt64{sound.offset} + 16 > bytes.size())
        return badFileFormat;
    const UInt32 offset = ReadBigEndian32(bytes.data() + sound.offset + 8);
    if (offset > sound.size - 8) return badFileFormat;
    facts.dataOffset = static_cast<SInt64>(sound.offset) + 16 + offset;
    facts.dataBytes = sound.size - 8 - offset;
    facts.duration = frames;
    return noErr;
}

} // namespace

OSErr ReadSoundFileHeader(std::span<const unsigned char> bytes, SoundFileFacts& facts) {
    facts = SoundFileFacts{};
    OSErr result = badFileFormat;
    if (HasCode(bytes, 0, "RIFF") && HasCode(bytes, 8, "WAVE"))
        result = ReadWave(bytes, facts);
    else if (HasCode(bytes, 0, "FORM") && (HasCode(bytes, 8, "AIFF") || HasCode(bytes, 8, "AIFC")))
        result = ReadAiff(bytes, HasCode(bytes, 8, "AIFC"), facts);
    if (result != noErr) facts = SoundFileFacts{};
    return result;
}

} // namespace toolbox::soundfiles
