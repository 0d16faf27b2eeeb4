// The sound file importers: FFmpeg reads each header from the bytes given; our own
// readers add what it cannot learn from a stream's first bytes alone (a WAV file's
// declared length, an MP3 stream's frame layout).
#include "quicktime/sound_importers.h"

#include "quicktime/ffmpeg_reader.h"
#include "quicktime/mpeg_audio.h"
#include "quicktime/sound_tracks.h"

#include <toolbox/sound.h>

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace toolbox::quicktime {

namespace {

// Whether bytes start with the four-character code at offset.
bool HasCode(std::span<const unsigned char> bytes, std::size_t offset, const char* code) {
    UInt32 value = 0;
    return ReadBigEndian32At(bytes, offset, value) && value == MakeFourCharCode(code);
}

// Reads a little-endian 32-bit number at offset; false past the end.
bool ReadLittleEndian32At(std::span<const unsigned char> bytes, std::size_t offset, UInt32& value) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return false;
    const unsigned char* at = bytes.data() + offset;
    value = UInt32(at[0]) | (UInt32(at[1]) << 8) | (UInt32(at[2]) << 16) | (UInt32(at[3]) << 24);
    return true;
}

// The data offset FFmpeg found, when it lies within the bytes.
bool DataOffsetOf(const FormatReader& reader, std::span<const unsigned char> bytes, SoundStreamFacts& facts) {
    if (reader.HeaderEnd() < 0 || static_cast<UInt64>(reader.HeaderEnd()) > bytes.size()) return false;
    facts.dataOffset = reader.HeaderEnd();
    return true;
}

// Reads a linear or fixed-rate sound file's header with the named demuxer; badFileFormat,
// or siInvalidSampleRate for a rate no sound description can hold.
OSErr ReadFixedRateHeader(std::span<const unsigned char> bytes, const char* demuxer, SoundStreamFacts& facts,
                          SInt32* blockAlign) {
    FormatReader reader(bytes, demuxer);
    AVStream* stream = reader.FirstAudioStream();
    if (stream == nullptr) return badFileFormat;
    if (const OSErr described = DescribeAudioCodec(*stream->codecpar, facts); described != noErr)
        return described;
    if (facts.format == kMPEGLayer3Format || !DataOffsetOf(reader, bytes, facts)) return badFileFormat;
    facts.duration = StreamFrames(*stream, facts.sampleRate);
    if (blockAlign != nullptr) *blockAlign = stream->codecpar->block_align;
    return noErr;
}

// Adds the track to movie.
OSErr AddSoundTrack(const SoundStreamFacts& facts, MovieRecord& movie) {
    AdoptTrack(movie, MakeSoundTrack(facts, movie.timeScale));
    return noErr;
}

// A chunk of an IFF (AIFF, big-endian sizes) or RIFF (WAV, little-endian sizes) file:
// where its header starts and the size it declares.
struct Chunk {
    std::size_t offset = 0;
    UInt32 size = 0;
};

// The first chunk with the given id whose 8-byte header lies within the bytes; chunks
// follow the 12-byte file header and are padded to even sizes.
bool FindChunk(std::span<const unsigned char> bytes, const char* id, bool bigEndian, Chunk& chunk) {
    std::size_t offset = 12;
    UInt32 size = 0;
    while (bigEndian ? ReadBigEndian32At(bytes, offset + 4, size)
                     : ReadLittleEndian32At(bytes, offset + 4, size)) {
        if (HasCode(bytes, offset, id)) {
            chunk = {offset, size};
            return true;
        }
        const UInt64 next = UInt64{offset} + 8 + size + (size & 1);
        if (next > bytes.size()) return false;
        offset = static_cast<std::size_t>(next);
    }
    return false;
}

// The runs of MP3 frames whose headers lie within the bytes, from the first audio frame
// on, while they keep the first frame's layer and rate.
std::vector<SampleRun> Mp3FrameRuns(std::span<const unsigned char> bytes, SInt64 dataOffset,
                                    const MpegAudioFrame& first) {
    std::vector<SampleRun> runs;
    MpegAudioFrame frame;
    auto offset = static_cast<std::size_t>(dataOffset);
    TimeValue time = 0;
    while (ReadMpegAudioHeader(bytes, offset, frame) && frame.layer == first.layer &&
           frame.sampleRate == first.sampleRate && time <= INT32_MAX - frame.samplesPerFrame) {
        SampleRun* last = runs.empty() ? nullptr : &runs.back();
        if (last != nullptr && last->sampleSize == static_cast<SInt32>(frame.length))
            ++last->sampleCount;
        else
            runs.push_back(SampleRun{time, frame.samplesPerFrame, static_cast<SInt64>(offset),
                                     static_cast<SInt32>(frame.length), 1, 1});
        time += frame.samplesPerFrame;
        offset += frame.length;
    }
    return runs;
}

} // namespace

