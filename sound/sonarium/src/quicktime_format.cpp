// The audio format of a movie's sound track and the stream's chunk table.
#include "quicktime_format.h"

#include "result_codes.h"

#include <toolbox/memory.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Most chunks a table may have (48 MiB of records); a stream cut finer than that is refused.
constexpr std::uint64_t kMaximumChunkCount = std::uint64_t{1} << 22;

// n rounded up to whole frames of frameBytes, at least one frame.
unsigned long RoundUpToFrames(std::uint64_t n, unsigned long frameBytes) {
    // Ceiling division, then at least one frame: with frames of 144 bytes, 1000 becomes 7 * 144 =
    // 1008, and 0 becomes 144. The result is never 0, which matters because BuildChunkTable
    // divides by it.
    const std::uint64_t frames = std::max<std::uint64_t>((n + frameBytes - 1) / frameBytes, 1);
    return static_cast<unsigned long>(frames * frameBytes);
}

} // namespace

CQuickTimeFormat::~CQuickTimeFormat() {
    if (fChunkTableHandle != nullptr) {
        // The table stays locked for its whole life because fChunkTable points straight into it,
        // so the lock is given back only here or when a new table replaces it.
        OS_Handle_Unlock(fChunkTableHandle);
        OS_Handle_Free(fChunkTableHandle);
    }
    DisposeHandle(fDecompressionAtoms);
}

// Takes what it needs from a local copy of the description. A version 0 description has no packet
// layout, so that is looked up; later versions supply their own.
long CQuickTimeFormat::ReadSoundDescription(Media media) {
    Handle handle = NewHandle(0);
    if (handle == nullptr) return kEngineNoMemory;
    GetMediaSampleDescription(media, 1, reinterpret_cast<SampleDescriptionHandle>(handle));
    const auto size = static_cast<std::size_t>(GetHandleSize(handle));
    SoundDescriptionV1 description;
    // GetMediaSampleDescription returns nothing itself, so its failure is picked up through
    // GetMoviesError.
    const bool readable = GetMoviesError() == noErr && size >= sizeof(SoundDescription);
    // A version 0 description may be shorter than SoundDescriptionV1. The rest of the copy then
    // stays unset, and is read only for version 1 and up, where the next check demands the full
    // size.
    if (readable) std::memcpy(&description, *handle, std::min(size, sizeof description));
    if (!readable || (description.version >= 1 && size < sizeof(SoundDescriptionV1))) {
        DisposeHandle(handle);
        return Mavo_ErrNoSoundTrack;
    }

    fRate = description.sampleRate;
    fDataFormat = description.dataFormat;
    fChannelCount = description.numChannels;
    fSampleSize = description.sampleSize;
    // The rate is unsigned 16.16: round to whole samples per second without overflow.
    fSampleRate = static_cast<long>((std::uint64_t{fRate} + 0x8000) >> 16);
    Handle atoms = nullptr;
    // Must come before the description handle is disposed of. Without the extension the field
    // stays as it was, and InitSoundChannel skips the decompression parameters when it is null.
    if (GetSoundDescriptionExtension(reinterpret_cast<SoundDescriptionHandle>(handle), &atoms,
                                     siDecompressionParams) == noErr)
        fDecompressionAtoms = atoms;
    DisposeHandle(handle);

    CompressionInfo& info = fCompressionInfo;
    OSErr looked = noErr;
    // CompressionInfo holds these values in 16 bits; a larger one such as 70000 would be cut to
    // 4464, so it is refused instead.
    const auto fits = [](SInt32 value) { return value >= 0 && value <= 0xFFFF; };
    if (description.version == 0) {
        looked = GetCompressionInfo(fixedCompression, fDataFormat, fChannelCount, fSampleSize, &info);
    } else if (!fits(description.samplesPerPacket) || !fits(description.bytesPerPacket) ||
               !fits(description.bytesPerFrame) || !fits(description.bytesPerSample)) {
        return Mavo_ErrNoSoundTrack;
    } else {
        info = CompressionInfo{};
        info.recordSize = sizeof(CompressionInfo);
        info.format = fDataFormat;
        // Only notCompressed is replaced; variableCompression passes through, and
        // IsVariableCompressed depends on finding it here.
        info.compressionID =
            description.compressionID == notCompressed ? SInt16{fixedCompression} : description.compressionID;
        info.samplesPerPacket = static_cast<UInt16>(description.samplesPerPacket);
        info.bytesPerPacket = static_cast<UInt16>(description.bytesPerPacket);
        info.bytesPerFrame = static_cast<UInt16>(description.bytesPerFrame);
        info.bytesPerSample = static_cast<UInt16>(description.bytesPerSample);
        // A description that leaves its layout empty is treated like version 0: the layout is
        // looked up by format.
        if (info.samplesPerPacket == 0)
            looked = GetCompressionInfo(fixedCompression, fDataFormat, fChannelCount, fSampleSize, &info);
    }
    // Every one of these divides somewhere below or in the input and output.
    if (looked != noErr || fSampleRate == 0 || fChannelCount <= 0 || info.samplesPerPacket == 0 ||
        info.bytesPerFrame == 0 || info.bytesPerPacket == 0)
        return Mavo_ErrNoSoundTrack;
    fBytesPerFrame = info.bytesPerFrame;
    fSamplesPerPacket = info.samplesPerPacket;
    return 0;
}

