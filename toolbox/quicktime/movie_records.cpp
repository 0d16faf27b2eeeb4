// Movie Toolbox internals: the live-movie registry, results, sample sources and pointer
// data references.
#include "quicktime/movie_records.h"
#include "quicktime/playback.h"

#include "quicktime/sample_descriptions.h"

#include <toolbox/memory.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace toolbox::quicktime {

namespace {

// Keeps live movies in one process-wide table and turns sample numbers into bytes. RegisterMovie
// takes ownership and hands back the record's address as the handle; the Live lookups check
// handles against the table, and UnregisterMovie gives ownership back. ReadSample looks in the
// media's loaded samples first, then finds the run and reads from the media's source or from the
// movie's added samples. Failed lookups leave their code in this per-thread result, which
// GetMoviesError returns. The registry mutex is not recursive, so nothing called while it is held
// may call another function that locks it.
thread_local OSErr lastResult = noErr;

// Every live movie, keyed by its record's address; guarded by one mutex.
struct MovieRegistry {
    std::mutex mutex;
    std::unordered_map<Movie, std::unique_ptr<MovieRecord>> movies;

    // The local static is built on first use, and the language makes that initialisation
    // thread-safe.
    static MovieRegistry& Shared() {
        static MovieRegistry registry;
        return registry;
    }
};

// The bytes of a 'ptr ' reference: reads stay inside them.
class MemoryBytes final : public SampleSource {
  public:
    explicit MemoryBytes(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    OSErr Read(SInt64 offset, std::size_t count, unsigned char* into) const override {
        // The offset is tested against the size before the subtraction, which is unsigned and
        // would otherwise wrap. With 10 bytes, offset 8 and count 3, 10 - 8 = 2 is less than 3 and
        // the read is refused; offset 10 with count 0 passes.
        if (offset < 0 || static_cast<UInt64>(offset) > bytes_.size() || bytes_.size() - offset < count)
            return couldNotResolveDataRef;
        // memcpy may not be given null pointers even for zero bytes, and an empty span or vector
        // can have a null data pointer.
        if (count != 0) std::memcpy(into, bytes_.data() + offset, count);
        return noErr;
    }

    SInt64 Length() const override { return static_cast<SInt64>(bytes_.size()); }

  private:
    std::span<const unsigned char> bytes_;
};

// A file read by position through a descriptor of its own.
class FileBytes final : public SampleSource {
  public:
    // Takes ownership of the descriptor: the destructor closes it.
    explicit FileBytes(int descriptor) : descriptor_(descriptor) {}
    ~FileBytes() override { close(descriptor_); }
    OSErr Read(SInt64 offset, std::size_t count, unsigned char* into) const override {
        if (offset < 0) return couldNotResolveDataRef;
        std::size_t done = 0;
        while (done < count) {
            // pread leaves the descriptor's file position alone, so reads do not disturb each
            // other. It may return fewer bytes than asked: if 6 of 10 arrive, the next pass asks
            // for 4 at offset + 6.
            const ssize_t got = pread(descriptor_, into + done, count - done, offset + SInt64(done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return ioErr;
            // Zero means the file ended before count bytes were read; bytes already fetched stay
            // in the buffer.
            if (got == 0) return eofErr;
            done += static_cast<std::size_t>(got);
        }
        return noErr;
    }
    int Descriptor() const override { return descriptor_; }
    SInt64 Length() const override {
        struct stat status;
        // A negative length means unknown; ReadSample then skips its bounds test and lets the read
        // itself fail.
        return fstat(descriptor_, &status) == 0 ? static_cast<SInt64>(status.st_size) : -1;
    }

  private:
    int descriptor_;
};

} // namespace

// The bytes are not copied, so the memory must outlive the source.
std::shared_ptr<SampleSource> MemorySource(std::span<const unsigned char> bytes) {
    return std::make_shared<MemoryBytes>(bytes);
}

std::shared_ptr<SampleSource> FileSource(int descriptor) {
    return std::make_shared<FileBytes>(descriptor);
}

// The lock is held through the copy because Append can reallocate the vector and move its bytes.
OSErr AddedSamples::Read(SInt64 offset, std::size_t count, unsigned char* into) const {
    std::lock_guard lock(mutex_);
    if (offset < 0 || static_cast<UInt64>(offset) > bytes_.size() || bytes_.size() - offset < count)
        return couldNotResolveDataRef;
    if (count != 0) std::memcpy(into, bytes_.data() + offset, count);
    return noErr;
}

SInt64 AddedSamples::Length() const {
    std::lock_guard lock(mutex_);
    return static_cast<SInt64>(bytes_.size());
}

// Answers the offset where the new bytes begin, taken under the same lock as the insert so that
// two appends cannot get the same position. Adding at the end leaves earlier offsets valid.
SInt64 AddedSamples::Append(std::span<const unsigned char> bytes) {
    std::lock_guard lock(mutex_);
    const SInt64 offset = static_cast<SInt64>(bytes_.size());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return offset;
}

// Hands its argument back so that a caller can record and return a result in one statement.
OSErr SetMoviesResult(OSErr result) {
    lastResult = result;
    return result;
}

Movie RegisterMovie(std::unique_ptr<MovieRecord> movie) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    // The address is taken before the record is moved into the table; moving the unique_ptr does
    // not move the record, so the handle and the back-pointers set below stay good.
    Movie key = movie.get();
    for (auto& track : movie->tracks) {
        track->movie = key;
        track->media.track = track.get();
    }
    // Must come before the move below, which empties movie. NewPlayback runs with the registry
    // locked.
    if (movie->playback == nullptr) movie->playback = NewPlayback(*movie);
    registry.movies.emplace(key, std::move(movie));
    return key;
}

// A snapshot in no particular order; a movie in it may be unregistered once the lock is released.
std::vector<Movie> LiveMovies() {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    std::vector<Movie> movies;
    movies.reserve(registry.movies.size());
    for (const auto& entry : registry.movies)
        movies.push_back(entry.first);
    return movies;
}

std::unique_ptr<MovieRecord> UnregisterMovie(Movie movie) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    auto found = registry.movies.find(movie);
    if (found == registry.movies.end()) return nullptr;
    // Ownership leaves with the return value, so the record's destructor runs in the caller, after
    // the lock is gone. An unknown handle answers null without setting the result.
    std::unique_ptr<MovieRecord> record = std::move(found->second);
    registry.movies.erase(found);
    return record;
}

MovieRecord* LiveMovie(Movie movie) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    if (movie == nullptr || !registry.movies.contains(movie)) {
        SetMoviesResult(invalidMovie);
        return nullptr;
    }
    return movie;
}

