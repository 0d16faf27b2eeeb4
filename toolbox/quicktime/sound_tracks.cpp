// Sound tracks: FFmpeg's codecs as sound description formats, and the track made from a
// stream's facts.
#include "quicktime/sound_tracks.h"

#include <toolbox/movies.h>
#include <toolbox/sound.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>

namespace toolbox::quicktime {

namespace {

// How one FFmpeg codec is described.
struct CodecFormat {
    AVCodecID codec;
    OSType format;
    SInt16 sampleSize; // bits of a decoded sample
    SInt16 compressionID;
    SInt16 version;    // 1: the description carries its packet layout
    bool littleEndian; // stored little-endian where the format code names big-endian
};

// Linear sound is version 0 and notCompressed; compressed formats say how they pack.
// Little-endian 24/32-bit and float samples (WAV's) keep the big-endian format's code and
// say their byte order in an 'enda' atom, which needs a version 1 description. The block
// ADPCM formats take their packet layout from the stream's block size.
constexpr CodecFormat kCodecFormats[] = {
    {AV_CODEC_ID_PCM_U8, k8BitOffsetBinaryFormat, 8, notCompressed, 0, false},
    {AV_CODEC_ID_PCM_S8, k16BitBigEndianFormat, 8, notCompressed, 0, false},
    {AV_CODEC_ID_PCM_S16BE, k16BitBigEndianFormat, 16, notCompressed, 0, false},
    {AV_CODEC_ID_PCM_S16LE, k16BitLittleEndianFormat, 16, notCompressed, 0, false},
    {AV_CODEC_ID_PCM_S24BE, k24BitFormat, 24, notCompressed, 0, false},
    {AV_CODEC_ID_PCM_S32BE, k32BitFormat, 32, notCompressed, 0, false},
    {AV_CODEC_ID_PCM_F32BE, kFloat32Format, 32, notCompressed, 0, false},
    {AV_CODEC_ID_PCM_F64BE, kFloat64Format, 64, notCompressed, 0, false},
    {AV_CODEC_ID_PCM_S24LE, k24BitFormat, 24, notCompressed, 1, true},
    {AV_CODEC_ID_PCM_S32LE, k32BitFormat, 32, notCompressed, 1, true},
    {AV_CODEC_ID_PCM_F32LE, kFloat32Format, 32, notCompressed, 1, true},
    {AV_CODEC_ID_PCM_F64LE, kFloat64Format, 64, notCompressed, 1, true},
    {AV_CODEC_ID_PCM_MULAW, kULawCompression, 16, fixedCompression, 0, false},
    {AV_CODEC_ID_PCM_ALAW, kALawCompression, 16, fixedCompression, 0, false},
    {AV_CODEC_ID_ADPCM_IMA_QT, kIMACompression, 16, fixedCompression, 1, false},
    {AV_CODEC_ID_ADPCM_IMA_WAV, kDVIIntelIMAFormat, 16, fixedCompression, 1, false},
    {AV_CODEC_ID_ADPCM_MS, kMicrosoftADPCMFormat, 16, fixedCompression, 1, false},
    {AV_CODEC_ID_MP3, kMPEGLayer3Format, 16, variableCompression, 1, false},
};

// Most bytes one channel's ADPCM block may have: a header's packet size is in bits, 16-bit.
constexpr int kMostAdpcmBlockBytes = 32767 / 8;

// One run of fixed-size packets from the data offset over the declared duration (or as
// far as a sample table can reach when the duration is unknown).
SampleRun FixedPacketRun(const SoundStreamFacts& facts) {
    CompressionInfo info;
    if (facts.version == 1 && facts.samplesPerPacket > 0) {
        info.samplesPerPacket = static_cast<UInt16>(facts.samplesPerPacket);
        info.bytesPerFrame = static_cast<UInt16>(facts.bytesPerFrame);
    } else {
        GetCompressionInfo(fixedCompression, facts.format, facts.channels, facts.sampleSize, &info);
    }
    SampleRun run;
    run.sampleDuration = std::max<TimeValue>(info.samplesPerPacket, 1);
    run.dataOffset = facts.dataOffset;
    run.sampleSize = info.bytesPerFrame;
    const SInt64 packets = facts.duration > 0 ? (facts.duration + run.sampleDuration - 1) / run.sampleDuration
                                              : INT32_MAX / run.sampleDuration;
    run.sampleCount = static_cast<SInt32>(std::clamp<SInt64>(packets, 1, INT32_MAX / run.sampleDuration));
    return run;
}

// Appends an atom: its big-endian size (header included) and type, then its data.
void AppendAtom(std::vector<unsigned char>& atoms, OSType type, std::span<const unsigned char> data) {
    const UInt32 size = static_cast<UInt32>(8 + data.size());
    for (UInt32 word : {size, type})
        for (int shift = 24; shift >= 0; shift -= 8)
            atoms.push_back(static_cast<unsigned char>(word >> shift));
    atoms.insert(atoms.end(), data.begin(), data.end());
}

// The description's extension atoms: for little-endian samples a 'wave' atom holding
// 'frma' (the format), 'enda' (1) and the terminator; else none.
std::vector<unsigned char> ExtensionOf(const SoundStreamFacts& facts) {
    if (!facts.littleEndian) return {};
    std::vector<unsigned char> inside;
    const unsigned char format[4] = {
        static_cast<unsigned char>(facts.format >> 24), static_cast<unsigned char>(facts.format >> 16),
        static_cast<unsigned char>(facts.format >> 8), static_cast<unsigned char>(facts.format)};
    const unsigned char littleEndian[2] = {0, 1};
    AppendAtom(inside, kAudioFormatAtomType, format);
    AppendAtom(inside, kAudioEndianAtomType, littleEndian);
    AppendAtom(inside, kAudioTerminatorAtomType, {});
    std::vector<unsigned char> extension;
    AppendAtom(extension, siDecompressionParams, inside);
    return extension;
}

// The packet layout of a block ADPCM stream: one block of every channel is a packet frame.
bool DescribeAdpcmBlocks(const AVCodecParameters& codec, SoundStreamFacts& facts) {
    const int channels = facts.channels;
    if (codec.block_align <= 0 || codec.block_align > 65535 || codec.block_align % channels != 0)
        return false;
    if (facts.format == kDVIIntelIMAFormat && codec.bits_per_coded_sample != 4) return false; // 4-bit only
    const int blockBytes = codec.block_align / channels;
    const UInt32 samples = AdpcmBlockSamples(facts.format, static_cast<UInt32>(blockBytes));
    if (samples == 0 || samples > 65535 || blockBytes > kMostAdpcmBlockBytes) return false;
    facts.samplesPerPacket = static_cast<SInt32>(samples);
    facts.bytesPerPacket = blockBytes;
    facts.bytesPerFrame = codec.block_align;
    facts.bytesPerSample = 2;
    return true;
}

} // namespace

OSErr DescribeAudioCodec(const AVCodecParameters& codec, SoundStreamFacts& facts) {
    const CodecFormat* known = nullptr;
    for (const CodecFormat& entry : kCodecFormats)
        if (entry.codec == codec.codec_id) known = &entry;
    const int channels = codec.ch_layout.nb_channels;
    if (known == nullptr || channels < 1 || channels > SHRT_MAX || codec.sample_rate < 1)
        return badFileFormat;
    if (codec.sample_rate > 65535) return siInvalidSampleRate;
    facts.format = known->format;
    facts.version = known->version;
    facts.compressionID = known->compressionID;
    facts.channels = static_cast<SInt16>(channels);
    facts.sampleSize = known->sampleSize;
    facts.sampleRate = static_cast<UInt32>(codec.sample_rate);
    facts.littleEndian = known->littleEndian;
    if (IsAdpcmBlockFormat(known->format))
        return DescribeAdpcmBlocks(codec, facts) ? OSErr{noErr} : OSErr{badFileFormat};
    if (known->version == 1 && known->compressionID != variableCompression) {
        CompressionInfo info;
        if (GetCompressionInfo(known->compressionID, known->format, facts.channels, facts.sampleSize,
                               &info) != noErr)
            return badFileFormat;
        facts.samplesPerPacket = info.samplesPerPacket;
        facts.bytesPerPacket = info.bytesPerPacket;
        facts.bytesPerFrame = info.bytesPerFrame;
        facts.bytesPerSample = info.bytesPerSample;
    }
    return noErr;
}

SInt64 StreamFrames(const AVStream& stream, UInt32 sampleRate) {
    if (stream.duration == AV_NOPTS_VALUE || stream.duration <= 0 || stream.time_base.den <= 0) return 0;
    return av_rescale_q(stream.duration, stream.time_base, AVRational{1, static_cast<int>(sampleRate)});
}

std::unique_ptr<TrackRecord> MakeSoundTrack(const SoundStreamFacts& facts, TimeScale movieTimeScale) {
    SoundDescriptionV1 description;
    const std::vector<unsigned char> extension = ExtensionOf(facts);
    description.descSize = static_cast<SInt32>(
        (facts.version == 1 ? sizeof(SoundDescriptionV1) : sizeof(SoundDescription)) + extension.size());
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
    std::vector<unsigned char> bytes(static_cast<std::size_t>(description.descSize) - extension.size());
    std::memcpy(bytes.data(), &description, bytes.size());
    bytes.insert(bytes.end(), extension.begin(), extension.end());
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
