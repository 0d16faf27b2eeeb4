// Sound Manager: FFmpeg decoding and resampling of a channel's bytes.
#include "sound/sound_decoder.h"

#include "quicktime/ffmpeg_reader.h"

#include <toolbox/sound.h>
#include <toolbox/sound_output.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace toolbox::sound {

namespace {

// How one header format is decoded.
struct FormatCodec {
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::size_t unitBytes = 0; // bytes of one packet of one channel; 0 for variable formats
    int codedBits = 0;         // bits of one coded sample, when not unitBytes × 8 (ADPCM)
};

// Linear formats by their sample size: signed big-endian, or little-endian for 'sowt'.
FormatCodec LinearCodec(SInt16 bits, bool littleEndian) {
    switch (bits) {
    case 8:
        return {AV_CODEC_ID_PCM_S8, 1};
    case 16:
        return {littleEndian ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_PCM_S16BE, 2};
    case 24:
        return {littleEndian ? AV_CODEC_ID_PCM_S24LE : AV_CODEC_ID_PCM_S24BE, 3};
    case 32:
        return {littleEndian ? AV_CODEC_ID_PCM_S32LE : AV_CODEC_ID_PCM_S32BE, 4};
    default:
        return {};
    }
}

// A block ADPCM codec: one block per channel is the header's packet, of whole bytes
// holding at least one sample after the block's header.
FormatCodec AdpcmBlockCodec(const SoundFormat& format, AVCodecID codec) {
    if (format.packetSize <= 0 || format.packetSize % 8 != 0 ||
        AdpcmBlockSamples(format.format, static_cast<UInt32>(format.packetSize / 8)) == 0)
        return {};
    return {codec, static_cast<std::size_t>(format.packetSize / 8), 4};
}

// Floating-point formats by their sample size, big- or little-endian.
FormatCodec FloatCodec(SInt16 bits, bool littleEndian) {
    if (bits == 32) return {littleEndian ? AV_CODEC_ID_PCM_F32LE : AV_CODEC_ID_PCM_F32BE, 4};
    if (bits == 64) return {littleEndian ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F64BE, 8};
    return {};
}

// The codec of a header format, its 24/32-bit or float samples little-endian where an
// 'enda' atom says so; AV_CODEC_ID_NONE when none fits.
FormatCodec CodecFor(const SoundFormat& format, bool littleEndian = false) {
    const SInt16 bits = format.sampleSize;
    switch (format.format) {
    case k8BitOffsetBinaryFormat:
        return bits == 8 ? FormatCodec{AV_CODEC_ID_PCM_U8, 1} : FormatCodec{};
    case kSoundNotCompressed:
        return bits == 8 ? FormatCodec{AV_CODEC_ID_PCM_U8, 1} : LinearCodec(bits, false);
    case k16BitBigEndianFormat:
        return LinearCodec(bits, false);
    case k16BitLittleEndianFormat:
        return LinearCodec(bits, true);
    case k24BitFormat:
        return bits == 24 ? LinearCodec(bits, littleEndian) : FormatCodec{};
    case k32BitFormat:
        return bits == 32 ? LinearCodec(bits, littleEndian) : FormatCodec{};
    case kFloat32Format:
        return bits == 32 ? FloatCodec(bits, littleEndian) : FormatCodec{};
    case kFloat64Format:
        return bits == 64 ? FloatCodec(bits, littleEndian) : FormatCodec{};
    // Compressed formats: the header's packet size must be the codec's.
    case kULawCompression:
        return format.packetSize == 8 ? FormatCodec{AV_CODEC_ID_PCM_MULAW, 1} : FormatCodec{};
    case kALawCompression:
        return format.packetSize == 8 ? FormatCodec{AV_CODEC_ID_PCM_ALAW, 1} : FormatCodec{};
    case kIMACompression:
        return format.packetSize == 34 * 8 ? FormatCodec{AV_CODEC_ID_ADPCM_IMA_QT, 34} : FormatCodec{};
    case kDVIIntelIMAFormat:
        return AdpcmBlockCodec(format, AV_CODEC_ID_ADPCM_IMA_WAV);
    case kMicrosoftADPCMFormat:
        return AdpcmBlockCodec(format, AV_CODEC_ID_ADPCM_MS);
    case kMPEGLayer3Format:
        return {AV_CODEC_ID_MP3, 0};
    default:
        return {};
    }
}

// Whether a 'wave' extension's atoms hold an 'enda' atom whose flag says little-endian.
bool SaysLittleEndian(std::span<const unsigned char> atoms) {
    std::size_t offset = 0;
    UInt32 size = 0, type = 0;
    while (ReadBigEndian32At(atoms, offset, size) && ReadBigEndian32At(atoms, offset + 4, type) &&
           size >= 8 && size <= atoms.size() - offset) {
        if (type == kAudioEndianAtomType)
            return size >= 10 && ((atoms[offset + 8] << 8) | atoms[offset + 9]) != 0;
        offset += size;
    }
    return false;
}

constexpr UInt32 kMostChannels = 8;
// Fastest play the resampler is asked for: 16 times the recorded rate.
constexpr UnsignedFixed kHighestMultiplier = 16u << 16;

} // namespace