void CQuickTimeFormat::SetDuration(std::uint64_t frames) {
    fDuration = static_cast<long>(std::min<std::uint64_t>(frames, LONG_MAX));
    // The duration time gets all 64 bits in two halves, while fDuration is capped at LONG_MAX.
    // 5000000000 frames go in as low 705032704 and high 1.
    OS_Time_SetAsLoHi(fDurationTime, static_cast<std::uint32_t>(fSampleRate),
                      static_cast<std::uint32_t>(frames), static_cast<std::int32_t>(frames >> 32));
}

long CQuickTimeFormat::BuildChunkTable(unsigned long dataOffset, unsigned long firstLength,
                                       unsigned long streamSize, unsigned long chunkSize) {
    // Needs dataOffset + firstLength <= streamSize, or the subtraction wraps. The caller ensures
    // it: the sum is headerBytes + extra, and extra is at most what follows the header.
    const std::uint64_t remaining = streamSize - dataOffset - firstLength;
    // The last chunk may be short. A stream of 10000 bytes with audio at 100, a first length of
    // 900 and chunks of 4000 leaves 9000 bytes: 1 + 3 chunks, at 100, 1000, 5000 and 9000, the
    // last 1000 bytes long.
    const std::uint64_t count = 1 + (remaining + chunkSize - 1) / chunkSize;
    if (count > kMaximumChunkCount) return kEngineNoMemory;
    OS_Handle handle = OS_Handle_Allocate(count * sizeof(AudioChunkRecord), 0);
    if (handle == nullptr) return kEngineNoMemory;
    auto* table = static_cast<AudioChunkRecord*>(OS_Handle_Lock(handle));
    // Offsets are relative to the start offset; the stream fits in 32 bits (checked by the caller).
    table[0] = {static_cast<std::uint32_t>(dataOffset), static_cast<std::uint32_t>(firstLength), 0};
    std::uint64_t offset = std::uint64_t{dataOffset} + firstLength;
    for (std::uint64_t index = 1; index < count; ++index) {
        const std::uint64_t length = std::min<std::uint64_t>(chunkSize, streamSize - offset);
        table[index] = {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length), 0};
        offset += length;
    }
    // The old table goes only once the new one is filled, so running out of memory leaves the old
    // table and its cursors in place.
    if (fChunkTableHandle != nullptr) {
        OS_Handle_Unlock(fChunkTableHandle);
        OS_Handle_Free(fChunkTableHandle);
    }
    fChunkTableHandle = handle;
    fChunkTable = table;
    fChunkCount = static_cast<long>(count);
    // Old indexes mean nothing in the new table and could lie past its end.
    fCursors[kPlayCursor] = fCursors[kReadCursor] = 0;
    return 0;
}

