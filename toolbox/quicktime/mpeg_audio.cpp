// MPEG audio frame headers (ISO 11172-3 and 13818-3 with the 2.5 extension).
#include "quicktime/mpeg_audio.h"

namespace toolbox::quicktime {

namespace {

// Bit rates in kbit/s by [MPEG-1 or not][layer - 1][index]; index 0 (free) and 15 are not allowed.
constexpr UInt16 kBitRates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

// MPEG-1 rates, indexed by the header's frequency bits. The other versions shift them down: 44100
// becomes 22050 for MPEG-2 and 11025 for MPEG-2.5.
constexpr UInt32 kMpeg1SampleRates[3] = {44100, 48000, 32000};

} // namespace

bool ReadMpegAudioHeader(std::span<const unsigned char> bytes, std::size_t offset, MpegAudioFrame& frame) {
    UInt32 header = 0;
    if (!ReadBigEndian32At(bytes, offset, header)) return false;
    // The sync is tested as 11 bits, not 12, because the next bit belongs to the version and is 0
    // in MPEG-2.5.
    if ((header >> 21) != 0x7FF) return false;
    const UInt32 versionBits = (header >> 19) & 3; // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    const UInt32 layerBits = (header >> 17) & 3;   // 1 layer III, 2 layer II, 3 layer I
    const UInt32 rateIndex = (header >> 12) & 15;
    const UInt32 frequencyIndex = (header >> 10) & 3;
    const UInt32 padding = (header >> 9) & 1;
    const UInt32 mode = (header >> 6) & 3; // 3 is one channel
    // These checks must come before the table lookups: frequency index 3 and rate index 15 lie
    // past the ends of their tables, and layer bits 0 would give layer 4. A rejected header leaves
    // frame untouched.
    if (versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || frequencyIndex == 3)
        return false;

    const bool mpeg1 = versionBits == 3;
    const UInt16 layer = static_cast<UInt16>(4 - layerBits);
    const UInt32 rateShift = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;
    frame.sampleRate = kMpeg1SampleRates[frequencyIndex] >> rateShift;
    frame.channels = mode == 3 ? 1 : 2;
    frame.layer = layer;
    frame.bitRate = UInt32{kBitRates[mpeg1 ? 0 : 1][layer - 1][rateIndex]} * 1000;
    if (layer == 1) {
        frame.samplesPerFrame = 384;
        frame.nominalLength = 12 * frame.bitRate / frame.sampleRate * 4;
        frame.length = frame.nominalLength + padding * 4;
    } else {
        frame.samplesPerFrame = (layer == 3 && !mpeg1) ? 576 : 1152;
        // For 1152 samples, 128000 bit/s and 44100 Hz this is 144 * 128000 / 44100, truncated to
        // 417 bytes; padding makes it 418.
        frame.nominalLength = frame.samplesPerFrame / 8 * frame.bitRate / frame.sampleRate;
        frame.length = frame.nominalLength + padding;
    }
    return true;
}

} // namespace toolbox::quicktime
