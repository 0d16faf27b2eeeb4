// Linear PCM, mu-law and A-law samples as floats (see sample_decoder.h).
#include "soundfiles/sample_decoder.h"

#include <toolbox/sound.h>

namespace toolbox::soundfiles {

namespace {

// Bytes of one stored sample of one channel; 0 when the format is not decoded here.
std::size_t SampleBytes(const SampleFormat& format) {
    switch (format.format) {
    case k8BitOffsetBinaryFormat: return format.sampleSize == 8 ? 1 : 0;
    // The one format with two widths, so sampleSize decides; other widths give 0, which stops
    // DecodeSamples before it divides.
    case k16BitBigEndianFormat: return format.sampleSize == 8 ? 1 : format.sampleSize == 16 ? 2 : 0;
    case k16BitLittleEndianFormat: return format.sampleSize == 16 ? 2 : 0;
    case kULawCompression:
    // One stored byte whatever sampleSize says, since that field gives the expanded width here.
    case kALawCompression: return 1;
    default: return 0;
    }
}

} // namespace

std::size_t FrameBytes(const SampleFormat& format) {
    if (format.channels < 1) return 0;
    return SampleBytes(format) * static_cast<std::size_t>(format.channels);
}

SInt16 ExpandMuLaw(unsigned char byte) {
    const unsigned value = static_cast<unsigned char>(~byte);
    // The bias 0x84 goes in before the shift and comes off after it. Byte 0x80 inverts to 0x7F:
    // (120 + 132) << 7 is 32256, less 132 is 32124, and the clear top bit makes it positive.
    const int magnitude = ((((value & 0x0F) << 3) + 0x84) << ((value & 0x70) >> 4)) - 0x84;
    return static_cast<SInt16>((value & 0x80) != 0 ? -magnitude : magnitude);
}

SInt16 ExpandALaw(unsigned char byte) {
    const unsigned value = byte ^ 0x55u;
    const unsigned segment = (value & 0x70) >> 4;
    int magnitude = static_cast<int>((value & 0x0F) << 4);
    // Segment 0 has no shift, and segment - 1 would wrap there. Byte 0xD5 becomes 0x80 and gives
    // 8; byte 0xAA becomes 0xFF and gives (240 + 264) << 6, or 32256.
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    return static_cast<SInt16>((value & 0x80) != 0 ? magnitude : -magnitude);
}

std::size_t DecodeSamples(const SampleFormat& format, std::span<const unsigned char> bytes,
                          std::vector<float>& out) {
    const std::size_t frameBytes = FrameBytes(format);
    if (frameBytes == 0) return 0;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo use 8 and leave 2 to the caller.
    const std::size_t used = bytes.size() / frameBytes * frameBytes;
    const std::size_t sampleBytes = SampleBytes(format);
    out.reserve(out.size() + used / sampleBytes);
    for (std::size_t at = 0; at < used; at += sampleBytes) {
        const unsigned char* sample = bytes.data() + at;
        float value = 0;
        switch (format.format) {
        // Silence is stored as 128, so 0 gives -1 and 255 gives 127/128.
        case k8BitOffsetBinaryFormat: value = (sample[0] - 128) / 128.0f; break;
        case k16BitBigEndianFormat:
            value = sampleBytes == 1 ? static_cast<signed char>(sample[0]) / 128.0f
                                     : ReadBigEndianSigned16(sample) / 32768.0f;
            break;
        case k16BitLittleEndianFormat:
            // The cast restores the sign: bytes 00 80 join to 32768, which becomes -32768 and so
            // -1.
            value = static_cast<SInt16>(sample[0] | (sample[1] << 8)) / 32768.0f;
            break;
        case kULawCompression: value = ExpandMuLaw(sample[0]) / 32768.0f; break;
        case kALawCompression: value = ExpandALaw(sample[0]) / 32768.0f; break;
        default: break;
        }
        out.push_back(value);
    }
    return used;
}

} // namespace toolbox::soundfiles