long CQuickTimeFormat::DoAnalyzeMovieTrack(Movie movie, Track track, Mavo_StreamOption option,
                                           unsigned long headerBytes, unsigned long streamSize,
                                           unsigned long headerBufferSize, unsigned long bufferSize,
                                           unsigned long& extra) {
    extra = 0;
    // These checks keep the later subtractions from headerBufferSize and streamSize from wrapping,
    // and make offsets fit the 32-bit fields of the chunk records.
    if (headerBytes > streamSize || headerBytes > headerBufferSize || streamSize > UINT32_MAX)
        return kEngineBadArgument;
    Media media = movie != nullptr ? GetTrackMedia(track) : nullptr;
    if (media == nullptr) return Mavo_ErrNoSoundTrack;
    // Comes first because all the arithmetic below uses the rate and frame sizes it sets, and
    // relies on its refusal of zero divisors.
    if (const long result = ReadSoundDescription(media); result != 0) return result;

    fDuration = 0;
    // The media's own duration is used only when the header is the whole stream. Otherwise
    // fDuration stays 0 and is counted from the chunks at the end.
    if (headerBytes == streamSize && GetMediaDuration(media) > 0) SetDuration(GetMediaDuration(media));

    SInt64 dataOffset = 0;
    SInt32 firstSampleSize = 0;
    if (GetMediaSampleReference(media, TrackTimeToMediaTime(0, track), &dataOffset, &firstSampleSize, nullptr,
                                nullptr, 1, nullptr) != noErr ||
        dataOffset < 0 || firstSampleSize <= 0)
        return Mavo_ErrNoSoundTrack;
    // Audio starting at or past the end of what the header and its extra bytes hold
    // would leave the first chunk empty or wrapped.
    // (Extra bytes only ever complete audio already in the header.)
    if (static_cast<std::uint64_t>(dataOffset) >= headerBytes) return Mavo_ErrNoSoundTrack;

    // A variable format's first packet stands for the typical one: its size over the
    // time it plays gives the byte rate (not the size alone, which is no rate at all).
    const std::uint64_t bytesPerSecond =
        IsVariableCompressed() ? std::uint64_t(firstSampleSize) * fSampleRate / fSamplesPerPacket
                               : std::uint64_t(fSampleRate) / fSamplesPerPacket * fBytesPerFrame;
    fBytesPerSecond = static_cast<long>(std::min<std::uint64_t>(bytesPerSecond, LONG_MAX));
    // At 44100 samples per second, 64 samples per packet and 68 bytes per frame, the rate is 689 *
    // 68 = 46852 bytes per second; half of it, 23426, rounds up to 345 frames, 23460 bytes.
    const unsigned long halfSecondChunk = RoundUpToFrames(bytesPerSecond / 2, fBytesPerFrame);

    // Extra bytes complete the header's last frame and add the whole frames that fit in
    // the rest of the spare room; a frame the spare room cannot complete is refused.
    const unsigned long audioInHeader = headerBytes - static_cast<unsigned long>(dataOffset);
    if (headerBytes < streamSize && audioInHeader % fBytesPerFrame != 0) {
        const unsigned long complete = fBytesPerFrame - audioInHeader % fBytesPerFrame;
        if (complete > kExtraHeaderBytes) return Mavo_ErrNoSoundTrack;
        // With 68-byte frames and 1000 audio bytes in the header, 48 bytes of a frame are there
        // and 20 are missing; 150 more frames fit in the remaining 10220 bytes, so extra is 20 +
        // 10200 = 10220.
        extra = complete + (kExtraHeaderBytes - complete) / fBytesPerFrame * fBytesPerFrame;
        extra = std::min(extra, streamSize - headerBytes);
        if (extra > headerBufferSize - headerBytes) {
            extra = 0;
            return Mavo_ErrNoSoundTrack;
        }
    }

    const unsigned long firstLength = audioInHeader + extra;
    // Dividing first counts whole frames only: 11220 bytes in 68-byte frames give 165 * 64 = 10560
    // sample frames.
    std::uint64_t frames = std::uint64_t{firstLength} / fBytesPerFrame * fSamplesPerPacket;
    // Either size is a whole number of frames, so when the first chunk ends on a frame boundary
    // the following ones start on one too.
    const unsigned long chunkSize =
        option == kStreamKeepSeconds ? halfSecondChunk : RoundUpToFrames(bufferSize, fBytesPerFrame);
    if (const long result =
            BuildChunkTable(static_cast<unsigned long>(dataOffset), firstLength, streamSize, chunkSize);
        result != 0) {
        extra = 0;
        return result;
    }
    // Starts at 1 because the first chunk is already counted in frames.
    for (long index = 1; index < fChunkCount; ++index)
        frames += std::uint64_t{fChunkTable[index].length} / fBytesPerFrame * fSamplesPerPacket;
    if (fDuration == 0) SetDuration(frames);
    fChunkSize = chunkSize;
    return 0;
}

// ---- Positions and times ----

unsigned long CQuickTimeFormat::AudioStart() const {
    return fStartOffset + (fChunkCount > 0 ? fChunkTable[0].offset : 0);
}