// ---- SoundDecoder ----

SoundDecoder::SoundDecoder() {
    quicktime::QuietenFFmpegOnce();
}

SoundDecoder::~SoundDecoder() {
    Release();
}

OSErr SoundDecoder::Check(const SoundFormat& format) {
    if (format.channels == 0 || format.channels > kMostChannels || (format.sampleRate >> 16) == 0)
        return badFormat;
    const FormatCodec known = CodecFor(format);
    if (known.codec == AV_CODEC_ID_NONE || avcodec_find_decoder(known.codec) == nullptr) return badFormat;
    return noErr;
}

std::size_t SoundDecoder::FrameBytes(const SoundFormat& format) {
    return CodecFor(format).unitBytes * format.channels;
}

void SoundDecoder::Release() {
    if (parser_ != nullptr) av_parser_close(parser_);
    parser_ = nullptr;
    avcodec_free_context(&codec_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    swr_free(&resampler_);
}

OSErr SoundDecoder::Configure(const SoundFormat& format, std::span<const unsigned char> extradata) {
    Release();
    format_ = format;
    const FormatCodec known = CodecFor(format, SaysLittleEndian(extradata));
    const AVCodec* decoder = avcodec_find_decoder(known.codec);
    if (decoder == nullptr) return badFormat;
    codec_ = avcodec_alloc_context3(decoder);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) {
        Release();
        return memFullErr;
    }
    av_channel_layout_default(&codec_->ch_layout, static_cast<int>(format.channels));
    codec_->sample_rate = std::max(1, static_cast<int>(format.sampleRate >> 16));
    codec_->block_align = static_cast<int>(known.unitBytes * format.channels);
    codec_->bits_per_coded_sample =
        known.codedBits != 0 ? known.codedBits : static_cast<int>(known.unitBytes * 8);
    if (!extradata.empty()) {
        codec_->extradata =
            static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (codec_->extradata != nullptr) {
            std::memcpy(codec_->extradata, extradata.data(), extradata.size());
            codec_->extradata_size = static_cast<int>(extradata.size());
        }
    }
    if (avcodec_open2(codec_, decoder, nullptr) < 0) {
        Release();
        return badFormat;
    }
    if (known.unitBytes == 0) parser_ = av_parser_init(known.codec);
    parserStale_ = false;
    return noErr;
}

void SoundDecoder::Decode(std::span<const unsigned char> bytes, UnsignedFixed rateMultiplier,
                          FrameFifo& fifo) {
    if (codec_ == nullptr || bytes.empty()) return;
    multiplier_ = std::clamp<UnsignedFixed>(rateMultiplier, 1, kHighestMultiplier);
    if (parser_ == nullptr) {
        DecodePacket(bytes.data(), bytes.size(), fifo);
        return;
    }
    if (parserStale_) {
        av_parser_close(parser_);
        parser_ = av_parser_init(codec_->codec_id);
        parserStale_ = false;
        if (parser_ == nullptr) return;
    }
    // A variable format: the parser cuts frames, keeping a frame's start until its end
    // comes. It too may read past the end of what it is given: it parses a padded copy.
    parsing_.assign(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(parsing_.data(), bytes.data(), bytes.size());
    const unsigned char* next = parsing_.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        uint8_t* frameBytes = nullptr;
        int frameSize = 0;
        const int used = av_parser_parse2(parser_, codec_, &frameBytes, &frameSize, next,
                                          static_cast<int>(std::min<std::size_t>(left, INT32_MAX)),
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) break;
        next += used;
        left -= static_cast<std::size_t>(used);
        if (frameSize > 0) DecodePacket(frameBytes, static_cast<std::size_t>(frameSize), fifo);
        if (used == 0 && frameSize == 0) break;
    }
}