// Searches every track of every live movie, comparing addresses only, so a stale handle is not
// dereferenced. Success leaves the last result unchanged.
TrackRecord* LiveTrack(Track track) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    for (const auto& [key, movie] : registry.movies)
        for (const auto& candidate : movie->tracks)
            if (candidate.get() == track) return track;
    SetMoviesResult(invalidTrack);
    return nullptr;
}

MediaRecord* LiveMedia(Media media) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    // A track's embedded media counts only once hasMedia is set, so the address alone is not
    // enough.
    for (const auto& [key, movie] : registry.movies)
        for (const auto& candidate : movie->tracks)
            if (&candidate->media == media && candidate->hasMedia) return media;
    SetMoviesResult(invalidMedia);
    return nullptr;
}

UserDataRecord* LiveUserData(UserData userData) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    for (const auto& [key, movie] : registry.movies) {
        if (&movie->userData == userData) return userData;
        for (const auto& track : movie->tracks)
            if (&track->userData == userData) return userData;
    }
    SetMoviesResult(paramErr);
    return nullptr;
}

TrackRecord* AdoptTrack(MovieRecord& movie, std::unique_ptr<TrackRecord> track) {
    track->movie = &movie;
    track->media.track = track.get();
    if (track->id <= 0) track->id = movie.nextTrackID;
    // Keeps nextTrackID above the ids adopted. With 3 next, id 0 becomes 3 and 4 is next; id 7
    // then makes it 8, and a later id 2 leaves it at 8. The test keeps the + 1 from overflowing.
    if (track->id < INT32_MAX) movie.nextTrackID = std::max(movie.nextTrackID, track->id + 1);
    movie.tracks.push_back(std::move(track));
    return movie.tracks.back().get();
}

