// Sound Manager, Windows form of the decoder: our own sample decoder and linear resampler
// (soundfiles/) in place of FFmpeg. It plays what our own sound file readers describe:
// 8- and 16-bit linear PCM ('raw ', 'twos', 'sowt', and 'NONE' as raw or twos by size),
// mu-law and A-law. Every other format is refused with badFormat (no ACM codecs).
#include "sound/sound_decoder.h"

#include <toolbox/sound.h>
#include <toolbox/sound_output.h>

#include <algorithm>

namespace toolbox::sound {

namespace {

constexpr UInt32 kMostChannels = 8;
// Fastest play the resampler is asked for: 16 times the recorded rate.
constexpr UnsignedFixed kHighestMultiplier = 16u << 16;

// The sample decoder's description of a header format; format 0 when it has none.
soundfiles::SampleFormat SamplesOf(const SoundFormat& format) {
    soundfiles::SampleFormat samples{0, format.sampleSize, static_cast<SInt16>(format.channels)};
    switch (format.format) {
    case kSoundNotCompressed:
        samples.format = format.sampleSize == 8 ? k8BitOffsetBinaryFormat : k16BitBigEndianFormat;
        break;
    case k8BitOffsetBinaryFormat:
    case k16BitBigEndianFormat:
    case k16BitLittleEndianFormat:
        samples.format = format.format;
        break;
    case kULawCompression:
    case kALawCompression:
        if (format.packetSize == 8) samples.format = format.format;
        break;
    default:
        break;
    }
    if (samples.format != 0 && soundfiles::FrameBytes(samples) == 0) samples.format = 0;
    return samples;
}

} // namespace

SoundDecoder::SoundDecoder() = default;

SoundDecoder::~SoundDecoder() = default;

OSErr SoundDecoder::Check(const SoundFormat& format) {
    if (format.channels == 0 || format.channels > kMostChannels || (format.sampleRate >> 16) == 0)
        return badFormat;
    if (SamplesOf(format).format == 0) return badFormat;
    return noErr;
}

std::size_t SoundDecoder::FrameBytes(const SoundFormat& format) {
    const soundfiles::SampleFormat samples = SamplesOf(format);
    return samples.format != 0 ? soundfiles::FrameBytes(samples) : 0;
}

OSErr SoundDecoder::Configure(const SoundFormat& format, std::span<const unsigned char>) {
    configured_ = false;
    format_ = format;
    samples_ = SamplesOf(format);
    if (samples_.format == 0) return badFormat;
    resampler_.Configure(format.sampleRate >> 16, static_cast<SInt16>(format.channels), kSoundOutputRate);
    configured_ = true;
    return noErr;
}

void SoundDecoder::Decode(std::span<const unsigned char> bytes, UnsignedFixed rateMultiplier,
                          FrameFifo& fifo) {
    if (!configured_ || bytes.empty()) return;
    resampler_.SetMultiplier(std::clamp<UnsignedFixed>(rateMultiplier, 1, kHighestMultiplier));
    decoded_.clear();
    soundfiles::DecodeSamples(samples_, bytes, decoded_);
    resampled_.clear();
    resampler_.Process(decoded_, resampled_);
    const std::size_t frames = resampled_.size() / 2;
    if (frames > 0) std::copy_n(resampled_.begin(), frames * 2, fifo.Append(frames));
}

// The resampler holds only the last frame, to interpolate across the next call's
// seam: nothing is waiting to be played.
void SoundDecoder::Drain(FrameFifo&) {}

void SoundDecoder::Reset() {
    resampler_.Reset();
}

} // namespace toolbox::sound
