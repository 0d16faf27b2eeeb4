// Sound Manager: turning a channel's bytes into frames the mixer can add up. FFmpeg
// decodes every format (linear ones too, so one path serves all), and libswresample
// brings the result to the device's rate, with the channel's rate multiplier folded into
// the source rate so that speed and pitch change together.
//
// Decoded frames wait in a FrameFifo as interleaved stereo floats (-1 to 1) at the
// device rate; mono sound is copied to both sides at full level.
#pragma once

#include <toolbox/sound_manager.h>

#include <span>
#include <vector>

#if defined(_WIN32)
#include "soundfiles/resampler.h"
#include "soundfiles/sample_decoder.h"
#endif

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace toolbox::sound {

// The format fields of a compressed sound header: what a channel decodes.
struct SoundFormat {
    OSType format = 0;
    UInt32 channels = 0;
    UnsignedFixed sampleRate = 0; // 16.16
    SInt16 compressionID = 0;
    SInt16 packetSize = 0; // bits of one packet of one channel
    SInt16 sampleSize = 0; // bits of a decoded sample
    bool operator==(const SoundFormat&) const = default;
};

// Stereo frames waiting to be mixed, oldest first.
class FrameFifo {
  public:
    std::size_t Frames() const { return (samples_.size() - read_) / 2; }
    // The oldest frames: left, right, left, right...
    const float* Oldest() const { return samples_.data() + read_; }
    // Room for frames more at the end; the caller fills all of it.
    float* Append(std::size_t frames);
    void Consume(std::size_t frames);
    void Clear();

  private:
    std::vector<float> samples_;
    std::size_t read_ = 0; // index of the oldest sample not consumed
};

class SoundDecoder {
  public:
    SoundDecoder();
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // Whether a header's format can be played; badFormat when not.
    static OSErr Check(const SoundFormat& format);
    // Bytes of one frame of packets of every channel, the unit a fixed format is cut at;
    // 0 for variable formats (any cut will do).
    static std::size_t FrameBytes(const SoundFormat& format);

    // Prepares a decoder for format (already checked); extradata goes to the codec.
    // badFormat when FFmpeg has no decoder for it.
    OSErr Configure(const SoundFormat& format, std::span<const unsigned char> extradata);
#if defined(_WIN32)
    bool Configured() const {
        return configured_;
    }
#else
    bool Configured() const {
        return codec_ != nullptr;
    }
#endif
    const SoundFormat& Format() const {
        return format_;
    }

    // Decodes bytes (whole frames for fixed formats) and appends what comes out, at
    // rateMultiplier (16.16, not 0), to fifo. Undecodable bytes are skipped.
    void Decode(std::span<const unsigned char> bytes, UnsignedFixed rateMultiplier, FrameFifo& fifo);
    // Appends what the parser and the resampler still hold: the sound has ended.
    void Drain(FrameFifo& fifo);
    // Forgets what is buffered anywhere in the chain: the sound stopped. Allocates
    // nothing (a quiet may come from a completion routine).
    void Reset();

  private:
#if defined(_WIN32)
    // Windows: our own decoder and resampler (soundfiles/) for the linear formats, mu-law
    // and A-law; no FFmpeg.
    SoundFormat format_;
    toolbox::soundfiles::SampleFormat samples_;
    toolbox::soundfiles::LinearResampler resampler_;
    bool configured_ = false;
    std::vector<float> decoded_;   // one call's samples, channels as stored
    std::vector<float> resampled_; // the same as stereo frames at the device rate
#else
    void Release();
    // Sends one packet of bytes to the codec and resamples what it answers.
    void DecodePacket(const unsigned char* bytes, std::size_t count, FrameFifo& fifo);
    // Takes every frame the codec has ready.
    void ReceiveFrames(FrameFifo& fifo);
    // Makes the resampler fit frame (format, layout, rate) at the current multiplier.
    bool PrepareResampler(const AVFrame& frame, FrameFifo& fifo);
    // Resamples count input samples (null: flush) into fifo.
    void Resample(const unsigned char* const* input, int count, FrameFifo& fifo);
    // Appends what the resampler still holds and frees it.
    void DrainResampler(FrameFifo& fifo);

    SoundFormat format_;
    AVCodecContext* codec_ = nullptr;
    AVCodecParserContext* parser_ = nullptr; // variable formats only
    bool parserStale_ = false;               // Reset forgot a frame's start: make the parser anew
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<unsigned char> padded_;  // packet bytes with FFmpeg's zeroed padding
    std::vector<unsigned char> parsing_; // the parser's input, likewise padded

    SwrContext* resampler_ = nullptr;
    int resamplerInputRate_ = 0;    // effective source rate the resampler was made for
    int resamplerInputFormat_ = -1; // AVSampleFormat
    int resamplerInputChannels_ = 0;
    int resamplerOutputChannels_ = 0;
    UnsignedFixed multiplier_ = 0x10000;
    std::vector<float> resampled_; // the resampler's output before it joins the fifo
#endif
};

} // namespace toolbox::sound