OSErr ResolveDataRef(Handle dataRef, OSType dataRefType, std::span<const unsigned char>& bytes) {
    if (dataRefType != PointerDataHandlerSubType) return badDataRefType;
    if (dataRef == nullptr || GetHandleSize(dataRef) < static_cast<Size>(sizeof(PointerDataRefRecord)))
        return couldNotResolveDataRef;
    PointerDataRefRecord record;
    std::memcpy(&record, *dataRef, sizeof record);
    // A null pointer with length 0 is accepted and gives an empty span. The span refers to the
    // caller's memory, and bytes is set only on success.
    if (record.dataLength < 0 || (record.data == nullptr && record.dataLength != 0))
        return couldNotResolveDataRef;
    bytes = {static_cast<const unsigned char*>(record.data), static_cast<std::size_t>(record.dataLength)};
    return noErr;
}

SInt64 SampleCountOf(const MediaRecord& media) {
    SInt64 count = 0;
    for (const SampleRun& run : media.samples)
        count += run.sampleCount;
    return count;
}

// Sample numbers start at 1. With runs of 3 and 2 samples, number 4 skips the first run (1 to 3)
// and is found in the second with firstOfRun 4; numbers 0 and 6 answer null and leave firstOfRun
// untouched.
const SampleRun* RunOfSample(const MediaRecord& media, SInt64 number, SInt64& firstOfRun) {
    SInt64 first = 1;
    for (const SampleRun& run : media.samples) {
        if (number >= first && number < first + run.sampleCount) {
            firstOfRun = first;
            return &run;
        }
        first += run.sampleCount;
    }
    return nullptr;
}

bool IsSyncSample(const MediaRecord& media, SInt64 number) {
    if (media.allSync) return true;
    // The binary search needs syncSamples in ascending order.
    return std::binary_search(media.syncSamples.begin(), media.syncSamples.end(),
                              static_cast<SInt32>(number));
}

OSErr ReadSample(const MediaRecord& media, SInt64 number, std::vector<unsigned char>& bytes) {
    if (auto found = media.loaded.find(static_cast<SInt32>(number)); found != media.loaded.end()) {
        bytes = found->second;
        return noErr;
    }
    SInt64 first = 0;
    const SampleRun* run = RunOfSample(media, number, first);
    if (run == nullptr) return invalidTime;
    // Samples of a data reference other than the movie's own file cannot be reached.
    if (run->descriptionIndex >= 1 &&
        static_cast<std::size_t>(run->descriptionIndex) <= media.sampleDescriptions.size()) {
        // Data reference indexes also start at 1, hence the - 1 below. An empty selfContained list
        // skips this test.
        const SInt16 index =
            DataReferenceIndexOf(media.mediaType, media.sampleDescriptions[run->descriptionIndex - 1]);
        if (!media.selfContained.empty() &&
            (index < 1 || static_cast<std::size_t>(index) > media.selfContained.size() ||
             !media.selfContained[index - 1]))
            return couldNotResolveDataRef;
    }
    // Offsets of added runs count from the start of the movie's added bytes, so they need that
    // source, reached through the back-pointers that RegisterMovie and AdoptTrack set.
    const SampleSource* source = run->added && media.track != nullptr && media.track->movie != nullptr
                                     ? media.track->movie->added.get()
                                     : media.source.get();
    if (source == nullptr) return couldNotResolveDataRef;
    // The size is checked against what the source holds before anything is allocated.
    const SInt64 offset = run->dataOffset + (number - first) * run->sampleSize;
    const SInt64 length = source->Length();
    // Samples in a run lie end to end: for a run at 1000 with size 200 and first sample 4, sample
    // 6 starts at 1400 and needs a length of at least 1600.
    if (offset < 0 || (length >= 0 && (offset > length || length - offset < run->sampleSize)))
        return couldNotResolveDataRef;
    try {
        bytes.resize(static_cast<std::size_t>(run->sampleSize));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return source->Read(offset, bytes.size(), bytes.data());
}

} // namespace toolbox::quicktime

// Reading the result does not clear it, and each thread sees only its own.
OSErr GetMoviesError() {
    return toolbox::quicktime::lastResult;
}