void SoundDecoder::DecodePacket(const unsigned char* bytes, std::size_t count, FrameFifo& fifo) {
    // FFmpeg may read a little past a packet's end: hand it a padded copy, never the
    // caller's bytes themselves.
    padded_.assign(count + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(padded_.data(), bytes, count);
    av_packet_unref(packet_);
    packet_->data = padded_.data();
    packet_->size = static_cast<int>(count);
    if (avcodec_send_packet(codec_, packet_) < 0) return; // undecodable: skipped
    ReceiveFrames(fifo);
}

void SoundDecoder::ReceiveFrames(FrameFifo& fifo) {
    while (avcodec_receive_frame(codec_, frame_) == 0) {
        if (PrepareResampler(*frame_, fifo))
            Resample(const_cast<const unsigned char* const*>(frame_->extended_data), frame_->nb_samples,
                     fifo);
        av_frame_unref(frame_);
    }
}

bool SoundDecoder::PrepareResampler(const AVFrame& frame, FrameFifo& fifo) {
    // The header's rate rules linear and fixed formats; a variable format's frames carry theirs.
    const double recorded = parser_ != nullptr ? frame.sample_rate : format_.sampleRate / 65536.0;
    const int rate = std::max(1, static_cast<int>(std::lround(recorded * multiplier_ / 65536.0)));
    const int channels = frame.ch_layout.nb_channels;
    if (channels <= 0) return false;
    if (resampler_ != nullptr && rate == resamplerInputRate_ && frame.format == resamplerInputFormat_ &&
        channels == resamplerInputChannels_)
        return true;
    DrainResampler(fifo); // what the old settings hold plays first

    AVChannelLayout input;
    av_channel_layout_default(&input, channels);
    AVChannelLayout output;
    resamplerOutputChannels_ = channels == 1 ? 1 : 2;
    av_channel_layout_default(&output, resamplerOutputChannels_);
    const int made = swr_alloc_set_opts2(&resampler_, &output, AV_SAMPLE_FMT_FLT, kSoundOutputRate, &input,
                                         static_cast<AVSampleFormat>(frame.format), rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&output);
    if (made < 0 || swr_init(resampler_) < 0) {
        swr_free(&resampler_);
        return false;
    }
    resamplerInputRate_ = rate;
    resamplerInputFormat_ = frame.format;
    resamplerInputChannels_ = channels;
    return true;
}

void SoundDecoder::Resample(const unsigned char* const* input, int count, FrameFifo& fifo) {
    const int room = swr_get_out_samples(resampler_, count);
    if (room <= 0) return;
    resampled_.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(resamplerOutputChannels_));
    auto* out = reinterpret_cast<uint8_t*>(resampled_.data());
    const int made = swr_convert(resampler_, &out, room, const_cast<const uint8_t**>(input), count);
    if (made <= 0) return;
    float* to = fifo.Append(static_cast<std::size_t>(made));
    if (resamplerOutputChannels_ == 2) {
        std::memcpy(to, resampled_.data(), static_cast<std::size_t>(made) * 2 * sizeof(float));
        return;
    }
    for (int index = 0; index < made; ++index) // mono plays on both sides at full level
        to[2 * index] = to[2 * index + 1] = resampled_[static_cast<std::size_t>(index)];
}

void SoundDecoder::DrainResampler(FrameFifo& fifo) {
    if (resampler_ == nullptr) return;
    Resample(nullptr, 0, fifo);
    swr_free(&resampler_);
}

void SoundDecoder::Drain(FrameFifo& fifo) {
    if (codec_ == nullptr) return;
    if (parser_ != nullptr && !parserStale_) { // the frame the parser still holds
        uint8_t* frameBytes = nullptr;
        int frameSize = 0;
        av_parser_parse2(parser_, codec_, &frameBytes, &frameSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                         0);
        if (frameSize > 0) DecodePacket(frameBytes, static_cast<std::size_t>(frameSize), fifo);
    }
    DrainResampler(fifo);
}

void SoundDecoder::Reset() {
    if (codec_ == nullptr) return;
    avcodec_flush_buffers(codec_);
    parserStale_ = parser_ != nullptr; // made again by the next Decode, off the caller's thread
    swr_free(&resampler_);
}

} // namespace toolbox::sound
