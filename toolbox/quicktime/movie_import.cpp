// Movie Toolbox: movies made from bytes, either movie data read by FFmpeg's QuickTime
// demuxer or a sound file read by an importer component.
#include "quicktime/component_registry.h"
#include "quicktime/ffmpeg_reader.h"
#include "quicktime/sound_tracks.h"

#include <toolbox/sound.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

using namespace toolbox::quicktime;

namespace {

// Whether the bytes hold a whole movie atom among their top-level atoms: movie data
// whose movie atom is cut short or missing makes no movie.
bool HoldsWholeMovieAtom(std::span<const unsigned char> bytes) {
    UInt64 offset = 0;
    UInt32 size = 0, type = 0;
    while (ReadBigEndian32At(bytes, offset, size) && ReadBigEndian32At(bytes, offset + 4, type)) {
        UInt64 atomSize = size;
        if (size == 1) { // a 64-bit size follows the type
            UInt32 high = 0, low = 0;
            if (!ReadBigEndian32At(bytes, offset + 8, high) || !ReadBigEndian32At(bytes, offset + 12, low))
                return false;
            atomSize = (UInt64{high} << 32) | low;
        } else if (size == 0) { // the atom runs to the end of the data
            atomSize = bytes.size() - offset;
        }
        if (atomSize < 8 || atomSize > bytes.size() - offset) return false;
        if (type == MakeFourCharCode("moov")) return true;
        offset += atomSize;
    }
    return false;
}

// The sample table of a variable-rate stream from the demuxer's index: one run per
// stretch of contiguous samples of equal size, each sample a packet of samplesPerPacket.
std::vector<SampleRun> IndexedRuns(AVStream& stream, SInt32 samplesPerPacket) {
    std::vector<SampleRun> runs;
    TimeValue time = 0;
    const int count = avformat_index_get_entries_count(&stream);
    for (int index = 0; index < count && time <= INT32_MAX - samplesPerPacket; ++index) {
        const AVIndexEntry* entry = avformat_index_get_entry(&stream, index);
        if (entry == nullptr || entry->size <= 0) break;
        SampleRun* last = runs.empty() ? nullptr : &runs.back();
        if (last != nullptr && last->sampleSize == entry->size &&
            last->dataOffset + SInt64{last->sampleSize} * last->sampleCount == entry->pos)
            ++last->sampleCount;
        else
            runs.push_back(SampleRun{time, samplesPerPacket, entry->pos, entry->size, 1, 1});
        time += samplesPerPacket;
    }
    return runs;
}

// Adds a sound track for one audio stream of movie data; false when it cannot be described.
bool AddMovieSoundTrack(AVStream& stream, MovieRecord& movie) {
    SoundStreamFacts facts;
    if (DescribeAudioCodec(*stream.codecpar, facts) != noErr) return false;
    const AVIndexEntry* first = avformat_index_get_entry(&stream, 0);
    if (first == nullptr || first->pos < 0) return false;
    facts.dataOffset = first->pos;
    facts.duration = StreamFrames(stream, facts.sampleRate);
    if (facts.compressionID == variableCompression) {
        const int frameSize = stream.codecpar->frame_size;
        facts.samplesPerPacket = frameSize > 0 && frameSize <= 65535 ? frameSize : 1152;
        facts.samples = IndexedRuns(stream, facts.samplesPerPacket);
        if (facts.samples.empty()) return false;
        facts.bytesPerFrame = facts.samples.front().sampleSize;
        facts.bytesPerPacket = (facts.bytesPerFrame + facts.channels - 1) / facts.channels;
        facts.bytesPerSample = 2;
    }
    AdoptTrack(movie, MakeSoundTrack(facts, movie.timeScale));
    return true;
}

} // namespace

OSErr NewMovieFromDataRef(Movie* theMovie, SInt16 flags, SInt16* id, Handle dataRef, OSType dataRefType) {
    if (theMovie == nullptr) return SetMoviesResult(paramErr);
    *theMovie = nullptr;
    if (id != nullptr) *id = 0;
    std::span<const unsigned char> bytes;
    if (OSErr result = ResolveDataRef(dataRef, dataRefType, bytes); result != noErr)
        return SetMoviesResult(result);
    if (!HoldsWholeMovieAtom(bytes)) return SetMoviesResult(noMovieFound);
    FormatReader reader(bytes, "mov");
    if (!reader.Opened()) return SetMoviesResult(noMovieFound);

    auto movie = std::make_unique<MovieRecord>();
    movie->active = (flags & newMovieActive) != 0;
    // Only sound tracks are described so far; other streams are left out of the movie.
    AVFormatContext* context = reader.Context();
    for (unsigned index = 0; index < context->nb_streams; ++index)
        if (context->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            AddMovieSoundTrack(*context->streams[index], *movie);
    *theMovie = RegisterMovie(std::move(movie));
    return SetMoviesResult(noErr);
}

ComponentResult MovieImportDataRef(ComponentInstance importer, Handle dataRef, OSType dataRefType,
                                   Movie theMovie, Track targetTrack, Track* usedTrack, TimeValue atTime,
                                   TimeValue* addedDuration, SInt32 inFlags, SInt32* outFlags) {
    if (usedTrack != nullptr) *usedTrack = nullptr;
    if (addedDuration != nullptr) *addedDuration = 0;
    if (outFlags != nullptr) *outFlags = 0;
    OSErr result = noErr;
    MovieImporter import = ImporterOf(importer, result);
    if (import == nullptr) return SetMoviesResult(result);
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return GetMoviesError();
    // Importing into an existing track or after the movie's start is not offered.
    if (targetTrack != nullptr || atTime != 0) return SetMoviesResult(paramErr);
    std::span<const unsigned char> bytes;
    if (result = ResolveDataRef(dataRef, dataRefType, bytes); result != noErr) return SetMoviesResult(result);

    // Tracks are made aside and added only when the import succeeds.
    MovieRecord made;
    made.timeScale = movie->timeScale;
    if (result = import(bytes, made); result != noErr) return SetMoviesResult(result);
    TimeValue duration = 0;
    for (auto& track : made.tracks) {
        duration = std::max(duration, track->duration);
        TrackRecord* added = AdoptTrack(*movie, std::move(track));
        if (usedTrack != nullptr && *usedTrack == nullptr) *usedTrack = added;
    }
    if (addedDuration != nullptr) *addedDuration = duration;
    return SetMoviesResult(noErr);
}
