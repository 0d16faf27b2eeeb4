// Sound tracks: FFmpeg's codecs as sound description formats, and the track made from a
// stream's facts.
#include "quicktime/sound_tracks.h"

#include <toolbox/sound.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <climits>
#include <cstring>

namespace toolbox::quicktime {

namespace {

// How one FFmpeg codec is described.
struct CodecFormat {
    AVCodecID codec;
    OSType format;
    SInt16 sampleSize; // bits of a decoded sample
    SInt16 compressionID;
    SInt16 version; // 1: the description carries its packet layout
};

// Linear sound is version 0 and notCompressed; compressed formats say how they pack.
constexpr CodecFormat kCodecFormats[] = {
    {AV_CODEC_ID_PCM_U8, k8BitOffsetBinaryFormat, 8, notCompressed, 0},
    {AV_CODEC_ID_PCM_S8, k16BitBigEndianFormat, 8, notCompressed, 0},
    {AV_CODEC_ID_PCM_S16BE, k16BitBigEndianFormat, 16, notCompressed, 0},
    {AV_CODEC_ID_PCM_S16LE, k16BitLittleEndianFormat, 16, notCompressed, 0},
    {AV_CODEC_ID_PCM_S24BE, k24BitFormat, 24, notCompressed, 0},
    {AV_CODEC_ID_PCM_S32BE, k32BitFormat, 32, notCompressed, 0},
    {AV_CODEC_ID_PCM_F32BE, kFloat32Format, 32, notCompressed, 0},
    {AV_CODEC_ID_PCM_F64BE, kFloat64Format, 64, notCompressed, 0},
    {AV_CODEC_ID_PCM_MULAW, kULawCompression, 16, fixedCompression, 0},
    {AV_CODEC_ID_PCM_ALAW, kALawCompression, 16, fixedCompression, 0},
    {AV_CODEC_ID_ADPCM_IMA_QT, kIMACompression, 16, fixedCompression, 1},
    {AV_CODEC_ID_MP3, kMPEGLayer3Format, 16, variableCompression, 1},
};

// One run of fixed-size packets from the data offset over the declared duration (or as
// far as a sample table can reach when the duration is unknown).
SampleRun FixedPacketRun(const SoundStreamFacts& facts) {
    CompressionInfo info;
    GetCompressionInfo(fixedCompression, facts.format, facts.channels, facts.sampleSize, &info);
    SampleRun run;
    run.sampleDuration = std::max<TimeValue>(info.samplesPerPacket, 1);
    run.dataOffset = facts.dataOffset;
    run.sampleSize = info.bytesPerFrame;
    const SInt64 packets = facts.duration > 0 ? (facts.duration + run.sampleDuration - 1) / run.sampleDuration
                                              : INT32_MAX / run.sampleDuration;
    run.sampleCount = static_cast<SInt32>(std::clamp<SInt64>(packets, 1, INT32_MAX / run.sampleDuration));
    return run;
}

} // namespace

bool DescribeAudioCodec(const AVCodecParameters& codec, SoundStreamFacts& facts) {
    const CodecFormat* known = nullptr;
    for (const CodecFormat& entry : kCodecFormats)
        if (entry.codec == codec.codec_id) known = &entry;
    const int channels = codec.ch_layout.nb_channels;
    if (known == nullptr || channels < 1 || channels > SHRT_MAX || codec.sample_rate < 1 ||
        codec.sample_rate > 65535)
        return false;
    facts.format = known->format;
    facts.version = known->version;
    facts.compressionID = known->compressionID;
    facts.channels = static_cast<SInt16>(channels);
    facts.sampleSize = known->sampleSize;
    facts.sampleRate = static_cast<UInt32>(codec.sample_rate);
    if (known->version == 1 && known->compressionID != variableCompression) {
        CompressionInfo info;
        if (GetCompressionInfo(known->compressionID, known->format, facts.channels, facts.sampleSize,
                               &info) != noErr)
            return false;
        facts.samplesPerPacket = info.samplesPerPacket;
        facts.bytesPerPacket = info.bytesPerPacket;
        facts.bytesPerFrame = info.bytesPerFrame;
        facts.bytesPerSample = info.bytesPerSample;
    }
    return true;
}

SInt64 StreamFrames(const AVStream& stream, UInt32 sampleRate) {
    if (stream.duration == AV_NOPTS_VALUE || stream.duration <= 0 || stream.time_base.den <= 0) return 0;
    return av_rescale_q(stream.duration, stream.time_base, AVRational{1, static_cast<int>(sampleRate)});
}

std::unique_ptr<TrackRecord> MakeSoundTrack(const SoundStreamFacts& facts, TimeScale movieTimeScale) {
    SoundDescriptionV1 description;
    description.descSize = facts.version == 1 ? sizeof(SoundDescriptionV1) : sizeof(SoundDescription);
    description.dataFormat = facts.format;
    description.dataRefIndex = 1;
    description.version = facts.version;
    description.numChannels = facts.channels;
    description.sampleSize = facts.sampleSize;
    description.compressionID = facts.compressionID;
    description.sampleRate = facts.sampleRate << 16;
    description.samplesPerPacket = facts.samplesPerPacket;
    description.bytesPerPacket = facts.bytesPerPacket;
    description.bytesPerFrame = facts.bytesPerFrame;
    description.bytesPerSample = facts.bytesPerSample;

    auto track = std::make_unique<TrackRecord>();
    MediaRecord& media = track->media;
    media.mediaType = SoundMediaType;
    media.timeScale = static_cast<TimeScale>(facts.sampleRate);
    media.duration = static_cast<TimeValue>(std::clamp<SInt64>(facts.duration, 0, INT32_MAX));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(description.descSize));
    std::memcpy(bytes.data(), &description, bytes.size());
    media.sampleDescriptions.push_back(std::move(bytes));
    if (facts.samples.empty())
        media.samples.push_back(FixedPacketRun(facts));
    else
        media.samples = facts.samples;
    if (media.timeScale > 0)
        track->duration = static_cast<TimeValue>(std::min<SInt64>(
            (static_cast<SInt64>(media.duration) * movieTimeScale + media.timeScale - 1) / media.timeScale,
            INT32_MAX));
    return track;
}

} // namespace toolbox::quicktime