double CQuickTimeFormat::OffsetToTime(unsigned long offset, unsigned long scale) {
    // In a variable format bytes do not grow evenly with time, so no time can be worked out and 0
    // is answered.
    if (IsVariableCompressed() || fBytesPerFrame == 0 || fSampleRate == 0) return 0.0;
    const unsigned long start = AudioStart();
    const std::uint64_t bytes = offset > start ? offset - start : 0;
    // A started frame does not count. With the layout above, 6800 bytes past the audio start are
    // 100 frames or 6400 samples, which at scale 1000 is time 145.
    const std::uint64_t frames = bytes / fBytesPerFrame * fSamplesPerPacket;
    return static_cast<double>(static_cast<std::uint32_t>(frames * scale / std::uint64_t(fSampleRate)));
}

unsigned long CQuickTimeFormat::GetFileOffset_Begin(double time, unsigned long scale) {
    if (IsVariableCompressed() || scale == 0 || fSamplesPerPacket == 0) return AudioStart();
    const double whole = std::trunc(time);
    // Times before the start (or not a number) answer the start; huge ones saturate.
    const std::uint64_t seconds = whole > 0 ? static_cast<std::uint64_t>(std::min(whole, 9.0e15)) : 0;
    const std::uint64_t frames = seconds * std::uint64_t(fSampleRate) / scale;
    // Rounds down to the start of the packet holding the time. Time 145 at scale 1000 is sample
    // 6394, in packet 99, so 6732 bytes past the start; a position turned into a time and back can
    // land one packet earlier.
    return AudioStart() + fBytesPerFrame * (frames / fSamplesPerPacket);
}

unsigned long CQuickTimeFormat::GetFileOffset_End(double time, unsigned long scale) {
    if (IsVariableCompressed()) return 0x7FFFFFFF;
    // The last byte of that same packet, inclusive: 6732 + 67 = 6799. SetupPlayBuffer counts on
    // this when it adds 1 to its limit.
    return GetFileOffset_Begin(time, scale) + fBytesPerFrame - 1;
}

unsigned long CQuickTimeFormat::GetBestBufferSize(long) {
    // The requested size is ignored. The byte rate serves only while both sizes are still 0.
    const unsigned long size = std::max(fChunkSize, fBytesPerFrame);
    return size != 0 ? size : static_cast<unsigned long>(std::max(fBytesPerSecond, 0L));
}

unsigned long CQuickTimeFormat::BytesToFrame(long bytes) {
    // bytesPerPacket is for one channel, hence the multiplication: 34 bytes in stereo make 68, so
    // 6800 bytes are 100. The result counts packets, not samples, and a partial packet is dropped.
    const unsigned long packetBytes = static_cast<unsigned long>(fCompressionInfo.bytesPerPacket) *
                                      static_cast<unsigned long>(std::max<short>(fChannelCount, 0));
    if (packetBytes == 0 || bytes < 0) return 0;
    return static_cast<unsigned long>(bytes) / packetBytes;
}

short CQuickTimeFormat::IsVariableCompressed() {
    return fCompressionInfo.compressionID == variableCompression;
}

// ---- Cursors ----

void CQuickTimeFormat::GoToBeginning(short cursor) {
    if (IsCursor(cursor)) fCursors[cursor] = 0;
}

short CQuickTimeFormat::MoveToChunkInfo(short cursor, unsigned long offset) {
    if (!IsCursor(cursor)) return 1;
    long index = 0;
    // Searches from the first chunk for one whose last byte is at or after offset, so an offset
    // before the audio finds chunk 0. Past the end the cursor is left at fChunkCount and the
    // answer is 1.
    while (index < fChunkCount &&
           fStartOffset + fChunkTable[index].offset + fChunkTable[index].length - 1 < offset)
        ++index;
    fCursors[cursor] = index;
    return index == fChunkCount ? 1 : 0;
}

short CQuickTimeFormat::GetAudioChunkInfo(short cursor, unsigned long position, unsigned long& offset,
                                          unsigned long& length, short& last) {
    if (!IsCursor(cursor)) return 1;
    // A reference, so the step below moves the stored cursor for later calls too.
    long& index = fCursors[cursor];
    // Moves on by one chunk at most, so positions must advance in step with the chunks; a jump
    // needs MoveToChunkInfo first. A chunk covering 100 to 999 is kept for position 999 and left
    // at 1000.
    if (index < fChunkCount &&
        fStartOffset + fChunkTable[index].offset + fChunkTable[index].length <= position)
        ++index;
    // At the end the three outputs are left untouched, so they may be read only when the answer is
    // 0.
    if (index >= fChunkCount) return 1;
    offset = fStartOffset + fChunkTable[index].offset;
    length = fChunkTable[index].length;
    last = index == fChunkCount - 1 ? 1 : 0;
    return 0;
}