OSErr ImportAiffSound(std::span<const unsigned char> bytes, MovieRecord& movie) {
    if (!HasCode(bytes, 0, "FORM") || !(HasCode(bytes, 8, "AIFF") || HasCode(bytes, 8, "AIFC")))
        return badFileFormat;
    SoundStreamFacts facts;
    if (const OSErr read = ReadFixedRateHeader(bytes, "aiff", facts, nullptr); read != noErr) return read;
    // FFmpeg reads a missing offset field as 0: the SSND header must be whole in the bytes
    // and lead to the data offset found.
    Chunk sound;
    UInt32 soundOffset = 0;
    if (!FindChunk(bytes, "SSND", true, sound) || !ReadBigEndian32At(bytes, sound.offset + 12, soundOffset) ||
        static_cast<SInt64>(sound.offset) + 16 + soundOffset != facts.dataOffset)
        return badFileFormat;
    return AddSoundTrack(facts, movie);
}

OSErr ImportWaveSound(std::span<const unsigned char> bytes, MovieRecord& movie) {
    if (!HasCode(bytes, 0, "RIFF") || !HasCode(bytes, 8, "WAVE")) return badFileFormat;
    SoundStreamFacts facts;
    SInt32 blockAlign = 0;
    if (const OSErr read = ReadFixedRateHeader(bytes, "wav", facts, &blockAlign); read != noErr) return read;
    // FFmpeg leaves the length unknown when the data runs past the bytes given; the data
    // chunk's header still declares it.
    Chunk data;
    if (!FindChunk(bytes, "data", false, data) || static_cast<SInt64>(data.offset) + 8 != facts.dataOffset)
        return badFileFormat;
    // A block holds one frame of linear sound, a packet's samples of block ADPCM.
    if (facts.duration == 0 && blockAlign > 0)
        facts.duration =
            SInt64{data.size / static_cast<UInt32>(blockAlign)} * std::max(facts.samplesPerPacket, 1);
    return AddSoundTrack(facts, movie);
}

OSErr ImportMp3Sound(std::span<const unsigned char> bytes, MovieRecord& movie) {
    MpegAudioFrame first;
    const bool tagged = bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3';
    if (!tagged && !ReadMpegAudioHeader(bytes, 0, first)) return badFileFormat;
    FormatReader reader(bytes, "mp3");
    AVStream* stream = reader.FirstAudioStream();
    SoundStreamFacts facts;
    if (stream == nullptr || !DataOffsetOf(reader, bytes, facts)) return badFileFormat;
    // FFmpeg leaves the rate and channels to its decoder; the first frame's header has them.
    if (!ReadMpegAudioHeader(bytes, static_cast<std::size_t>(facts.dataOffset), first) || first.layer != 3)
        return badFileFormat;
    facts.format = kMPEGLayer3Format;
    facts.version = 1;
    facts.compressionID = variableCompression;
    facts.channels = static_cast<SInt16>(first.channels);
    facts.sampleSize = 16;
    facts.sampleRate = first.sampleRate;
    facts.samplesPerPacket = first.samplesPerFrame;
    facts.bytesPerFrame = static_cast<SInt32>(first.nominalLength);
    facts.bytesPerPacket = static_cast<SInt32>((first.nominalLength + first.channels - 1) / first.channels);
    facts.bytesPerSample = 2;
    facts.samples = Mp3FrameRuns(bytes, facts.dataOffset, first);
    facts.duration = StreamFrames(*stream, facts.sampleRate);
    if (facts.duration == 0)
        for (const SampleRun& run : facts.samples)
            facts.duration += static_cast<SInt64>(run.sampleCount) * run.sampleDuration;
    return AddSoundTrack(facts, movie);
}

} // namespace toolbox::quicktime
